#pragma once
// A dark desktop's palette, for the window tests that look at the program on a dark desktop.
#include <QColor>
#include <QPalette>
#include <QtGlobal>

namespace ordinor::test {

// ORDINOR_TEST_PALETTE=dark asks a window test to run on the dark palette.
inline bool Dark_Palette_Asked() {
    return qgetenv("ORDINOR_TEST_PALETTE") == "dark";
}

// The colours of a common dark desktop theme: dark grey grounds, near-white text, blue links and
// selection.
inline QPalette Dark_Palette() {
    const QColor window(0x35, 0x35, 0x35);
    const QColor base(0x2A, 0x2A, 0x2A);
    const QColor text(0xEE, 0xEE, 0xEE);
    const QColor disabled(0x80, 0x80, 0x80);
    QPalette palette(text, window, window.lighter(150), window.darker(200), window.darker(150), text, text,
                     base, window);
    palette.setColor(QPalette::AlternateBase, QColor(0x3A, 0x3A, 0x3A));
    palette.setColor(QPalette::ToolTipBase, QColor(0x20, 0x20, 0x20));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, QColor(0xA0, 0xA0, 0xA0));
    palette.setColor(QPalette::Link, QColor(0x2A, 0x82, 0xDA));
    palette.setColor(QPalette::LinkVisited, QColor(0x8A, 0x6A, 0xD0));
    palette.setColor(QPalette::Highlight, QColor(0x1D, 0x5F, 0xA8));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::BrightText, QColor(0xFF, 0x60, 0x60));
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabled);
    return palette;
}

} // namespace ordinor::test
