#pragma once
#include <QColor>
#include <QPalette>
#include <functional>

class QWidget;

namespace ordinor {

// What a text needs against its ground to be read comfortably, and what a picture's outline needs.
constexpr double Text_Contrast = 4.5;
constexpr double Picture_Contrast = 3.0;

// The contrast of two colours, from 1 (the same lightness) to 21 (black on white), as the common
// accessibility guidelines measure it. Transparency is ignored.
double Contrast_Ratio(const QColor& a, const QColor& b);

// `wanted`, moved towards black on a light ground or towards white on a dark one, just far enough to
// stand out from `ground` by `ratio`.
QColor Readable_On(const QColor& wanted, const QColor& ground, double ratio = Text_Contrast);

// `wanted`, made readable on the palette's window colour and on the panes styles paint a shade off it.
QColor Readable_On_Window(const QColor& wanted, const QPalette& palette, double ratio = Text_Contrast);

// The quieter grey of labels: between the palette's window text and window colours, still readable.
// On a light desktop a mid grey, on a dark one a light grey.
QColor Grey_Text(const QPalette& palette);

// Runs `apply` on `widget` now and again whenever the palette around it changes (the desktop switched
// between light and dark, say). `kind` tells apart several followers of one widget; a second call of
// the same kind replaces the first.
void Follow_Palette(QWidget* widget, const char* kind, std::function<void(QWidget*)> apply);

} // namespace ordinor
