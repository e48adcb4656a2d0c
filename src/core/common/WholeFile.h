#pragma once
#include "FileLimits.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace ordinor {

// Replaces `file` whole or not at all: the bytes go to a temporary file in the same folder, are flushed
// to the disk and renamed over the old file. On any failure the old file stays as it was, the temporary
// file is removed and a FileError carrying the system's reason is thrown.
// A file without its owner's write permission is refused as read-only, as the user would expect, even
// though a rename could replace it. A symbolic link in the file's place is replaced itself, never the
// file it points to.
// Temporary files of this same file left by a save that was killed, an hour old or more, are removed.
void Replace_File_Atomically(const std::filesystem::path& file, std::string_view bytes);

// Writes an output the user named: a FIFO, a character device or a terminal is written into as it stands
// (it cannot be replaced, and replacing it would destroy it); a block device or socket is refused; a
// regular file, a path that does not exist yet or anything else is replaced atomically. Raises FileError
// with the system's reason.
void Write_Output_File(const std::filesystem::path& file, std::string_view bytes);

// Keeps a file the program could not read as it should as "<file>.bad" before a save replaces it, so
// nothing hand-written is lost. A regular file is copied byte for byte, and the copy never gets wider
// permissions than the file; anything else (a symbolic link, a FIFO, a device) is renamed, so it is kept
// as it was and nothing it points to is read. Nothing happens when the file is not there; a failure
// raises FileError, and the save must then not go on.
void Keep_Damaged_File(const std::filesystem::path& file);

// The whole content of a regular file of at most `limit.Max_Bytes`. A symbolic link is not followed, and
// the file is opened without blocking, so a FIFO or device in its place cannot hang the program. Raises
// FileError naming the file: missing or unreadable (the system's reason), "is a symbolic link", "is not a
// regular file", larger than the limit, or too large for the memory left.
// On Windows "a symbolic link" is anything that leads elsewhere (a link, a junction, a reparse point whose
// tag cannot be read); a file the system keeps behind a reparse point of its own (OneDrive, deduplicated,
// compressed) is read like any other (see WindowsFileKind.h).
// This is the one place that opens a file for reading; a version for another system sits beside it.
std::string Read_Regular_File(const std::filesystem::path& file, const FileLimit& limit);

// A regular file, not a symbolic link, that this program may read and whose owner may write it (a file
// its owner made read-only is taken as withdrawn). Never opens the file.
bool Is_Usable_Regular_File(const std::filesystem::path& file);

} // namespace ordinor
