/*
 * Applies Windows naming rules to project names on every system. The device check reads the stem
 * before the first dot, and the portable check adds the plain-name, character, ending and UTF-8
 * rules on top of it.
 */
#include "PortableName.h"

#include "PlainName.h"
#include "TextConv.h"

#include <string>

namespace ordinor {

bool Is_Windows_Device_Name(std::string_view name) {
    // The system reads the part before the first dot, blanks at its end dropped.
    std::string stem(name.substr(0, name.find('.')));
    // Trailing blanks are dropped, so "aux .x" gives the stem "AUX".
    while (!stem.empty() && stem.back() == ' ')
        stem.pop_back();
    // Only ASCII letters are upper-cased; every other byte stays as it is.
    for (char& c : stem)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL" || stem == "CONIN$" || stem == "CONOUT$")
        return true;
    // COM and LPT need a suffix after their three letters, so "COM" alone is no device.
    if (stem.size() < 4 || (stem.substr(0, 3) != "COM" && stem.substr(0, 3) != "LPT"))
        return false;
    const std::string_view digit = std::string_view(stem).substr(3);
    return (digit.size() == 1 && digit[0] >= '0' && digit[0] <= '9') || digit == "\xC2\xB9" ||
           digit == "\xC2\xB2" || digit == "\xC2\xB3";
}

bool Is_Portable_Project_Name(std::string_view name) {
    // Is_Plain_Name has already refused an empty name, so back() has a character to read.
    if (!Is_Plain_Name(name) || name.back() == ' ' || name.back() == '.')
        return false;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte == 127 || std::string_view("<>:\"|?*\\/").find(c) != std::string_view::npos)
            return false;
    }
    return Is_Valid_Utf8(name) && !Is_Windows_Device_Name(name);
}

} // namespace ordinor
