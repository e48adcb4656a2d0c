/*
 * Implements the About dialog. The constructor sets the fixed look and wires the link clicks once.
 * Each showing refills the texts through FormShow and then centres the dialog. Both the web
 * address label and the product image open the maker's home page through the LinkOpener. strings_
 * and links_ are references, so the StringTable and LinkOpener must outlive the dialog. The
 * language version is read at each showing, so it reflects a language applied since the dialog was
 * built.
 */
#include "UAbout.h"

#include "core/app/MakerSite.h"
#include "core/app/ProductIdentity.h"
#include "core/common/LinkOpener.h"
#include "core/lang/StringTable.h"
#include "gui/common/ClickFilter.h"
#include "gui/common/Look.h"
#include "gui/common/Texts.h"
#include "ui_UAbout.h"

#include <QPainter>
#include <QShowEvent>

namespace ordinor {

TFAbout::TFAbout(const StringTable& strings, LinkOpener& links, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFAbout>()), strings_(strings), links_(links) {
    ui->setupUi(this);
    setFont(Window_Font());
    // CustomizeWindowHint with only the title and close hints leaves a title bar with a close
    // button and no other window buttons.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    QFont title = ui->Label1->font();
    title.setBold(true);
    title.setPixelSize(13);
    ui->Label1->setFont(title);

    ui->Label4->setText(To_QString(Maker_Web_Address_Text()));
    QFont link = ui->Label4->font();
    link.setUnderline(true);
    ui->Label4->setFont(link);
    Make_Link(ui->Label4, true);
    ui->Label4->adjustSize();

    On_Click(ui->Label4, [this] { Label4Click(); });
    // The picture opens the same page as the address label.
    On_Click(ui->Image2, [this] { Label4Click(); });
    connect(ui->LbButton1, &QPushButton::clicked, this, &QDialog::accept);
}

TFAbout::~TFAbout() = default;

void TFAbout::FormShow() {
    ui->Label2->setText(ProductIdentity::Description);
    ui->Label9->setText(ProductIdentity::Software_Code);
    ui->Label10->setText(ProductIdentity::Software_Version);
    ui->Label12->setText(ProductIdentity::Manual_Code);
    ui->Label7->setText(To_QString(strings_.Language_Version));
    setFixedSize(435, 162);
    // Drawn at the first showing, not at start-up, where nobody sees it yet.
    if (ui->Image2->pixmap().isNull())
        ui->Image2->setPixmap(Svg_Icon(":/pictures/product.svg").pixmap(96, 96));
}

void TFAbout::Label4Click() {
    links_.Open_Link(Maker_Home_Page_Url());
}

void TFAbout::showEvent(QShowEvent* event) {
    // FormShow runs before the base showEvent so the texts and fixed size are in place before the
    // dialog appears. Centring comes after the size is fixed.
    FormShow();
    Centre_On_Screen(this);
    QDialog::showEvent(event);
}

} // namespace ordinor
