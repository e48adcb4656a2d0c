#pragma once
#include "core/lang/StringTable.h"

#include <QAbstractButton>
#include <QString>
#include <filesystem>
#include <string>

namespace ordinor {

inline QString To_QString(const std::string& text) {
    return QString::fromStdString(text);
}

// A file name as the system spells it, every letter kept (UTF-16 on Windows, never the ANSI code page).
inline QString Path_Text(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return QString::fromUtf8(reinterpret_cast<const char*>(text.data()), static_cast<qsizetype>(text.size()));
}

// A file name the user typed or chose, turned into a path without passing through a narrow encoding.
inline std::filesystem::path To_Path(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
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
