#pragma once
class QLabel;
class QWidget;

namespace ordinor {

// The band across the top of every dialog: the software code in large grey text and a bold grey line
// under it, on a white ground (on a dark desktop, the dark ground of its entry fields).
void Set_Up_Title_Panel(QWidget* panel, QLabel* code, QLabel* description);

} // namespace ordinor
