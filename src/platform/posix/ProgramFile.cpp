#include "platform/ProgramFile.h"

#include "core/common/PathText.h"

#include <system_error>

namespace ordinor {

ProgramFile Program_File_From_Link(const std::filesystem::path& link) {
    std::error_code error;
    std::filesystem::path file = std::filesystem::read_symlink(link, error);
    // No /proc (a container, a chroot), or a path longer than the system's limit ("File name too long").
    if (error)
        return {{}, Path_To_Utf8(link) + ": " + error.message()};
    return Checked_Program_File(std::move(file));
}

ProgramFile Running_Program_File() {
    return Program_File_From_Link("/proc/self/exe");
}

} // namespace ordinor
