#pragma once
// File names meet text in UTF-8 only. A narrow std::string turned into a path (or a path's .string())
// is read in the ANSI code page on Windows, which cannot hold every name ("Bühne" in a Greek or
// Japanese code page, say); these two are the only crossings.
#include <filesystem>
#include <string>
#include <string_view>

namespace ordinor {

std::filesystem::path Path_From_Utf8(std::string_view text);
std::string Path_To_Utf8(const std::filesystem::path& path);

} // namespace ordinor
