#pragma once
// What Windows says of a name itself, never following it. The one place where core reads a name's
// attributes and reparse tag and judges them (Windows_File_Kind): every reader and writer of files and
// every question about project folders asks here.
#include "core/common/WindowsFileKind.h"

#include <filesystem>

#include <windows.h>

namespace ordinor {

struct FileLook {
    DWORD Attributes = INVALID_FILE_ATTRIBUTES; // the name's own; INVALID_FILE_ATTRIBUTES: see Error
    DWORD Error = ERROR_SUCCESS;                // why nothing could be read (ERROR_FILE_NOT_FOUND...)
    WindowsFileKind Kind = WindowsFileKind::Other;

    bool Found() const { return Attributes != INVALID_FILE_ATTRIBUTES; }
    bool Is_Reparse_Point() const { return Found() && (Attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }
};

// A path no Windows file system takes: a name longer than 255 UTF-16 units, or more than the 32,767 of
// the longest path the system handles. The system's own answers to such paths differ with its version,
// its long-path setting and under Wine ("not found", "invalid name"), so they are told apart here and
// answered with ERROR_FILENAME_EXCED_RANGE.
bool Exceeds_Windows_Limits(const std::filesystem::path& path);

// The attributes with GetFileAttributesW, and for a reparse point its tag: from the name opened as
// itself (GetFileInformationByHandleEx with FileAttributeTagInfo), or else from the folder's listing
// (FindFirstFileW's dwReserved0).
FileLook Look_At(const std::filesystem::path& path);

// The same judgement on what a handle has open (opened with FILE_FLAG_OPEN_REPARSE_POINT, so a link is
// the link itself); Link when the system does not tell.
WindowsFileKind Kind_Of_Open_File(HANDLE handle);

// Whether two handles have the same file open (the same volume and file index).
bool Same_Open_File(HANDLE first, HANDLE second);

} // namespace ordinor
