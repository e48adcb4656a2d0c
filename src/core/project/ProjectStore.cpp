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
    // create_directory makes one level only and fails where a file of that name exists.
    if (!fs::create_directory(folder, error) || error)
        return NewProjectResult::Not_Valid;
    fs::create_directories(folder / "bin", error); // not reported: the image writer reports its own failure
    return NewProjectResult::Created;
}

namespace {
// A trailing separator would make the system follow a link in the last place.
fs::file_type Own_Type(fs::path folder) {
    while (folder.has_relative_path() && !folder.has_filename())
        folder = folder.parent_path();
    std::error_code error;
    return fs::symlink_status(folder, error).type();
}
} // namespace

bool Is_Project_Folder(const fs::path& folder) {
    return Own_Type(folder) == fs::file_type::directory;
}

void Require_Project_Folder(const fs::path& folder) {
    const fs::file_type type = Own_Type(folder);
    if (type == fs::file_type::directory)
        return;
    if (type == fs::file_type::symlink)
        throw FileError(folder, Linked_Folder_Reason);
    throw FileError(folder, type == fs::file_type::not_found ? "no such folder" : "not a folder");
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
