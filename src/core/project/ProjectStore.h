#pragma once
// Projects are the folders below PROJECTS; there is no other register of them.
#include <filesystem>
#include <string>
#include <vector>

namespace ordinor {

struct AppFolders;

enum class NewProjectResult {
    Created,
    Empty_Name,     // nothing typed
    Already_Exists, // a folder of that name is there
    Not_Valid,      // not a plain folder name, or the file system refused to create it
    Too_Long,       // the system refused the folder's path (or its name) as too long
};

// Creates PROJECTS/<name> (one level: PROJECTS must exist) and its "bin" folder. The name is taken as
// typed; one that is not a single plain folder name is refused, so no project lies outside PROJECTS, and
// so is one the system would not keep as written (on Windows: Is_Portable_Project_Name). The folder must
// be there, a real folder, once the system says it made it.
NewProjectResult Create_Project(const AppFolders& folders, const std::string& name);

// Whether `folder` can be used as a project: a real folder, not a symbolic link to one (nor, on Windows, a
// junction or mount point), which would lead the program's reads and writes outside PROJECTS. Asked of
// the system with Own_Status (core/common/FileChecks.h).
bool Is_Project_Folder(const std::filesystem::path& folder);

#ifdef _WIN32
inline constexpr const char* Linked_Folder_Reason = "the folder is a symbolic link or junction; a project uses "
                                                    "only real folders, so it cannot lead elsewhere";
#else
inline constexpr const char* Linked_Folder_Reason =
    "the folder is a symbolic link; a project uses only real folders, so it cannot lead elsewhere";
#endif

// The same as a FileError naming the folder, for the callers that report rather than skip: "no such
// folder", "not a folder", Linked_Folder_Reason, or the system's reason when it could not tell (a path
// longer than it takes: "File name too long").
void Require_Project_Folder(const std::filesystem::path& folder);

// The project folders' names in the order the file system lists them; files, symbolic links and names
// that could not be joined safely to a path are left out. A missing or unreadable folder gives an empty
// list.
std::vector<std::string> List_Projects(const std::filesystem::path& projects_folder);

// Index of the first name equal to `name` with ASCII letters compared regardless of case, or -1.
int Search_Open_Conf(const std::vector<std::string>& names, const std::string& name);

} // namespace ordinor
