#include "platform/ProgramFile.h"

#include "core/common/windows/WinText.h"

#include <algorithm>
#include <string>

#include <windows.h>

namespace ordinor {

namespace {
// The longest path Windows handles, in UTF-16 units, with its terminating zero.
constexpr std::size_t Longest_Path = 32768;
} // namespace

ProgramFile Program_File_From_Module_Name(const std::function<unsigned long(wchar_t*, unsigned long)>& module_file_name) {
    // MAX_PATH is no limit here: the buffer grows until the whole name fits.
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        ::SetLastError(ERROR_SUCCESS);
        const DWORD length = module_file_name(name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) {
            const DWORD error = ::GetLastError();
            return {{}, error == ERROR_SUCCESS ? "the system named no program file" : System_Message(error)};
        }
        if (length < name.size()) {
            name.resize(length);
            return Checked_Program_File(std::filesystem::path(name));
        }
        if (name.size() >= Longest_Path)
            return {{}, "the program file's path is longer than the " + std::to_string(Longest_Path - 1) +
                            " characters Windows handles"};
        name.resize(std::min(name.size() * 2, Longest_Path));
    }
}

ProgramFile Running_Program_File() {
    return Program_File_From_Module_Name(
        [](wchar_t* buffer, unsigned long size) { return ::GetModuleFileNameW(nullptr, buffer, size); });
}

} // namespace ordinor
