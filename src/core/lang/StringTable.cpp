/*
 * Rebuilds the table from the built-in defaults, reads entries with an out-of-range index giving a
 * blank, and replaces entries within the limit. Set ignores every index until Fill_Default_Strings
 * has run, since the limit starts at 0.
 */
#include "StringTable.h"

namespace ordinor {

void StringTable::Fill_Default_Strings() {
    texts_.clear();
    texts_.reserve(String_Table_Size);
    auto next_default = Default_Texts().begin();
    const auto defaults_end = Default_Texts().end();
    for (int index = 0; index < String_Table_Size; ++index) {
        // One walk over the defaults needs their increasing order: an entry whose Index was
        // already passed never matches, and every later default then stays blank.
        if (next_default != defaults_end && next_default->Index == index) {
            texts_.emplace_back(next_default->Text);
            ++next_default;
        } else {
            texts_.emplace_back(" ");
        }
    }
    string_limit_ = String_Table_Size;
}

const std::string& StringTable::operator[](int index) const {
    static const std::string blank = " ";
    if (index < 0 || static_cast<size_t>(index) >= texts_.size())
        return blank;
    return texts_[static_cast<size_t>(index)];
}

void StringTable::Set(int index, std::string text) {
    if (index < 0 || index >= string_limit_)
        return;
    texts_[static_cast<size_t>(index)] = std::move(text);
}

} // namespace ordinor
