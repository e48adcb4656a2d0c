#pragma once
// UTF-8, as core keeps every text, to and from the UTF-16 that every Windows call takes.
#include <string>
#include <string_view>

#include <windows.h>

namespace ordinor {

std::wstring Wide_Text(std::string_view utf8);
std::string Utf8_Text(std::wstring_view wide);

// The system's own words for an error code, without the line break it ends with; `module` names the
// library whose message table holds the code (WinHTTP's codes live in winhttp.dll).
std::string System_Message(DWORD error, HMODULE module = nullptr);

} // namespace ordinor
