#pragma once
#include <filesystem>

namespace ordinor {

// The program's folder and its fixed subfolders; set once at start-up.
struct AppFolders {
    std::filesystem::path App_Folder;
    std::filesystem::path Master_Folder;
    std::filesystem::path Projects_Folder;
    std::filesystem::path Language_Folder;
    std::filesystem::path Settings_File;

    // From the full path of the running program file.
    static AppFolders From_Program_File(const std::filesystem::path& program_file);
    // From any folder, as if the program file stood in it (tests).
    static AppFolders From_Folder(const std::filesystem::path& folder);

    // Creates MASTER, PROJECTS and LANGUAGE where missing, one level only. A failure is not reported
    // here: the operation that later needs the folder reports its own failure.
    void Create_Folders() const;
};

// Whether a file can be created in the folder: tried for real, since permissions alone do not tell
// about read-only mounts, and root passes every permission check.
bool Is_Writable_Folder(const std::filesystem::path& folder);

} // namespace ordinor
