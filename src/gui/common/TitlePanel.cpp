/*
 * Styles a dialog's title band and its two labels, filling the code label with the product's
 * software code.
 */
#include "TitlePanel.h"

#include "Look.h"
#include "core/app/ProductIdentity.h"

#include <QLabel>

namespace ordinor {

void Set_Up_Title_Panel(QWidget* panel, QLabel* code, QLabel* description) {
    Make_Light_Band(panel);
    Make_Title_Text(code);
    code->setText(ProductIdentity::Software_Code);
    code->adjustSize();
    Make_Grey(description);
    Make_Bold(description);
}

} // namespace ordinor
