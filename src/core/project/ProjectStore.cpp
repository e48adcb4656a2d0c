#include "ProjectStore.h"

#include "core/app/AppFolders.h"
#include "core/common/FileChecks.h"
#include "core/common/FileError.h"
#include "core/common/PathText.h"
#include "core/common/PlainName.h"
#include "core/common/TextConv.h"

#include <algorithm>

namespace ordinor {

namespace fs = std::filesystem;

NewProjectResult Create_Project(const AppFolders& folders, const std::string& name) {
    if (name.empty())
        return NewProjectResult::Empty_Name;
    if (!Is_Plain_Name(name) || !Is_Kept_Folder_Name(name))
        return NewProjectResult::Not_Valid;
    const fs::path folder = folders.Projects_Folder / Path_From_Utf8(name);
    std::error_code error;
    if (fs::is_directory(folder, error))
        return NewProjectResult::Already_Exists;
    // One level only; fails where a file of that name exists.
    switch (Make_Folder(folder)) {
    case FolderMade::Created:
        break;
    case FolderMade::Too_Long:
        return NewProjectResult::Too_Long;
    case FolderMade::Exists:
    case FolderMade::Failed:
        return NewProjectResult::Not_Valid;
    }
    // The system's word is not taken for it: a name it swallows may be "made" without a folder.
    if (!Is_Project_Folder(folder))
        return NewProjectResult::Not_Valid;
    fs::create_directories(folder / "bin", error); // not reported: the image writer reports its own failure
    return NewProjectResult::Created;
}

namespace {
// A trailing separator would make the system follow a link in the last place.
OwnStatus Own_Folder_Status(fs::path folder) {
    while (folder.has_relative_path() && !folder.has_filename())
        folder = folder.parent_path();
    return Own_Status(folder);
}
} // namespace

bool Is_Project_Folder(const fs::path& folder) {
    return Own_Folder_Status(folder).Type == fs::file_type::directory;
}

void Require_Project_Folder(const fs::path& folder) {
    const OwnStatus status = Own_Folder_Status(folder);
    switch (status.Type) {
    case fs::file_type::directory:
        return;
    case fs::file_type::symlink:
        throw FileError(folder, Linked_Folder_Reason);
    case fs::file_type::not_found:
        throw FileError(folder, "no such folder");
    case fs::file_type::none:
        // The system could not tell (a path longer than it takes): its reason, not a guess.
        throw FileError(folder, status.Reason.empty() ? "not a folder" : status.Reason);
    default:
        throw FileError(folder, "not a folder");
    }
}

std::vector<std::string> List_Projects(const fs::path& projects_folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator entry(projects_folder, error), end; !error && entry != end;
         entry.increment(error)) {
        std::string name = Path_To_Utf8(entry->path().filename());
        if (Is_Project_Folder(entry->path()) && Is_Plain_Name(name))
            names.push_back(std::move(name));
    }
    return names;
}

int Search_Open_Conf(const std::vector<std::string>& names, const std::string& name) {
    auto found = std::ranges::find_if(
        names, [&](const std::string& candidate) { return Equal_Ignoring_Ascii_Case(candidate, name); });
    return found == names.end() ? -1 : static_cast<int>(found - names.begin());
}

} // namespace ordinor
