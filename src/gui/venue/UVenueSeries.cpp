/*
 * Collects what a series of projects should be made of and passes it to a planner the caller
 * supplies. Set_Templates fills the template list. Through Template_Chosen, it then prefills the
 * pattern and the first address from the chosen template. Request reads every field into a
 * SeriesRequest. OK hands that request to the planner and closes the dialog only when the planner
 * returns true.
 */
#include "UVenueSeries.h"

#include "core/lang/StringTable.h"
#include "gui/common/Look.h"
#include "gui/common/Texts.h"
#include "ui_UVenueSeries.h"

#include <QPushButton>
#include <QShowEvent>

namespace ordinor {

namespace {

// Keys that Set_Lang looks up in the StringTable; Str_Cancel lies outside the run of the others.
enum : int {
    Str_Caption = 1382,
    Str_Template = 1383,
    Str_Pattern = 1384,
    Str_Count = 1385,
    Str_First = 1386,
    Str_Step = 1387,
    Str_Number_From = 1388,
    Str_OK = 1389,
    Str_Cancel = 1378,
};

} // namespace

TFVenueSeries::TFVenueSeries(const StringTable& strings, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFVenueSeries>()), strings_(strings) {
    ui->setupUi(this);
    setFont(Window_Font());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    for (QLabel* label :
         {ui->L_Template, ui->L_Pattern, ui->L_Count, ui->L_First, ui->L_Step, ui->L_Number_From})
        Make_Grey(label);
    // The fields keep room for a whole address and a name; the long label of the pattern wraps instead.
    const int address_width = ui->E_First->fontMetrics().horizontalAdvance("255.255.255.255") + 16;
    ui->E_First->setMinimumWidth(address_width);
    // If the address text measures 104 px, address_width is 120, and the pattern field and the
    // template list each get at least 180.
    ui->E_Pattern->setMinimumWidth(address_width * 3 / 2);
    ui->CB_Template->setMinimumWidth(address_width * 3 / 2);
    ui->L_Pattern->setWordWrap(true);
    // Wide enough that the longest translation of that label takes two lines at most.
    setMinimumWidth(520);
    // Each change of template overwrites the pattern and the first address, including anything the
    // user typed there.
    connect(ui->CB_Template, &QComboBox::currentIndexChanged, this, &TFVenueSeries::Template_Chosen);
    connect(ui->Btn_OK, &QPushButton::clicked, this, &TFVenueSeries::Btn_OKClick);
    connect(ui->Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    Set_Lang();
}

TFVenueSeries::~TFVenueSeries() = default;

void TFVenueSeries::Set_Lang() {
    setWindowTitle(Text(strings_, Str_Caption));
    ui->L_Template->setText(Text(strings_, Str_Template));
    ui->L_Pattern->setText(Text(strings_, Str_Pattern));
    ui->L_Count->setText(Text(strings_, Str_Count));
    ui->L_First->setText(Text(strings_, Str_First));
    ui->L_Step->setText(Text(strings_, Str_Step));
    ui->L_Number_From->setText(Text(strings_, Str_Number_From));
    ui->Btn_OK->setText(Text(strings_, Str_OK));
    ui->Btn_Cancel->setText(Text(strings_, Str_Cancel));
}

void TFVenueSeries::Set_Templates(const std::vector<std::pair<std::string, std::string>>& templates) {
    // Kept so that a refreshed list reselects the same template by name; when that name is gone,
    // findText gives -1 and the first entry is taken.
    const QString kept = ui->CB_Template->currentText();
    templates_ = templates;
    {
        // Stops Template_Chosen from running for each item while the list is rebuilt; it runs once
        // below instead.
        const QSignalBlocker quiet(ui->CB_Template);
        ui->CB_Template->clear();
        for (const auto& [name, address] : templates_)
            ui->CB_Template->addItem(To_QString(name));
        const int again = ui->CB_Template->findText(kept);
        // On an empty list the index stays -1, and Template_Chosen then leaves the fields as they
        // were.
        ui->CB_Template->setCurrentIndex(again >= 0 ? again : 0);
    }
    // Called directly because the blocked signal never fired, so the fields are refilled even when
    // the same template stays chosen.
    Template_Chosen();
}

// A new template proposes its own name and address; addresses the venue already uses are skipped, so
// starting at the template's own is safe.
void TFVenueSeries::Template_Chosen() {
    const int chosen = ui->CB_Template->currentIndex();
    if (chosen < 0 || chosen >= static_cast<int>(templates_.size()))
        return;
    const auto& [name, address] = templates_[static_cast<std::size_t>(chosen)];
    // A template named Stage proposes the pattern "Stage ##".
    ui->E_Pattern->setText(To_QString(name) + " ##");
    ui->E_First->setText(To_QString(address));
}

SeriesRequest TFVenueSeries::Request() const {
    SeriesRequest request;
    request.Template = ui->CB_Template->currentText().toStdString();
    request.Pattern = ui->E_Pattern->text().toStdString();
    request.Count = ui->SE_Count->value();
    request.First = ui->E_First->text().trimmed().toStdString();
    request.Step = ui->SE_Step->value();
    request.Number_From = ui->SE_Number_From->value();
    return request;
}

void TFVenueSeries::Btn_OKClick() {
    // Without a planner, OK does nothing and the dialog stays open.
    if (!planner_)
        return;
    if (planner_(Request()))
        accept();
}

void TFVenueSeries::showEvent(QShowEvent* event) {
    Centre_On_Screen(this);
    QDialog::showEvent(event);
    // Set after the base handler so that the pattern field has focus once the dialog shows.
    ui->E_Pattern->setFocus(Qt::OtherFocusReason);
}

} // namespace ordinor
