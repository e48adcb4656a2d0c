/*
 * Dialog that asks for a new project's name. OK, or Enter in the name box, hands the name to
 * Create_Project, which checks it and creates the project folder. Every refusal shows its own
 * error and leaves the dialog open for another try. Only a created project is made the active one
 * before the dialog closes with accept.
 */
#include "UNew_Project.h"

#include "core/app/SharedState.h"
#include "core/project/ProjectStore.h"
#include "gui/common/Look.h"
#include "gui/common/Messages.h"
#include "gui/common/Texts.h"
#include "gui/common/TitlePanel.h"
#include "ui_UNew_Project.h"

namespace ordinor {

namespace {
// Keys into the shared string table for this dialog's texts and errors.
enum : int {
    Str_Caption = 100,
    Str_Title = 101,
    Str_Name = 102,
    Str_OK = 103,
    Str_Cancel = 104,
    Str_Not_Valid = 105,
    Str_Exists = 106,
    Str_Empty = 107,
    Str_Hint_Name = 108,
    Str_Hint_OK = 109,
    Str_Hint_Cancel = 110,
    Str_Too_Long = 111,
};
} // namespace

TFNew_Project::TFNew_Project(SharedState& state, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFNew_Project>()), state_(state) {
    ui->setupUi(this);
    setFont(Window_Font());
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Fixed size, so the form's layout must fit these pixels.
    setFixedSize(331, 162);
    Set_Up_Title_Panel(ui->P_Title, ui->L_SW_Code, ui->L_SW_Desc);
    Make_Grey(ui->Label1);
    // Enter in the name box confirms, like a click on OK; the buttons themselves take no Enter.
    connect(ui->E_New_Proj, &QLineEdit::returnPressed, this, &TFNew_Project::Btn_OKClick);
    connect(ui->Btn_OK, &QPushButton::clicked, this, &TFNew_Project::Btn_OKClick);
    connect(ui->Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    Set_Lang();
}

TFNew_Project::~TFNew_Project() = default;

void TFNew_Project::Set_Lang() {
    const StringTable& strings = state_.Strings;
    setWindowTitle(Text(strings, Str_Caption));
    ui->L_SW_Desc->setText(Text(strings, Str_Title));
    ui->Label1->setText(Text(strings, Str_Name));
    ui->E_New_Proj->setToolTip(Text(strings, Str_Hint_Name));
    Set_Caption_And_Hint(ui->Btn_OK, strings, Str_OK, Str_Hint_OK);
    Set_Caption_And_Hint(ui->Btn_Cancel, strings, Str_Cancel, Str_Hint_Cancel);
}

void TFNew_Project::FormShow() {
    // Each showing starts with an empty name box, so an earlier entry never comes back.
    ui->E_New_Proj->clear();
    ui->E_New_Proj->setFocus();
}

void TFNew_Project::showEvent(QShowEvent* event) {
    Centre_On_Screen(this);
    QDialog::showEvent(event);
    // The focus is set after the base showEvent, once the dialog is shown.
    FormShow();
}

void TFNew_Project::Btn_OKClick() {
    const std::string name = ui->E_New_Proj->text().toStdString();
    // Only Created closes the dialog; every other result shows its error and returns, so the user
    // can correct the name.
    switch (Create_Project(state_.Folders, name)) {
    case NewProjectResult::Empty_Name:
        Messages::Show_Error(this, Text(state_.Strings, Str_Empty));
        return;
    case NewProjectResult::Already_Exists:
        Messages::Show_Error(this, Text(state_.Strings, Str_Exists));
        return;
    case NewProjectResult::Not_Valid:
        Messages::Show_Error(this, Text(state_.Strings, Str_Not_Valid));
        return;
    case NewProjectResult::Too_Long:
        Messages::Show_Error(this, Text(state_.Strings, Str_Too_Long));
        return;
    case NewProjectResult::Created:
        // The project is activated under the same text that was typed, the name Create_Project
        // accepted.
        state_.Project.Activate(state_.Folders, name);
        accept();
        return;
    }
}

} // namespace ordinor
