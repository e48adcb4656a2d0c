// Stands in for the update utility in the Windows tests: writes down how it was started (its process
// id, its arguments as the C runtime reads them, and the parameter file beside it) to the file
// FAKE_UTILITY_MARKER names, then stays FAKE_UTILITY_SLEEP_MS milliseconds before it ends.
#include "core/common/windows/WinText.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

#include <shellapi.h>
#include <windows.h>

namespace {

std::wstring Environment(const wchar_t* name) {
    const wchar_t* value = ::_wgetenv(name);
    return value != nullptr ? std::wstring(value) : std::wstring();
}

} // namespace

int main() {
    using ordinor::Utf8_Text;
    if (const std::wstring marker = Environment(L"FAKE_UTILITY_MARKER"); !marker.empty()) {
        int count = 0;
        wchar_t** arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
        std::ostringstream text;
        text << "pid=" << ::GetCurrentProcessId() << '\n' << "arguments=" << count - 1 << '\n';
        for (int i = 1; i < count; ++i)
            text << "argument=" << Utf8_Text(arguments[i]) << '\n';
        ::LocalFree(arguments);
        // Like the real utility, read the parameter file from the program's own folder.
        wchar_t own[32768] = {};
        ::GetModuleFileNameW(nullptr, own, 32768);
        const std::filesystem::path folder = std::filesystem::path(own).parent_path();
        if (std::ifstream xml(folder / "Ethernet_Update.xml", std::ios::binary); xml)
            text << "parameters=" << std::string(std::istreambuf_iterator<char>(xml), {});
        // Written aside and renamed, so a reader never sees half of it.
        const std::filesystem::path aside = marker + L".new";
        {
            std::ofstream out(aside, std::ios::binary | std::ios::trunc);
            out << text.str();
        }
        ::MoveFileExW(aside.c_str(), marker.c_str(), MOVEFILE_REPLACE_EXISTING);
    }
    if (const std::wstring sleep = Environment(L"FAKE_UTILITY_SLEEP_MS"); !sleep.empty())
        std::this_thread::sleep_for(std::chrono::milliseconds(std::wcstol(sleep.c_str(), nullptr, 10)));
    return 0;
}
