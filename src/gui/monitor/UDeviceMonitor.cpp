/*
 * Shows the converter's channel values live in a table and lets an engineer set chosen output
 * channels. The window builds a ChannelModel for the table and a MonitorPoller that talks to the
 * converter; the address, port and register map in its controls become a MonitorConnection, sent
 * to the poller once when the window first shows and again whenever they change. Values, failures
 * and finished writes come back as the poller's signals and update the model, the status line and
 * the Set button. Closing or destroying the window drops the poller first, which ends the reads.
 */
#include "UDeviceMonitor.h"

#include "core/modbus/ModbusMessages.h"
#include "core/modbus/ScanRange.h"
#include "core/update/EchoCheck.h"
#include "gui/common/Colours.h"
#include "gui/common/Look.h"
#include "gui/common/Messages.h"
#include "gui/common/Texts.h"
#include "gui/common/TitlePanel.h"
#include "gui/monitor/ChannelModel.h"
#include "ui_UDeviceMonitor.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <algorithm>

namespace ordinor {

namespace {

// Numbers of the window's texts in the string table, looked up through Text.
enum : int {
    Str_No_Project = Monitor_No_Project_Text,
    Str_DMX = 1007,
    Str_Channel_Number = 1009,
    Str_Map_One = 1139,
    Str_Caption = 1200,
    Str_Title = 1201,
    Str_Address = 1204,
    Str_Port = 1205,
    Str_First_Register = 1206,
    Str_Holding = 1207,
    Str_Input = 1208,
    Str_High_First = 1209,
    Str_Low_First = 1210,
    Str_Hint_Byte_Order = 1211,
    Str_Byte_Order_Unused = 1212,
    Str_Channel = 1213,
    Str_Value = 1214,
    Str_Pause = 1215,
    Str_Resume = 1216,
    Str_Close = 1217,
    Str_Set = 1218,
    Str_Hint_Set = 1219,
    Str_Input_Port = 1220,
    Str_Live_Output = 1221,
    Str_Channels = 1222,
    Str_Set_Value = 1223,
    Str_Set_Now = 1224,
    Str_Connected = 1225,
    Str_Round_Trip = 1226,
    Str_Not_Address = 1227,
    Str_Byte_Order = 1228,
};

// The window's starting size in pixels, before the user resizes or maximises it.
constexpr int Client_Width = 520;
constexpr int Client_Height = 600;

// Every field the reads depend on; two connections equal here need no reconnect and no reset of
// the shown values.
bool Same_Connection(const MonitorConnection& a, const MonitorConnection& b) {
    return a.Address == b.Address && a.Port == b.Port && a.Map.Channel_Count == b.Map.Channel_Count &&
           a.Map.One_Channel_Per_Register == b.Map.One_Channel_Per_Register &&
           a.Map.High_Byte_First == b.Map.High_Byte_First && a.Map.Start_Register == b.Map.Start_Register &&
           a.Map.Kind == b.Map.Kind;
}

// Single channels as a number, longer runs as a range: runs (3,3) and (7,9) read "3, 7-9".
QString Runs_Text(const std::vector<ChannelRun>& runs) {
    QStringList parts;
    for (const ChannelRun& run : runs)
        parts << (run.first == run.second ? QString::number(run.first)
                                          : QString("%1-%2").arg(run.first).arg(run.second));
    return parts.join(", ");
}

} // namespace

TFDeviceMonitor::TFDeviceMonitor(const StringTable& strings, const MonitorTarget& target,
                                 ModbusFactory factory, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFDeviceMonitor>()), strings_(strings), target_(target),
      model_(new ChannelModel(this)), poller_(std::make_unique<MonitorPoller>(std::move(factory))) {
    ui->setupUi(this);
    // Controls first, then texts, then the target: the combo boxes must hold their items before
    // Show_Target picks one.
    Arrange_Controls();
    Set_Lang();
    Show_Target();

    connect(poller_.get(), &MonitorPoller::Values_Read, this, &TFDeviceMonitor::Values_Read);
    connect(poller_.get(), &MonitorPoller::Failed, this, &TFDeviceMonitor::Failed);
    connect(poller_.get(), &MonitorPoller::Written, this, &TFDeviceMonitor::Written);
    connect(ui->Btn_Pause, &QPushButton::clicked, this, &TFDeviceMonitor::Btn_PauseClick);
    connect(ui->Btn_Set, &QPushButton::clicked, this, &TFDeviceMonitor::Btn_SetClick);
    connect(ui->Btn_Close, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->E_Address, &QLineEdit::editingFinished, this, [this] { Apply_Connection(); });
    connect(ui->SE_Port, &QSpinBox::editingFinished, this, [this] { Apply_Connection(); });
    // The start register applies on every value change, the address and port only when editing
    // finishes, so a half-typed address is never tried.
    connect(ui->SE_Start_Register, &QSpinBox::valueChanged, this, [this] { Apply_Connection(); });
    for (QComboBox* choice : {ui->CB_Register_Kind, ui->CB_Byte_Order})
        connect(choice, &QComboBox::currentIndexChanged, this, [this] { Apply_Connection(); });
    connect(ui->TV_Channels->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TFDeviceMonitor::Refresh_Set_Controls);
}

// The reads end first. Hiding the window, as the dialog's destruction does, takes the focus from the
// edits, whose editingFinished must not reach this half-destroyed window.
TFDeviceMonitor::~TFDeviceMonitor() {
    poller_.reset();
    ui->E_Address->disconnect(this);
    ui->SE_Port->disconnect(this);
}

void TFDeviceMonitor::Arrange_Controls() {
    setFont(Window_Font());
    // A title with close and maximise buttons only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMaximizeButtonHint);
    resize(Client_Width, Client_Height);
    Set_Up_Title_Panel(ui->P_Title, ui->L_SW_Code, ui->L_SW_Desc);
    for (QLabel* label :
         {ui->L_Address, ui->L_Port, ui->L_Start_Register, ui->L_Byte_Order, ui->L_Project, ui->L_Set_Value})
        Make_Grey(label);
    // The red of a failed check, readable on whatever ground the desktop has.
    Follow_Palette(ui->L_Reason, "reason", [](QWidget* label) {
        label->setStyleSheet(QString("QLabel#L_Reason { color: %1; }")
                                 .arg(Readable_On_Window(Invalid_Mark_Colour(), label->palette()).name()));
    });

    QTableView* table = ui->TV_Channels;
    table->setModel(model_);
    // Parented to the table, as a view does not take ownership of its delegates.
    table->setItemDelegateForColumn(ChannelModel::Level_Column, new LevelBarDelegate(table));
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setWordWrap(false);
    table->verticalHeader()->hide();
    // Every row alike: the view never measures 65535 rows.
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Six pixels over the font's height leave room for the level bar's three-pixel margin on each
    // side.
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    QHeaderView* columns = table->horizontalHeader();
    columns->setSectionResizeMode(ChannelModel::Channel_Column, QHeaderView::Fixed);
    columns->setSectionResizeMode(ChannelModel::Value_Column, QHeaderView::Fixed);
    columns->setSectionResizeMode(ChannelModel::Level_Column, QHeaderView::Stretch);
    // Room for four digits plus the spin box's buttons and frame.
    ui->SE_Set_Value->setMinimumWidth(ui->SE_Set_Value->fontMetrics().horizontalAdvance("0000") + 40);
    ui->SE_Port->setMinimumWidth(ui->SE_Port->fontMetrics().horizontalAdvance("000000") + 40);
}

void TFDeviceMonitor::Set_Lang() {
    setWindowTitle(Text(strings_, Str_Caption));
    ui->L_SW_Desc->setText(Text(strings_, Str_Title));
    ui->L_Address->setText(Text(strings_, Str_Address));
    ui->L_Port->setText(Text(strings_, Str_Port));
    ui->L_Start_Register->setText(Text(strings_, Str_First_Register));
    ui->L_Byte_Order->setText(Text(strings_, Str_Byte_Order));
    // Remembered before the lists are refilled, as clear loses the choice; the -1 of an empty box
    // becomes the first item.
    const int kind = std::max(0, ui->CB_Register_Kind->currentIndex());
    const int order = std::max(0, ui->CB_Byte_Order->currentIndex());
    {
        // Blocked, so refilling the lists sends no half-made connection to the poller.
        const QSignalBlocker kinds(ui->CB_Register_Kind);
        const QSignalBlocker orders(ui->CB_Byte_Order);
        ui->CB_Register_Kind->clear();
        ui->CB_Register_Kind->addItems({Text(strings_, Str_Holding), Text(strings_, Str_Input)});
        ui->CB_Register_Kind->setCurrentIndex(kind);
        // Its label stays empty, as the choices say what they are; Windows' screen readers read a
        // combo box by its name alone, so the name lists them.
        ui->CB_Register_Kind->setAccessibleName(Text(strings_, Str_Holding) + " / " + Text(strings_, Str_Input));
        ui->CB_Byte_Order->clear();
        ui->CB_Byte_Order->addItems({Text(strings_, Str_High_First), Text(strings_, Str_Low_First)});
        ui->CB_Byte_Order->setCurrentIndex(order);
    }
    ui->L_Set_Value->setText(Text(strings_, Str_Value));
    ui->Btn_Set->setText(Text(strings_, Str_Set));
    ui->Btn_Close->setText(Text(strings_, Str_Close));
    // Before the first show the button reads Pause, as the reads are about to start.
    ui->Btn_Pause->setText(Text(strings_, Is_Running() || !started_ ? Str_Pause : Str_Resume));
    model_->Set_Header_Texts({Text(strings_, Str_Channel), Text(strings_, Str_Value), QString()});
    QTableView* table = ui->TV_Channels;
    const QFontMetrics metrics = table->horizontalHeader()->fontMetrics();
    const int padding = 24;
    // Wide enough for the heading or the widest number, "65535" channel or "255" value, whichever
    // is wider.
    table->setColumnWidth(
        ChannelModel::Channel_Column,
        std::max(metrics.horizontalAdvance(Text(strings_, Str_Channel)), metrics.horizontalAdvance("65535")) +
            padding);
    table->setColumnWidth(
        ChannelModel::Value_Column,
        std::max(metrics.horizontalAdvance(Text(strings_, Str_Value)), metrics.horizontalAdvance("255")) +
            padding);
    Refresh_Byte_Order();
    Refresh_Set_Controls();
}

void TFDeviceMonitor::Show_Target() {
    ui->E_Address->setText(To_QString(target_.Address));
    ui->SE_Port->setValue(target_.Port);
    ui->SE_Start_Register->setValue(target_.Map.Start_Register);
    // Index 1 is Input and 0 Holding, the order Set_Lang fills the list in.
    ui->CB_Register_Kind->setCurrentIndex(target_.Map.Kind == RegisterKind::Input ? 1 : 0);
    ui->CB_Byte_Order->setCurrentIndex(target_.Map.High_Byte_First ? 0 : 1);
    // The row count comes from the project's map alone; the controls can change the registers
    // read, never the count.
    model_->Set_Channel_Count(target_.Map.Channel_Count);

    QString project = Text(strings_, Str_DMX) + ": " + (target_.Dmx_Out ? "OUT" : "IN") + "  \u00b7  " +
                      Text(strings_, Str_Channel_Number) + ": " + QString::number(target_.Map.Channel_Count);
    if (target_.Map.One_Channel_Per_Register)
        project += "  \u00b7  " + Text(strings_, Str_Map_One);
    ui->L_Project->setText(project);

    QString reason;
    // A text number of zero means no reason to show; the detail comes from the string table when
    // it has a number, else as given.
    if (target_.Reason_Text != 0) {
        reason = Text(strings_, target_.Reason_Text) +
                 (target_.Reason_Detail_Text != 0 ? Text(strings_, target_.Reason_Detail_Text).trimmed()
                                                  : To_QString(target_.Reason_Detail));
    }
    ui->L_Reason->setText(reason);
    ui->L_Reason->setVisible(!reason.isEmpty());
    Refresh_Byte_Order();
    Refresh_Set_Controls();
}

// The project's map with the start register, register kind and byte order set in the window;
// channel count and channels per register stay the project's.
DmxRegisterMap TFDeviceMonitor::Map() const {
    DmxRegisterMap map = target_.Map;
    map.Start_Register = ui->SE_Start_Register->value();
    map.Kind = ui->CB_Register_Kind->currentIndex() == 1 ? RegisterKind::Input : RegisterKind::Holding;
    map.High_Byte_First = ui->CB_Byte_Order->currentIndex() != 1;
    return map;
}

// The byte order means something only where two channels share a register.
void TFDeviceMonitor::Refresh_Byte_Order() {
    const bool shared = !target_.Map.One_Channel_Per_Register;
    ui->CB_Byte_Order->setEnabled(shared);
    ui->CB_Byte_Order->setToolTip(Text(strings_, shared ? Str_Hint_Byte_Order : Str_Byte_Order_Unused));
    // The last register the channels take stays within the protocol's 65535.
    ui->SE_Start_Register->setMaximum(65536 - Register_Count(target_.Map));
}

void TFDeviceMonitor::Refresh_Set_Controls() {
    const bool out = target_.Dmx_Out;
    const QString why = Text(strings_, out ? Str_Hint_Set : Str_Input_Port);
    for (QWidget* control : {static_cast<QWidget*>(ui->SE_Set_Value), static_cast<QWidget*>(ui->Btn_Set),
                             static_cast<QWidget*>(ui->L_Set_Value)}) {
        control->setToolTip(why);
        control->setEnabled(out);
    }
    // Set needs channels to set, and their present values, for a register two channels share.
    ui->Btn_Set->setEnabled(out && !Selected_Runs().empty() && model_->Is_Known(1));
}

bool TFDeviceMonitor::Is_Running() const {
    // False once the window has closed and dropped the poller.
    return poller_ && poller_->Is_Running();
}

bool TFDeviceMonitor::Apply_Connection() {
    if (!poller_)
        return false;
    const QString address = ui->E_Address->text().trimmed();
    std::string dotted;
    try {
        // Echo_Address throws EchoError when the text cannot be read as an address; the formatted
        // form is what is compared and connected to, so spellings that format alike count as one
        // connection.
        dotted = Format_Address(Echo_Address(address.toStdString()));
    } catch (const EchoError&) {
        // The text stays in the field, marked, and the poller keeps its last connection.
        ui->E_Address->setStyleSheet(Invalid_Frame_Style());
        Show_Status(Text(strings_, Str_Not_Address) + address);
        return false;
    }
    ui->E_Address->setStyleSheet(QString());
    const MonitorConnection connection{dotted, ui->SE_Port->value(), Map()};
    // Leaving the address field unchanged is no new connection.
    if (applied_ && Same_Connection(*applied_, connection))
        return true;
    applied_ = connection;
    // The table empties until the first read on the new connection, which also shows the connected
    // status again.
    connected_ = false;
    model_->Set_Values({});
    ui->L_Round_Trip->clear();
    poller_->Set_Connection(connection);
    Refresh_Set_Controls();
    return true;
}

void TFDeviceMonitor::showEvent(QShowEvent* event) {
    // Only the first show connects and starts the reads; a later show changes nothing.
    if (!started_) {
        started_ = true;
        Centre_On_Screen(this);
        // With an unreadable address the reads stay stopped; a later valid edit sends a
        // connection, but reads begin only when Resume is pressed.
        if (Apply_Connection())
            poller_->Set_Running(true);
        // Again now that started_ is set, so the button reads Pause or Resume as the reads
        // actually stand.
        Set_Lang();
    }
    QDialog::showEvent(event);
}

// Closing ends the reads at once; the window's answers stop with it.
void TFDeviceMonitor::done(int result) {
    poller_.reset();
    QDialog::done(result);
}

void TFDeviceMonitor::Btn_PauseClick() {
    if (!poller_)
        return;
    const bool run = !poller_->Is_Running();
    poller_->Set_Running(run);
    ui->Btn_Pause->setText(Text(strings_, run ? Str_Pause : Str_Resume));
}

std::vector<ChannelRun> TFDeviceMonitor::Selected_Runs() const {
    std::vector<int> rows;
    for (const QModelIndex& index : ui->TV_Channels->selectionModel()->selectedRows())
        rows.push_back(index.row() + 1);
    // Sorted, as selectedRows need not come in order, then merged into runs of consecutive
    // channels: channels picked as 9, 3, 8 give runs (3,3) and (8,9).
    std::sort(rows.begin(), rows.end());
    std::vector<ChannelRun> runs;
    for (const int channel : rows) {
        if (!runs.empty() && runs.back().second + 1 == channel)
            runs.back().second = channel;
        else
            runs.emplace_back(channel, channel);
    }
    return runs;
}

void TFDeviceMonitor::Btn_SetClick() {
    const std::vector<ChannelRun> runs = Selected_Runs();
    if (!poller_ || !target_.Dmx_Out || runs.empty())
        return;
    const int value = ui->SE_Set_Value->value();
    const QString question = Text(strings_, Str_Live_Output) + ui->E_Address->text().trimmed() + "\n" +
                             Text(strings_, Str_Channels) + Runs_Text(runs) + "\n" +
                             Text(strings_, Str_Set_Value) + QString::number(value) + "\n\n" +
                             Text(strings_, Str_Set_Now);
    // Nothing is written unless the user confirms; the question defaults to No.
    if (!Messages::Ask_Yes_No_Default_No(this, question))
        return;
    // Queued behind the worker's reads; the outcome arrives as Written or Failed.
    poller_->Write(runs, value);
}

void TFDeviceMonitor::Values_Read(const QByteArray& values, int round_trip_ms) {
    // Any delivered set clears the grey look, after a failure too.
    model_->Set_Values(values);
    model_->Set_Stale(false);
    ui->L_Round_Trip->setText(Text(strings_, Str_Round_Trip) + QString::number(round_trip_ms));
    // The connected text appears only on the first read after a connection change or failure, not
    // on every refresh.
    if (!connected_) {
        connected_ = true;
        Show_Status(Text(strings_, Str_Connected) + ui->E_Address->text().trimmed() + ":" +
                    QString::number(ui->SE_Port->value()));
        // Set can now be enabled, as channel 1 is known.
        Refresh_Set_Controls();
    }
}

void TFDeviceMonitor::Failed(const ModbusError& error) {
    // So the next successful read shows the connected status again.
    connected_ = false;
    // What is shown is no longer what the converter has.
    model_->Set_Stale(true);
    ui->L_Round_Trip->clear();
    const QString where = ui->E_Address->text().trimmed() + ":" + QString::number(ui->SE_Port->value());
    Show_Status(where + " \u2013 " + To_QString(Modbus_Failure_Message(strings_, error)));
}

// The counts are not shown; the values after the write arrive through Values_Read.
void TFDeviceMonitor::Written(int, int) {
    Refresh_Set_Controls();
}

void TFDeviceMonitor::Show_Status(const QString& text) {
    // Also as tooltip, as a long failure message may not fit the label.
    ui->L_Status->setText(text);
    ui->L_Status->setToolTip(text);
}

} // namespace ordinor
