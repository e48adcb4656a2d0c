#include "core/common/FileChecks.h"

#include "core/common/PortableName.h"
#include "core/common/windows/FileLook.h"
#include "core/common/windows/WinText.h"

#include <string>

#include <windows.h>

namespace ordinor {

namespace fs = std::filesystem;

bool Can_Create_File_In(const fs::path& folder) {
    // A fresh name each time, so that a leftover of a killed probe never makes the answer wrong.
    const std::wstring name = L".ordinor-write-test." + std::to_wstring(::GetCurrentProcessId()) + L"." +
                              std::to_wstring(::GetTickCount64());
    const fs::path probe = folder / name;
    const HANDLE handle = ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    ::CloseHandle(handle);
    return true;
}

bool Is_Kept_Folder_Name(std::string_view name) {
    // Blanks and dots at the end are dropped, device names open the device (under Wine even a "folder"
    // nul is made without a trace): the same rule as the venue's.
    return Is_Portable_Project_Name(name);
}

OwnStatus Own_Status(const fs::path& path) {
    const FileLook look = Look_At(path);
    if (!look.Found()) {
        if (look.Error == ERROR_FILE_NOT_FOUND || look.Error == ERROR_PATH_NOT_FOUND)
            return {fs::file_type::not_found, {}};
        return {fs::file_type::none, System_Message(look.Error)};
    }
    return {File_Type_Of(look.Kind), {}};
}

FolderMade Make_Folder(const fs::path& folder) {
    if (Exceeds_Windows_Limits(folder))
        return FolderMade::Too_Long;
    if (::CreateDirectoryW(folder.c_str(), nullptr))
        return FolderMade::Created;
    switch (::GetLastError()) {
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
        return FolderMade::Exists;
    case ERROR_FILENAME_EXCED_RANGE:
        return FolderMade::Too_Long;
    default:
        return FolderMade::Failed;
    }
}

} // namespace ordinor
