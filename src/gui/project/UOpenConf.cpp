/*
 * Dialog that lists the existing projects and lets the user pick one. Each showing reads the
 * project folder again, fills the list and preselects the active project, or the first one when
 * the active project is not listed. The selected name is kept in Name_Conf, which the caller reads
 * after the dialog is accepted by OK or a double click. Nothing on disk or in the shared state is
 * changed here.
 */
#include "UOpenConf.h"

#include "core/app/SharedState.h"
#include "core/project/ProjectStore.h"
#include "gui/common/Look.h"
#include "gui/common/Texts.h"
#include "gui/common/TitlePanel.h"
#include "ui_UOpenConf.h"

namespace ordinor {

namespace {
// Keys into the shared string table for this dialog's texts and hints.
enum : int {
    Str_Caption = 200,
    Str_Title = 201,
    Str_List = 202,
    Str_OK = 203,
    Str_Cancel = 204,
    Str_Hint_List = 205,
    Str_Hint_OK = 206,
    Str_Hint_Cancel = 207,
};
} // namespace

TFOpenConf::TFOpenConf(const SharedState& state, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFOpenConf>()), state_(state) {
    ui->setupUi(this);
    setFont(Window_Font());
    // Only an initial size; this dialog can still be resized.
    resize(377, 351);
    Set_Up_Title_Panel(ui->P_Title, ui->L_SW_Code, ui->L_SW_Desc);
    Make_Grey(ui->Label1);
    connect(ui->ListBox1, &QListWidget::currentRowChanged, this, &TFOpenConf::ListBox1Click);
    // A double click on a project is the quick way to open it.
    connect(ui->ListBox1, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(ui->Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    Set_Lang();
}

TFOpenConf::~TFOpenConf() = default;

void TFOpenConf::Set_Lang() {
    const StringTable& strings = state_.Strings;
    setWindowTitle(Text(strings, Str_Caption));
    ui->L_SW_Desc->setText(Text(strings, Str_Title));
    ui->Label1->setText(Text(strings, Str_List));
    ui->ListBox1->setToolTip(Text(strings, Str_Hint_List));
    Set_Caption_And_Hint(ui->Btn_OK, strings, Str_OK, Str_Hint_OK);
    Set_Caption_And_Hint(ui->Btn_Cancel, strings, Str_Cancel, Str_Hint_Cancel);
}

void TFOpenConf::Load_Existing_Configuration() {
    SL = List_Projects(state_.Folders.Projects_Folder);
}

void TFOpenConf::FormShow() {
    Load_Existing_Configuration();
    // Clearing and refilling the list would fire currentRowChanged into ListBox1Click; the blocker
    // stops that, and Name_Conf is set once at the end.
    const QSignalBlocker quiet(ui->ListBox1);
    ui->ListBox1->clear();
    for (const std::string& name : SL)
        ui->ListBox1->addItem(To_QString(name));
    const std::string active = state_.Project.Is_Active() ? state_.Project.Project_Name : std::string();
    // A negative index means the active project is not listed, or none is active.
    int index = Search_Open_Conf(SL, active);
    if (index < 0 && !SL.empty())
        index = 0;
    // With no projects the index stays -1, which leaves no row selected and Name_Conf empty.
    ui->ListBox1->setCurrentRow(index);
    Name_Conf = index >= 0 ? SL[static_cast<size_t>(index)] : std::string();
}

void TFOpenConf::ListBox1Click() {
    const int row = ui->ListBox1->currentRow();
    // Rows are checked against SL so a row without a matching name leaves Name_Conf as it was.
    if (row >= 0 && row < static_cast<int>(SL.size()))
        Name_Conf = SL[static_cast<size_t>(row)];
}

void TFOpenConf::showEvent(QShowEvent* event) {
    FormShow();
    Centre_On_Screen(this);
    QDialog::showEvent(event);
}

} // namespace ordinor
