#pragma once
#include "AppSettings.h"

#include <filesystem>
#include <string>

namespace ordinor {

// What the settings file holds: the options and the name of the last active project.
struct StoredSettings {
    AppSettings Settings;
    std::string Project_Name;
};

// Reads the settings file. Every value falls back to its own default when it cannot be read; a missing
// file, or one that is not well-formed XML, gives all defaults. Never throws and never reports.
StoredSettings Read_Settings_File(const std::filesystem::path& file);

// Rewrites the settings file whole; raises FileError with the system's reason.
void Write_Settings_File(const std::filesystem::path& file, const AppSettings& settings,
                         const std::string& project_name);

} // namespace ordinor
