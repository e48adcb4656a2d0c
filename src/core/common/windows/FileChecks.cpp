#include "core/common/FileChecks.h"

#include <string>

#include <windows.h>

namespace ordinor {

bool Is_Usable_Regular_File(const std::filesystem::path& file) {
    const DWORD attributes = ::GetFileAttributesW(file.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE |
                       FILE_ATTRIBUTE_READONLY)) != 0)
        return false;
    const HANDLE handle = ::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    const bool disk_file = ::GetFileType(handle) == FILE_TYPE_DISK;
    ::CloseHandle(handle);
    return disk_file;
}

bool Can_Create_File_In(const std::filesystem::path& folder) {
    // A fresh name each time, so that a leftover of a killed probe never makes the answer wrong.
    const std::wstring name = L".ordinor-write-test." + std::to_wstring(::GetCurrentProcessId()) + L"." +
                              std::to_wstring(::GetTickCount64());
    const std::filesystem::path probe = folder / name;
    const HANDLE handle = ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    ::CloseHandle(handle);
    return true;
}

} // namespace ordinor
