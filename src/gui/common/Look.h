#pragma once
#include <QFont>
#include <QIcon>
#include <QString>

class QApplication;
class QLabel;
class QWidget;

namespace ordinor {

// The windows' font: 8-point Verdana, or the closest sans-serif the desktop has.
QFont Window_Font();
void Apply_Window_Font(QApplication& application);

void Make_Grey(QLabel* label);
void Make_Bold(QWidget* widget);
// The large grey software code at the top of every window.
void Make_Title_Text(QLabel* label);

// Places a window in the middle of the screen it is on, as every window of the program opens.
void Centre_On_Screen(QWidget* window);

// An icon drawn from one of our SVG pictures (":/pictures/info.svg"), sharp at any screen scaling; where
// Qt SVG is missing, from PNG files the build rendered from it, sharp at 100 % to 200 %.
QIcon Svg_Icon(const QString& resource);

} // namespace ordinor
