#include "TitlePanel.h"

#include "Look.h"
#include "core/app/ProductIdentity.h"

#include <QLabel>

namespace ordinor {

void Set_Up_Title_Panel(QWidget* panel, QLabel* code, QLabel* description) {
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, Qt::white);
    panel->setPalette(palette);
    Make_Title_Text(code);
    code->setText(ProductIdentity::Software_Code);
    code->adjustSize();
    Make_Grey(description);
    Make_Bold(description);
}

} // namespace ordinor
