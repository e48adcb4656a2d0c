#pragma once
#include "core/lang/StringTable.h"

#include <QAbstractButton>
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

// A button's or check box's caption and hint.
inline void Set_Caption_And_Hint(QAbstractButton* button, const StringTable& table, int caption, int hint) {
    button->setText(Text(table, caption));
    button->setToolTip(Text(table, hint));
}

} // namespace ordinor
