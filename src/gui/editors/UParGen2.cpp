#include "UParGen2.h"

#include "core/app/SharedState.h"
#include "core/common/FileError.h"
#include "core/editors/GatewayRule.h"
#include "gui/common/ErrorReport.h"
#include "gui/common/Look.h"
#include "gui/common/Messages.h"
#include "gui/common/Texts.h"
#include "gui/common/TitlePanel.h"
#include "ui_UParGen2.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

namespace ordinor {

namespace {

enum : int {
    Str_Caption = 1000,
    Str_Title = 1001,
    Str_OK = 1002,
    Str_Cancel = 1003,
    Str_Hint_OK = 1004,
    Str_Hint_Cancel = 1005,
    Str_Panel_DMX = 1006,
    Str_DMX = 1007,
    Str_Hint_DMX = 1008,
    Str_Channel_Number = 1009,
    Str_Panel_Modbus = 1012,
    Str_IP_Address = 1013,
    Str_Subnet_Mask = 1018,
    Str_Gateway = 1023,
    Str_Hint_Gateway = 1024,
    Str_Port = 1029,
    Str_Map = 1139,
    Str_Hint_Map = 1140,
    Str_Discard_Changes = 1060,
    Str_Gateway_Outside_Subnet = 1061,
};

// Hint of each edit, in ParGenEdit order.
constexpr int Edit_Hints[ParGen_Edit_Count] = {1010, 1014, 1015, 1016, 1017, 1019, 1020,
                                               1021, 1022, 1025, 1026, 1027, 1028, 1030};

constexpr int Client_Width = 460;
constexpr int Client_Height = 700;
constexpr int Panel_Bottom_Margin = 12;

bool Is_Octet(ParGenEdit edit) {
    return edit >= ParGenEdit::IP1 && edit <= ParGenEdit::GAT4;
}

bool Is_Gateway_Octet(ParGenEdit edit) {
    return edit >= ParGenEdit::GAT1 && edit <= ParGenEdit::GAT4;
}

} // namespace

TFParGen2::TFParGen2(SharedState& state, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFParGen2>()), state_(state) {
    ui->setupUi(this);
    edits_ = {ui->E_DMX_ChannelNum,      ui->E_ModbusTCPSlave_IP1,  ui->E_ModbusTCPSlave_IP2,
              ui->E_ModbusTCPSlave_IP3,  ui->E_ModbusTCPSlave_IP4,  ui->E_ModbusTCPSlave_SM1,
              ui->E_ModbusTCPSlave_SM2,  ui->E_ModbusTCPSlave_SM3,  ui->E_ModbusTCPSlave_SM4,
              ui->E_ModbusTCPSlave_GAT1, ui->E_ModbusTCPSlave_GAT2, ui->E_ModbusTCPSlave_GAT3,
              ui->E_ModbusTCPSlave_GAT4, ui->E_ModbusTCPSlave_Port};
    FormCreate();
}

TFParGen2::~TFParGen2() = default;

void TFParGen2::FormCreate() {
    setFont(Window_Font());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    Set_Up_Title_Panel(ui->P_Title, ui->L_SW_Code, ui->L_SW_Desc);
    // Only the height may change; the panel area takes it up.
    setFixedWidth(Client_Width);
    setMinimumHeight(ui->P_Title->maximumHeight() + ui->P_Button->maximumHeight() +
                     2 * CategoryPanel::Header_Height);
    resize(Client_Width, Client_Height);
    for (QLabel* label : {ui->L_DMX_DMX, ui->L_DMX_ChannelNum, ui->L_ModbusTCPSlave_IP,
                          ui->L_ModbusTCPSlave_SM, ui->L_ModbusTCPSlave_Port})
        Make_Grey(label);

    Order_TAB_Panels();
    Move_GroupBoxs();

    for (std::size_t i = 0; i < ParGen_Edit_Count; ++i) {
        const auto edit = static_cast<ParGenEdit>(i);
        connect(edits_[i], &QLineEdit::textChanged, this, [this, edit] {
            Refresh_Mark(edit);
            // The gateway is judged against the address and the mask as well.
            if (Is_Octet(edit))
                Refresh_Gateway_Marks();
        });
    }
    connect(ui->CB_ModbusTCPSlave_En_GAT, &QCheckBox::toggled, this, [this] { Refresh_Marks(); });
    // Every wheel event over the dialog passes here first, whichever control is under the mouse.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);

    connect(ui->Btn_OK, &QPushButton::clicked, this, &TFParGen2::Btn_OKClick);
    connect(ui->Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    Set_Lang();
}

// The headers keep the language of the start-up: Set_Lang does not touch them.
void TFParGen2::Order_TAB_Panels() {
    const StringTable& strings = state_.Strings;
    ui->CP_DMX->Set_Caption("1. " + Text(strings, Str_Panel_DMX));
    ui->CP_Modbus_TCP_Slave->Set_Caption("2. " + Text(strings, Str_Panel_Modbus));
}

void TFParGen2::Move_GroupBoxs() {
    const auto fit = [](CategoryPanel* panel, QWidget* last) {
        const int content_bottom = last->geometry().bottom() + 1 - CategoryPanel::Header_Height;
        panel->Set_Content_Height(content_bottom + Panel_Bottom_Margin);
    };
    fit(ui->CP_DMX, ui->E_DMX_ChannelNum);
    fit(ui->CP_Modbus_TCP_Slave, ui->CB_Modbus_TCP_Slave_MapDMX);
}

void TFParGen2::Set_Lang() {
    const StringTable& strings = state_.Strings;
    setWindowTitle(Text(strings, Str_Caption));
    ui->L_SW_Desc->setText(Text(strings, Str_Title));
    Set_Caption_And_Hint(ui->Btn_OK, strings, Str_OK, Str_Hint_OK);
    Set_Caption_And_Hint(ui->Btn_Cancel, strings, Str_Cancel, Str_Hint_Cancel);
    ui->L_DMX_DMX->setText(Text(strings, Str_DMX));
    ui->CB_DMX_DMX->setToolTip(Text(strings, Str_Hint_DMX));
    ui->L_DMX_ChannelNum->setText(Text(strings, Str_Channel_Number));
    ui->L_ModbusTCPSlave_IP->setText(Text(strings, Str_IP_Address));
    ui->L_ModbusTCPSlave_SM->setText(Text(strings, Str_Subnet_Mask));
    Set_Caption_And_Hint(ui->CB_ModbusTCPSlave_En_GAT, strings, Str_Gateway, Str_Hint_Gateway);
    ui->L_ModbusTCPSlave_Port->setText(Text(strings, Str_Port));
    Set_Caption_And_Hint(ui->CB_Modbus_TCP_Slave_MapDMX, strings, Str_Map, Str_Hint_Map);
    Refresh_Marks(); // the edits' hints, or their check's message while they fail it
}

void TFParGen2::showEvent(QShowEvent* event) {
    Centre_On_Screen(this);
    QDialog::showEvent(event);
    FormShow();
}

void TFParGen2::FormShow() {
    ParGenSettings settings;
    try {
        settings = Read_ParGen_Settings(state_.Project.ParGen_File);
        loaded_file_damaged_ = false;
    } catch (const FileError& error) {
        Report_Error(this, error);
        // Not the previous project's values: OK would write them into this one.
        settings = Default_ParGen_Settings();
        loaded_file_damaged_ = true;
    }
    Show_Settings(settings);
    loaded_ = Settings_From_Controls();
    Move_GroupBoxs();
    ui->CB_DMX_DMX->setFocus(Qt::OtherFocusReason);
}

ParGenSettings TFParGen2::Settings_From_Controls() const {
    ParGenSettings settings;
    settings.DMX_DMX = ui->CB_DMX_DMX->currentIndex();
    for (std::size_t i = 0; i < ParGen_Edit_Count; ++i)
        settings.Edits[i] = edits_[i]->text().toStdString();
    settings.EN_GAT = ui->CB_ModbusTCPSlave_En_GAT->isChecked();
    settings.DMX_Map = ui->CB_Modbus_TCP_Slave_MapDMX->isChecked();
    return settings;
}

void TFParGen2::Show_Settings(const ParGenSettings& settings) {
    ui->CB_DMX_DMX->setCurrentIndex(settings.DMX_DMX);
    for (std::size_t i = 0; i < ParGen_Edit_Count; ++i)
        edits_[i]->setText(To_QString(settings.Edits[i]));
    ui->CB_ModbusTCPSlave_En_GAT->setChecked(settings.EN_GAT);
    ui->CB_Modbus_TCP_Slave_MapDMX->setChecked(settings.DMX_Map);
}

bool TFParGen2::Controllo_Dati() {
    if (auto failure = ordinor::Controllo_Dati(Settings_From_Controls())) {
        Messages::Show_Error(this, Text(state_.Strings, failure->Message));
        return false;
    }
    return true;
}

void TFParGen2::Btn_OKClick() {
    if (!Controllo_Dati())
        return;
    // Allowed, since routing may be unusual, but rarely what the engineer meant.
    if (Gateway_Outside_Subnet(Settings_From_Controls()))
        Messages::Show_Warning(this, Text(state_.Strings, Str_Gateway_Outside_Subnet));
    try {
        Save_ParGen_Settings(state_.Project.ParGen_File, Settings_From_Controls(), loaded_file_damaged_);
    } catch (const FileError& error) {
        Report_Error(this, error);
        return;
    }
    loaded_file_damaged_ = false;
    accept();
}

bool TFParGen2::Changed() const {
    return Settings_From_Controls() != loaded_;
}

void TFParGen2::reject() {
    if (Changed() && !Messages::Ask_Yes_No_Default_No(this, Text(state_.Strings, Str_Discard_Changes)))
        return;
    QDialog::reject();
}

// A field that fails its check shows it at once: a red frame, and the message in place of the hint.
// Gateway octets that pass their own check are marked too while the gateway lies outside the subnet.
void TFParGen2::Refresh_Mark(ParGenEdit edit) {
    QLineEdit* field = Edit(edit);
    std::optional<int> failure =
        Check_ParGen_Edit(edit, field->text().toStdString(), ui->CB_ModbusTCPSlave_En_GAT->isChecked());
    if (!failure && Is_Gateway_Octet(edit) && Gateway_Outside_Subnet(Settings_From_Controls()))
        failure = Str_Gateway_Outside_Subnet;
    const int text = failure ? *failure : Edit_Hints[static_cast<std::size_t>(edit)];
    field->setToolTip(Text(state_.Strings, text));
    field->setStyleSheet(failure ? Invalid_Frame_Style() : QString());
}

void TFParGen2::Refresh_Marks() {
    for (std::size_t i = 0; i < ParGen_Edit_Count; ++i)
        Refresh_Mark(static_cast<ParGenEdit>(i));
}

void TFParGen2::Refresh_Gateway_Marks() {
    for (ParGenEdit edit : {ParGenEdit::GAT1, ParGenEdit::GAT2, ParGenEdit::GAT3, ParGenEdit::GAT4})
        Refresh_Mark(edit);
}

void TFParGen2::keyPressEvent(QKeyEvent* event) {
    // Neither Esc nor Enter ends this dialog; only its buttons and the close box do.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TFParGen2::eventFilter(QObject* watched, QEvent* event) {
    // The drop-down list of the direction box is a window of its own and scrolls itself.
    if (auto* widget = qobject_cast<QWidget*>(watched); !widget || widget->window() != this)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Wheel:
        return FormMouseWheel(static_cast<QWheelEvent*>(event));
    case QEvent::KeyPress:
        for (std::size_t i = 0; i < ParGen_Edit_Count; ++i) {
            if (watched == edits_[i] && Is_Octet(static_cast<ParGenEdit>(i)))
                return KeyPress(edits_[i], static_cast<QKeyEvent*>(event));
        }
        break;
    case QEvent::FocusIn:
        if (auto* field = qobject_cast<QLineEdit*>(watched)) {
            // Entered by keyboard or program, the whole text is selected so typing replaces it.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::MouseFocusReason && reason != Qt::ActiveWindowFocusReason &&
                reason != Qt::PopupFocusReason)
                field->selectAll();
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

// "." moves on to the next octet (address, then mask, then gateway) and is never inserted.
bool TFParGen2::KeyPress(QLineEdit* octet, QKeyEvent* event) {
    if (event->text() != QStringLiteral("."))
        return false;
    const auto position =
        static_cast<std::size_t>(std::find(edits_.begin(), edits_.end(), octet) - edits_.begin());
    const auto next = static_cast<ParGenEdit>(position + 1);
    if (Is_Octet(next)) {
        QLineEdit* target = Edit(next);
        if (target->isVisible() && target->isEnabled())
            target->setFocus(Qt::TabFocusReason);
    }
    return true;
}

// Every notch scrolls the panel area by the system's number of lines, whatever the delta's size.
bool TFParGen2::FormMouseWheel(QWheelEvent* event) {
    // Qt also delivers horizontal and phase-only events through here; they are no vertical notch.
    if (event->angleDelta().y() == 0)
        return false;
    const QPoint position = ui->CPG->mapFromGlobal(event->globalPosition().toPoint());
    if (!ui->CPG->rect().contains(position))
        return false;
    event->accept();
    const int lines = QApplication::wheelScrollLines();
    const auto step = event->angleDelta().y() > 0 ? QAbstractSlider::SliderSingleStepSub
                                                  : QAbstractSlider::SliderSingleStepAdd;
    for (int i = 0; i < lines; ++i)
        ui->CPG->verticalScrollBar()->triggerAction(step);
    return true;
}

} // namespace ordinor
