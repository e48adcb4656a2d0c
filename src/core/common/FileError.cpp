/*
 * Builds the error's complete text once, from the path, an optional position and the reason, and
 * keeps each part for its own accessor.
 */
#include "FileError.h"

#include "PathText.h"

namespace ordinor {

namespace {
std::string Compose(const std::filesystem::path& file, const std::string& reason, int line, int column) {
    std::string text = Path_To_Utf8(file);
    if (line > 0)
        text += ", line " + std::to_string(line) + ", column " + std::to_string(column);
    return text + ": " + reason;
}
} // namespace

FileError::FileError(const std::filesystem::path& file, const std::string& reason, int line, int column)
    : std::runtime_error(Compose(file, reason, line, column)), file_(file), reason_(reason), line_(line),
      column_(column) {}

} // namespace ordinor
