#pragma once
// What the text output shows of anything read from outside (files, folder names, the command line):
// a terminal takes control characters as commands (ESC ]0;... sets its title, a line feed forges an
// output line), so every control character (C0, DEL, C1) and every byte that is not valid UTF-8 is
// shown as \xHH instead. JSON output needs none of this: its library escapes by itself.
#include <filesystem>
#include <string>
#include <string_view>

namespace ordinor {

std::string Terminal_Text(std::string_view text);

// A path as the text output shows it: with the system's own separator throughout (a folder named
// "PROJECTS/Hall A" on the command line and the "bin\bank.bin" joined to it read as one path on
// Windows), then as Terminal_Text.
std::string Terminal_Path(const std::filesystem::path& path);

} // namespace ordinor
