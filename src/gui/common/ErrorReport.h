#pragma once
#include <exception>

class QWidget;

namespace ordinor {

// The program's general error report: the error's own text in an error message box, then the program
// carries on.
void Report_Error(QWidget* parent, const std::exception& error);

} // namespace ordinor
