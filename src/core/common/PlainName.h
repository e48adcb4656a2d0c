#pragma once
#include <string_view>

namespace ordinor {

// A single folder or file name that stays inside the folder it is joined to: not empty, not "." or
// "..", and without "/", "\" or NUL. Names from files or dialogs are checked with this before they
// become part of a path.
bool Is_Plain_Name(std::string_view name);

} // namespace ordinor
