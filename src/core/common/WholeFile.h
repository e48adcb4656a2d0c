#pragma once
#include <filesystem>
#include <string_view>

namespace ordinor {

// Replaces `file` whole or not at all: the bytes go to a temporary file in the same folder, are flushed
// to the disk and renamed over the old file. On any failure the old file stays as it was, the temporary
// file is removed and a FileError carrying the system's reason is thrown.
// A file without its owner's write permission is refused as read-only, as the user would expect, even
// though a rename could replace it.
// Temporary files of this same file left by a save that was killed, an hour old or more, are removed.
void Replace_File_Atomically(const std::filesystem::path& file, std::string_view bytes);

// Copies a file the program could not read as it should, unchanged, to "<file>.bad" before a save
// replaces it, so nothing hand-written is lost. Nothing happens when the file is not there; a copy that
// fails raises FileError, and the save must then not go on.
void Keep_Damaged_File(const std::filesystem::path& file);

// The whole content of a file; throws FileError with the system's reason.
std::string Read_Whole_File(const std::filesystem::path& file);

} // namespace ordinor
