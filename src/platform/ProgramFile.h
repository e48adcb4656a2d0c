#pragma once
#include <filesystem>

namespace ordinor {

// Full path of the running program file; the application object must exist.
std::filesystem::path Running_Program_File();

} // namespace ordinor
