#pragma once
#include <string>

namespace ordinor {

// One DMX channel of the default values table, as texts: the value is kept as typed ("007" stays
// "007") and checked only when the table is saved.
struct DmxRow {
    std::string Default_Value = "0";
    std::string Mnemonic;

    bool operator==(const DmxRow&) const = default;
};

} // namespace ordinor
