/*
 * Decides whether a name is a single path component.
 */
#include "PlainName.h"

namespace ordinor {

bool Is_Plain_Name(std::string_view name) {
    if (name.empty() || name == "." || name == "..")
        return false;
    // Length 3 keeps the NUL in the set.
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

} // namespace ordinor
