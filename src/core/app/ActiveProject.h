#pragma once
#include <filesystem>
#include <string>

namespace ordinor {

struct AppFolders;

// The project the editors and the image compiler work on. An empty Project_Folder means none is active;
// Project_Name may still hold a remembered name whose folder was missing at start-up.
struct ActiveProject {
    std::string Project_Name;
    std::filesystem::path Project_Folder;
    std::filesystem::path ParGen_File;
    std::filesystem::path DMX_Default_File;

    bool Is_Active() const { return !Project_Folder.empty(); }

    // Recomputes the two file paths from Project_Folder.
    void Set_Files();

    // Makes the named project active, or none for an empty name, and sets the file paths.
    void Activate(const AppFolders& folders, const std::string& name);

    // Makes the remembered name active when its folder exists under PROJECTS; otherwise no project is
    // active and the name is kept, so it is written back to the settings file. Returns whether it is.
    bool Restore(const AppFolders& folders);
};

} // namespace ordinor
