#pragma once
// Questions about files whose answer depends on the system's own file attributes. One implementation
// per system: core/common/posix/FileChecks.cpp and core/common/windows/FileChecks.cpp.
#include <filesystem>
#include <string>
#include <string_view>

namespace ordinor {

// Whether a file can be created in `folder` now: a probe file is made and removed again.
bool Can_Create_File_In(const std::filesystem::path& folder);

// Whether the file system keeps a new folder's name exactly as written. Windows drops blanks and dots at
// the end, refuses some characters and takes device names (NUL, CON, COM1...) for its devices, so a
// project would be shown under a name its folder does not have, or have no folder at all: there the
// name must be a portable one (Is_Portable_Project_Name). Linux keeps every plain name.
bool Is_Kept_Folder_Name(std::string_view name);

// What stands at `path` itself: a symbolic link is never followed, and on Windows neither is a junction
// or a mount point, which std::filesystem::symlink_status does not tell from folders there. On Windows
// the answer comes from the attributes and the reparse tag (see WindowsFileKind.h): a OneDrive folder or
// file is a folder or file like any other, anything that leads elsewhere is a symlink.
struct OwnStatus {
    // not_found: nothing is there (or a folder on the way is missing); none: the system could not tell,
    // `Reason` says why in its words ("File name too long"); symlink: a link or junction; directory,
    // regular; anything else (a device, a FIFO) is some other type.
    std::filesystem::file_type Type = std::filesystem::file_type::none;
    std::string Reason;
};
OwnStatus Own_Status(const std::filesystem::path& path);

// Makes one folder (its parent must be there) and says what became of it. A path the system refuses as
// too long is told apart from the other failures, so it can be reported as such.
enum class FolderMade {
    Created,
    Exists,   // something of that name is there already
    Too_Long, // the path or its last name is longer than the system takes
    Failed,   // any other refusal
};
FolderMade Make_Folder(const std::filesystem::path& folder);

} // namespace ordinor
