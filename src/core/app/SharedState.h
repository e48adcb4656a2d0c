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

    // The start-up steps that need no window, in their order: form and create the folders, read the
    // settings file, load the language, restore the last project and set the project's file paths.
    void Start_Up(const AppFolders& folders);

    // Writes the settings file from the options and the project name; raises FileError.
    void Save_Setting() const;
};

} // namespace ordinor
