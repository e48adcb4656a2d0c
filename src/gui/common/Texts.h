#pragma once
#include "core/lang/StringTable.h"

#include <QString>
#include <string>

namespace ordinor {

inline QString To_QString(const std::string& text) {
    return QString::fromStdString(text);
}

// Entry `index` of the table as the windows show it.
inline QString Text(const StringTable& table, int index) {
    return To_QString(table[index]);
}

} // namespace ordinor
