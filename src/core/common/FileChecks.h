#pragma once
// Questions about files whose answer depends on the system's own file attributes.
#include <filesystem>
#include <string_view>

namespace ordinor {

// Whether a file can be created in `folder` now: a probe file is made and removed again.
bool Can_Create_File_In(const std::filesystem::path& folder);

// Whether the file system keeps a new folder's name exactly as written. Windows drops blanks and dots at
// the end and refuses some characters, so a project would be shown under a name its folder does not have.
bool Is_Kept_Folder_Name(std::string_view name);

} // namespace ordinor
