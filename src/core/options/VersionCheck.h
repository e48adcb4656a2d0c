#pragma once
// Whether the maker has published a newer version of this software.
#include "HttpClient.h"

#include <string>
#include <string_view>

namespace ordinor {

// The version number of a text such as "VER. 1.002" (1002) or "1.000" (1000); -1 when unreadable.
int Conv_Version(std::string_view Ver_str);

// The decision on a reply of the version service: true when it names a version newer than `own`.
bool Is_Newer_Version(std::string_view reply, std::string_view own);

// The version request as the service expects it.
HttpRequest Version_Request();

// What one question to the service gave.
struct VersionAnswer {
    bool Newer = false;
    // Set when the HTTP client itself could not be used (its library is missing): why, naming the file.
    std::string Client_Unavailable;
};

// Asks the service; any failure counts as "no newer version".
VersionAnswer Ask_Version(HttpClient& client, const std::function<void()>& keep_alive);
bool Check_Version(HttpClient& client, const std::function<void()>& keep_alive);

// The text of a link label that opens the download page, showing `text`.
std::string Download_Link(const std::string& text);

} // namespace ordinor
