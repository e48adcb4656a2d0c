#include "platform/ProgramFile.h"

namespace ordinor {

std::filesystem::path Running_Program_File() {
    std::error_code error;
    std::filesystem::path file = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : file;
}

} // namespace ordinor
