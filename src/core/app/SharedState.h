#pragma once
// The state the main window owns and every window reads when it is shown.
#include "ActiveProject.h"
#include "AppFolders.h"
#include "AppSettings.h"
#include "core/lang/StringTable.h"

namespace ordinor {

struct SharedState {
    AppFolders Folders;
    AppSettings Settings;
    ActiveProject Project;
    StringTable Strings;
    // The settings file read at start-up was damaged and has not been replaced since.
    bool Settings_File_Damaged = false;

    // The start-up steps that need no window, in their order: form and create the folders, read the
    // settings file, load the language, restore the last project and set the project's file paths.
    void Start_Up(const AppFolders& folders);

    // Writes the settings file from the options and the project name, keeping a damaged one as
    // "Ordinor.xml.bad" first; raises FileError.
    void Save_Setting();
};

} // namespace ordinor
