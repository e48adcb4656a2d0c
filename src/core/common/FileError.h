#pragma once
// The typed error core raises for anything a file did wrong. Its text is complete on its own: it names
// the file and, for XML, the line and column, so the general error report can show it as it stands.
#include <filesystem>
#include <stdexcept>
#include <string>

namespace ordinor {

class FileError : public std::runtime_error {
public:
    FileError(const std::filesystem::path& file, const std::string& reason, int line = 0, int column = 0);

    const std::filesystem::path& File() const { return file_; }
    const std::string& Reason() const { return reason_; }
    int Line() const { return line_; }     // 0 when the error has no position
    int Column() const { return column_; } // 0 when the error has no position

private:
    std::filesystem::path file_;
    std::string reason_;
    int line_;
    int column_;
};

} // namespace ordinor
