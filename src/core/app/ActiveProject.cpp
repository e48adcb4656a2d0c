/*
 * Turns a project name into the active project's folder and its two file paths. An empty folder
 * gives empty file paths, so no path points into a folder while no project is active. Restore
 * changes only the folder, so its caller runs Set_Files afterwards.
 */
#include "ActiveProject.h"

#include "AppFolders.h"
#include "core/common/PathText.h"
#include "core/project/ProjectStore.h"

namespace ordinor {

namespace fs = std::filesystem;

void ActiveProject::Set_Files() {
    ParGen_File = Project_Folder.empty() ? fs::path() : Project_Folder / "ParGen.xml";
    DMX_Default_File = Project_Folder.empty() ? fs::path() : Project_Folder / "DMX_Default_Values.xml";
}

void ActiveProject::Activate(const AppFolders& folders, const std::string& name) {
    Project_Name = name;
    Project_Folder = name.empty() ? fs::path() : folders.Projects_Folder / Path_From_Utf8(name);
    Set_Files();
}

bool ActiveProject::Restore(const AppFolders& folders) {
    // The folder is cleared first, so a missing project folder leaves no project active while
    // Project_Name is kept.
    Project_Folder.clear();
    if (!Project_Name.empty() && Is_Project_Folder(folders.Projects_Folder / Path_From_Utf8(Project_Name)))
        Project_Folder = folders.Projects_Folder / Path_From_Utf8(Project_Name);
    return Is_Active();
}

} // namespace ordinor
