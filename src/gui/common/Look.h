#pragma once
#include <QColor>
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

// Grey text, from the palette of the label's surroundings: readable on light and dark desktops.
void Make_Grey(QLabel* label);
void Make_Bold(QWidget* widget);
// The large grey software code at the top of every window.
void Make_Title_Text(QLabel* label);
// The label's links (and, for a label that is a link as a whole, its text) in the palette's link
// colour, made readable against the label's ground.
void Make_Link(QLabel* label, bool whole_label = false);
// Shows rich text whose links take the colour Make_Link chose for the label.
void Set_Link_Text(QLabel* label, const QString& html);
// A band in the colour of the palette's entry fields: white on a light desktop, dark on a dark one.
void Make_Light_Band(QWidget* band);

// Places a window in the middle of the screen it is on, as every window of the program opens. A window
// larger than the screen's free area is first made to fit it (see Fit_To_Screen).
void Centre_On_Screen(QWidget* window);

// An icon drawn from one of our SVG pictures (":/pictures/info.svg"), sharp at any screen scaling; where
// Qt SVG is missing, from PNG files the build rendered from it, sharp at 100 % to 200 %.
QIcon Svg_Icon(const QString& resource);
// The icon as it stands on a light desktop; on a dark one, on a light tile, so that a picture drawn for
// light buttons stays readable.
QIcon Readable_Icon(const QIcon& icon);

// The red that marks an entry failing its check, wherever the program marks one.
QColor Invalid_Mark_Colour();
// The style sheet of an edit box marked so: a frame in that red.
QString Invalid_Frame_Style();

} // namespace ordinor
