/*
 * Reports the first thing an update lacks, in a fixed order: a host for the Windows utility, then
 * the utility itself, then the firmware image when the option writes firmware.
 */
#include "UpdateFiles.h"

#include "UpdateParameters.h"

#include <system_error>

namespace ordinor {

namespace {
bool Is_There(const std::filesystem::path& file) {
    std::error_code ignored;
    return std::filesystem::is_regular_file(file, ignored);
}
} // namespace

std::optional<MissingUpdateFile> Missing_Update_File(const UtilityLaunch& utility,
                                                     const std::filesystem::path& master_folder, int option) {
    if (utility.Missing == UtilityMissing::Wine)
        return MissingUpdateFile{UpdateFileKind::Windows_Host, utility.Utility};
    // Utility is the only other Missing value left here; a utility file that exists but is no
    // regular file, such as a folder, also lands here.
    if (utility.Missing != UtilityMissing::Nothing || !Is_There(utility.Utility))
        return MissingUpdateFile{UpdateFileKind::Update_Utility, utility.Utility};
    if (option != Configuration_Only) {
        if (const auto firmware = Firmware_Image_File(master_folder); !Is_There(firmware))
            return MissingUpdateFile{UpdateFileKind::Firmware_Image, firmware};
    }
    return std::nullopt;
}

} // namespace ordinor
