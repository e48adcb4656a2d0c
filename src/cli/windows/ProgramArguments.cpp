#include "cli/ProgramArguments.h"

#include "core/common/windows/WinText.h"

#include <shellapi.h>
#include <windows.h>

namespace ordinor {

// argv holds the arguments in the ANSI code page, which loses every letter outside it ("Bühne" under a
// Greek code page, say); the UTF-16 command line holds them all.
std::vector<std::string> Program_Arguments(int argc, char** argv) {
    ::SetConsoleOutputCP(CP_UTF8);
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr)
        return std::vector<std::string>(argv + 1, argv + argc);
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i)
        arguments.push_back(Utf8_Text(wide[i]));
    ::LocalFree(wide);
    return arguments;
}

} // namespace ordinor
