#pragma once
#include <filesystem>

namespace ordinor {

// Full path of the running program file, as the system names it (UTF-16 on Windows, so a folder with
// any letters works). Empty when the system cannot tell.
std::filesystem::path Running_Program_File();

} // namespace ordinor
