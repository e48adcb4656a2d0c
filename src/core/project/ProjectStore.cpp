#include "ProjectStore.h"

#include "core/app/AppFolders.h"
#include "core/common/PathText.h"
#include "core/common/PlainName.h"
#include "core/common/TextConv.h"

#include <algorithm>

namespace ordinor {

namespace fs = std::filesystem;

NewProjectResult Create_Project(const AppFolders& folders, const std::string& name) {
    if (name.empty())
        return NewProjectResult::Empty_Name;
    if (!Is_Plain_Name(name))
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

std::vector<std::string> List_Projects(const fs::path& projects_folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator entry(projects_folder, error), end; !error && entry != end;
         entry.increment(error)) {
        std::error_code ignored;
        std::string name = Path_To_Utf8(entry->path().filename());
        if (entry->is_directory(ignored) && Is_Plain_Name(name))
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
