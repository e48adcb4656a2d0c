#include "core/common/FileChecks.h"

#include <string>

#include <windows.h>

namespace ordinor {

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

bool Is_Kept_Folder_Name(std::string_view name) {
    if (!name.empty() && (name.back() == ' ' || name.back() == '.'))
        return false;
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 32 ||
            std::string_view("<>:\"|?*").find(c) != std::string_view::npos)
            return false;
    return true;
}

} // namespace ordinor
