/*
 * Fills the shared state at start-up in a fixed order, and writes the options and the project name
 * back to the settings file.
 */
#include "SharedState.h"

#include "SettingsFile.h"
#include "core/lang/LanguageFile.h"

namespace ordinor {

void SharedState::Start_Up(const AppFolders& folders) {
    Folders = folders;
    Folders.Create_Folders();
    StoredSettings stored = Read_Settings_File(Folders.Settings_File);
    Settings = stored.Settings;
    Settings_File_Damaged = stored.Damaged;
    // The project is reset so that nothing from an earlier project survives. Only the remembered
    // name is taken from the file.
    Project = ActiveProject{};
    Project.Project_Name = stored.Project_Name;
    Load_Language(Strings, Settings.Language, Folders.Language_Folder);
    Project.Restore(Folders);
    Project.Set_Files();
}

void SharedState::Save_Setting() {
    Write_Settings_File(Folders.Settings_File, Settings, Project.Project_Name, Settings_File_Damaged);
    // This line is reached only after a write that did not throw, so a failed save still keeps the
    // damaged file on the next try.
    Settings_File_Damaged = false;
}

} // namespace ordinor
