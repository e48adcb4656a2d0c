#pragma once
// What an update needs beside the program before it is worth checking the device at all.
#include <filesystem>
#include <optional>

namespace ordinor {

enum class UpdateFileKind { Update_Utility, Firmware_Image };

struct MissingUpdateFile {
    UpdateFileKind Kind;
    std::filesystem::path File;
};

// The first file that `option` (an UpdateOption) needs and that is not a regular file: the update
// utility in the program folder, then, when the option writes firmware, the firmware image in the
// master folder. Nothing when both are there.
std::optional<MissingUpdateFile> Missing_Update_File(const std::filesystem::path& app_folder,
                                                     const std::filesystem::path& master_folder, int option);

} // namespace ordinor
