#pragma once
// What an update needs beside the program before it is worth checking the device at all.
#include "UtilityLaunch.h"

#include <filesystem>
#include <optional>

namespace ordinor {

enum class UpdateFileKind {
    Update_Utility, // no utility that could be started: `File` is the one looked for first
    Windows_Host,   // only the Windows utility, and nothing here starts Windows programs: `File` is it
    Firmware_Image,
};

struct MissingUpdateFile {
    UpdateFileKind Kind;
    std::filesystem::path File;
};

// The first thing that `option` (an UpdateOption) needs and that is not there: the update utility as
// chosen to be started (a regular file, and Wine for the Windows one where that is needed), then, when the
// option writes firmware, the firmware image in the master folder. Nothing when all is there.
std::optional<MissingUpdateFile> Missing_Update_File(const UtilityLaunch& utility,
                                                     const std::filesystem::path& master_folder, int option);

} // namespace ordinor
