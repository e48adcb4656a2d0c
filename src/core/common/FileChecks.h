#pragma once
// Questions about files whose answer depends on the system's own file attributes.
#include <filesystem>

namespace ordinor {

// A regular file itself (not a link or other reparse point, not a folder or device) that can be read and
// that its owner may write.
bool Is_Usable_Regular_File(const std::filesystem::path& file);

// Whether a file can be created in `folder` now: a probe file is made and removed again.
bool Can_Create_File_In(const std::filesystem::path& folder);

} // namespace ordinor
