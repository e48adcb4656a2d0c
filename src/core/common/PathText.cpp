/*
 * Converts between UTF-8 text and paths through char8_t strings, so no narrow code page is
 * involved.
 */
#include "PathText.h"

namespace ordinor {

std::filesystem::path Path_From_Utf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string Path_To_Utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

} // namespace ordinor
