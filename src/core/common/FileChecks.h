#pragma once
// Questions about files whose answer depends on the system's own file attributes.
#include <filesystem>

namespace ordinor {

// Whether a file can be created in `folder` now: a probe file is made and removed again.
bool Can_Create_File_In(const std::filesystem::path& folder);

} // namespace ordinor
