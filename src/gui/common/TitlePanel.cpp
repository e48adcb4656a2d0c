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
    Make_Grey(code);
    Make_Grey(description);
    QFont large = code->font();
    large.setPixelSize(32);
    code->setFont(large);
    code->setText(ProductIdentity::Software_Code);
    code->adjustSize();
    QFont bold = description->font();
    bold.setBold(true);
    description->setFont(bold);
}

} // namespace ordinor
