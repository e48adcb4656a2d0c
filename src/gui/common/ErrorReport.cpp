/*
 * Shows a caught exception's own text in an error box through Messages.
 */
#include "ErrorReport.h"

#include "Messages.h"

namespace ordinor {

void Report_Error(QWidget* parent, const std::exception& error) {
    Messages::Show_Error(parent, QString::fromStdString(error.what()));
}

} // namespace ordinor
