#pragma once
// What a file operation reports: the FileError's whole text, or "no FileError" when it raised none.
#include "core/common/FileError.h"

#include <functional>
#include <string>

namespace ordinor::test {

inline std::string File_Error_Text(const std::function<void()>& action) {
    try {
        action();
    } catch (const FileError& error) {
        return error.what();
    }
    return "no FileError";
}

} // namespace ordinor::test
