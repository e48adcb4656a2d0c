#pragma once
#include "AppSettings.h"

#include <filesystem>
#include <string>

namespace ordinor {

// What the settings file holds: the options and the name of the last active project.
struct StoredSettings {
    AppSettings Settings;
    std::string Project_Name;
    // A file was there but could not be read as a settings file: not well-formed, something other than
    // an element first, not a regular file, or too large. The next save keeps it as "<file>.bad".
    bool Damaged = false;
};

// Reads the settings file. Every value falls back to its own default when it cannot be read; a missing
// file, or a damaged one, gives all defaults. Never throws and never reports.
StoredSettings Read_Settings_File(const std::filesystem::path& file);

// Rewrites the settings file whole; with `keep_old_as_bad` a file found there is first kept as
// "<file>.bad". Raises FileError with the system's reason.
void Write_Settings_File(const std::filesystem::path& file, const AppSettings& settings,
                         const std::string& project_name, bool keep_old_as_bad = false);

} // namespace ordinor
