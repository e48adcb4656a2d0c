/*
 * A dialog that searches a typed address range for converters on a worker thread and lets the
 * engineer pick one found address for the monitor or for an update. Btn_SearchClick parses the
 * range and starts a std::thread running Search_Devices. The thread's callbacks emit signals that
 * are queued to the window thread, where Show_Hit, Show_Progress and End_Search update the table,
 * bar and status. The atomic cancel_ is the only state the thread reads from the window while it
 * runs. Finish closes the dialog directly when idle; during a search it cancels first, and
 * End_Search completes the close.
 */
#include "UFindConverters.h"

#include "core/app/ProductIdentity.h"
#include "core/app/SharedState.h"
#include "core/modbus/MonitorTarget.h"
#include "gui/common/Colours.h"
#include "gui/common/Look.h"
#include "gui/common/Texts.h"
#include "gui/common/TitlePanel.h"
#include "ui_UFindConverters.h"

#include <QHeaderView>
#include <QTableWidgetItem>
#include <algorithm>
#include <mutex>
#include <system_error>

namespace ordinor {

namespace {
// Text ids looked up in the StringTable by Text(), so every caption follows the current language.
enum : int {
    Str_Caption = 1250,
    Str_Title = 1251,
    Str_Range = 1252,
    Str_Port = 1253,
    Str_Search = 1254,
    Str_Stop = 1255,
    Str_Column_Address = 1256,
    Str_Column_Echo = 1257,
    Str_Column_Modbus = 1258,
    Str_Yes = 1259,
    Str_No = 1260,
    Str_No_Echo = 1261,
    Str_Monitor = 1262,
    Str_Use_Update = 1263,
    Str_Close = 1264,
    Str_Hint_Range = 1265,
    Str_Hint_Port = 1266,
    Str_Hint_Search = 1267,
    Str_Hint_Stop = 1268,
    Str_Hint_Monitor = 1269,
    Str_Hint_Use_Update = 1270,
    Str_Hint_Close = 1271,
    Str_Searching = 1272,
    Str_On_Port = 1273,
    Str_Finished = 1274,
    Str_Cancelled = 1275,
    Str_Stopping = 1276,
    Str_Search_Failed = 1277,
    Str_Echo_Unusable = 1283,
};

// Table column indices, used by Show_Hit, Set_Lang and the header setup so that all three address
// the same cells.
enum Column : int { Column_Address = 0, Column_Echo = 1, Column_Modbus = 2 };

// The item is created without an owner; QTableWidget::setItem takes ownership of it.
QTableWidgetItem* Cell(const QString& text, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(alignment);
    return item;
}
} // namespace

TFFindConverters::TFFindConverters(SharedState& state, SearchClients clients,
                                   std::vector<LocalNetwork> networks, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFFindConverters>()), state_(state),
      clients_(std::move(clients)), networks_(std::move(networks)) {
    // Registered so a SearchHit can travel through the queued Hit_Found connection.
    qRegisterMetaType<SearchHit>();
    ui->setupUi(this);
    setFont(Window_Font());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    Set_Up_Title_Panel(ui->P_Title, ui->L_SW_Code, ui->L_SW_Desc);
    for (QLabel* label : {ui->L_Range, ui->L_Port, ui->L_Status})
        Make_Grey(label);
    Follow_Palette(ui->L_Range_Error, "invalid", [](QWidget* widget) {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::WindowText, Readable_On_Window(Invalid_Mark_Colour(), palette));
        widget->setPalette(palette);
    });
    // Hidden until Show_Range_Error is given non-empty text.
    ui->L_Range_Error->hide();

    QHeaderView* header = ui->SG_Found->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Every column fits its content, except the address column, which takes the remaining width.
    header->setSectionResizeMode(Column_Address, QHeaderView::Stretch);
    header->setHighlightSections(false);
    ui->SG_Found->verticalHeader()->hide();

    // Queued: the search thread emits, the window's thread shows.
    connect(this, &TFFindConverters::Hit_Found, this, &TFFindConverters::Show_Hit, Qt::QueuedConnection);
    connect(this, &TFFindConverters::Search_Progress, this, &TFFindConverters::Show_Progress,
            Qt::QueuedConnection);
    connect(this, &TFFindConverters::Search_Ended, this, &TFFindConverters::End_Search, Qt::QueuedConnection);

    connect(ui->Btn_Search, &QPushButton::clicked, this, &TFFindConverters::Btn_SearchClick);
    connect(ui->Btn_Stop, &QPushButton::clicked, this, &TFFindConverters::Btn_StopClick);
    connect(ui->Btn_Monitor, &QPushButton::clicked, this, &TFFindConverters::Btn_MonitorClick);
    connect(ui->Btn_Use_Update, &QPushButton::clicked, this, &TFFindConverters::Btn_Use_UpdateClick);
    connect(ui->Btn_Close, &QPushButton::clicked, this, &TFFindConverters::reject);
    connect(ui->SG_Found, &QTableWidget::itemSelectionChanged, this, &TFFindConverters::Refresh_Buttons);
    // Editing the range clears any error shown for the previous text.
    connect(ui->CB_Range, &QComboBox::editTextChanged, this, [this] { Show_Range_Error({}); });
    Refresh_Buttons();
}

TFFindConverters::~TFFindConverters() {
    // Cancelling before the join makes the worker stop early; it must end before members it uses
    // through `this` are destroyed.
    cancel_ = true;
    Join_Search();
}

// Not joinable before a first search or after an earlier join, so calling it twice is harmless.
void TFFindConverters::Join_Search() {
    if (search_.joinable())
        search_.join();
}

void TFFindConverters::Set_Lang() {
    const StringTable& strings = state_.Strings;
    setWindowTitle(Text(strings, Str_Caption));
    ui->L_SW_Desc->setText(Text(strings, Str_Title));
    ui->L_Range->setText(Text(strings, Str_Range));
    ui->L_Port->setText(Text(strings, Str_Port));
    ui->CB_Range->setToolTip(Text(strings, Str_Hint_Range));
    ui->E_Port->setToolTip(Text(strings, Str_Hint_Port));
    Set_Caption_And_Hint(ui->Btn_Search, strings, Str_Search, Str_Hint_Search);
    Set_Caption_And_Hint(ui->Btn_Stop, strings, Str_Stop, Str_Hint_Stop);
    Set_Caption_And_Hint(ui->Btn_Monitor, strings, Str_Monitor, Str_Hint_Monitor);
    Set_Caption_And_Hint(ui->Btn_Use_Update, strings, Str_Use_Update, Str_Hint_Use_Update);
    Set_Caption_And_Hint(ui->Btn_Close, strings, Str_Close, Str_Hint_Close);
    ui->SG_Found->setHorizontalHeaderLabels({Text(strings, Str_Column_Address),
                                             Text(strings, Str_Column_Echo),
                                             Text(strings, Str_Column_Modbus)});
    // The cells say yes, no and the dash in the language too.
    for (std::size_t row = 0; row < hits_.size(); ++row) {
        const SearchHit& hit = hits_[row];
        const int r = static_cast<int>(row);
        ui->SG_Found->item(r, Column_Echo)
            ->setText(hit.Echo_Ms ? QString::number(*hit.Echo_Ms) : Text(strings, Str_No_Echo));
        ui->SG_Found->item(r, Column_Modbus)->setText(Text(strings, hit.Modbus_Open ? Str_Yes : Str_No));
    }
}

void TFFindConverters::showEvent(QShowEvent* event) {
    FormShow();
    Centre_On_Screen(this);
    QDialog::showEvent(event);
}

void TFFindConverters::FormShow() {
    Set_Lang();
    ui->L_SW_Code->setText(ProductIdentity::Software_Code);
    // Reset on every show, so a dialog shown again does not report an earlier choice.
    chosen_action_ = FindChoice::None;
    close_pending_ = false;
    pending_choice_ = FindChoice::None;
    // The workstation's own networks first; a range searched before stays in the field.
    const QString typed = ui->CB_Range->currentText();
    ui->CB_Range->clear();
    for (const ScanRange& range : Default_Scan_Ranges(networks_))
        ui->CB_Range->addItem(To_QString(Format_Scan_Range(range)));
    if (!searched_range_.isEmpty())
        ui->CB_Range->setEditText(searched_range_);
    else if (!typed.isEmpty())
        ui->CB_Range->setEditText(typed);
    // While a search runs, the disabled port field keeps the port being searched.
    if (!searching_)
        ui->E_Port->setValue(Project_Port());
    Show_Range_Error({});
    Refresh_Buttons();
    ui->CB_Range->setFocus(Qt::OtherFocusReason);
}

// The port the active project gives its converter, read as the monitor reads it; port 0, which the
// communication editor accepts, is no port to ask, so the Modbus default serves there too.
int TFFindConverters::Project_Port() const {
    // For example, a project port of 0 gives Modbus_Default_Port, and 1502 stays 1502.
    const int port = Monitor_Target(state_.Project).Port;
    return port >= 1 ? port : Modbus_Default_Port;
}

void TFFindConverters::Show_Range_Error(const QString& text) {
    ui->L_Range_Error->setText(text);
    ui->L_Range_Error->setVisible(!text.isEmpty());
    // An empty style sheet returns the combo box to its normal look.
    ui->CB_Range->setStyleSheet(
        text.isEmpty()
            ? QString()
            : QStringLiteral("QComboBox { border: 1px solid %1; }").arg(Invalid_Mark_Colour().name()));
}

void TFFindConverters::Refresh_Buttons() {
    const bool idle = !searching_ && !close_pending_;
    const bool selected = ui->SG_Found->selectionModel()->hasSelection();
    ui->Btn_Search->setEnabled(idle);
    ui->CB_Range->setEnabled(idle);
    ui->E_Port->setEnabled(idle);
    // Once Stop has set cancel_, the button stays disabled until End_Search clears the flag.
    ui->Btn_Stop->setEnabled(searching_ && !cancel_);
    // A found row can be chosen during a search; Finish then waits for the search to end.
    ui->Btn_Monitor->setEnabled(selected && !close_pending_);
    ui->Btn_Use_Update->setEnabled(selected && !close_pending_);
    ui->Btn_Close->setEnabled(!close_pending_);
}

void TFFindConverters::Btn_SearchClick() {
    // Starting again would assign to a joinable std::thread, which terminates the program.
    if (searching_ || close_pending_)
        return;
    const StringTable& strings = state_.Strings;
    // On failure, Error_Text is a string id that is shown in the current language.
    const ScanRangeParse parse = Parse_Scan_Range(ui->CB_Range->currentText().toStdString());
    if (!parse.Range) {
        Show_Range_Error(Text(strings, parse.Error_Text));
        ui->CB_Range->setFocus(Qt::OtherFocusReason);
        return;
    }
    Show_Range_Error({});
    // The normalised form is written back, and FormShow restores it the next time the dialog is
    // shown.
    searched_range_ = To_QString(Format_Scan_Range(*parse.Range));
    ui->CB_Range->setEditText(searched_range_);
    searched_port_ = ui->E_Port->value();
    hits_.clear();
    ui->SG_Found->setRowCount(0);

    std::vector<std::uint32_t> hosts = Scan_Hosts(*parse.Range);
    // The host count is the bar's first maximum; Show_Progress adopts a different total if the
    // search reports one.
    ui->PB_Search->setRange(0, static_cast<int>(hosts.size()));
    ui->PB_Search->setValue(0);
    // Addresses asked of all, once there is a search to count.
    ui->PB_Search->setTextVisible(true);
    ui->L_Status->setText(Text(strings, Str_Searching) + searched_range_ + Text(strings, Str_On_Port) +
                          QString::number(searched_port_));
    SearchOptions options = options_;
    // A copy, so the stored options keep their own port and only this search uses the field's
    // value.
    options.Port = searched_port_;
    // Cleared before the thread starts, or a leftover true would end the new search at once.
    cancel_ = false;
    searching_ = true;
    Refresh_Buttons();
    try {
        // Hosts are moved in and options and clients copied, so the thread owns its inputs and
        // shares only `this` for cancel_ and the signals.
        search_ = std::thread([this, hosts = std::move(hosts), options, clients = clients_] {
            QString failure;
            // The echo callback may run on several workers, so the last reason is written under
            // this lock.
            std::mutex echo_lock;
            std::string echo_unusable;
            try {
                Search_Devices(
                    hosts, options, clients, cancel_,
                    [this](int done, int total) { emit Search_Progress(done, total); },
                    [this](const SearchHit& hit) { emit Hit_Found(hit); },
                    [&](const std::string& reason) {
                        const std::lock_guard lock(echo_lock);
                        echo_unusable = reason;
                    });
            } catch (const std::exception& error) {
                failure = QString::fromStdString(error.what());
            }
            // Emitted exactly once on every path, so End_Search always runs and joins the thread;
            // `cancelled` is the flag's value at the end.
            emit Search_Ended(cancel_.load(), failure, QString::fromStdString(echo_unusable));
        });
    } catch (const std::system_error& error) {
        // If the thread cannot be created, search_ stays unjoinable and End_Search resets the
        // window with the error text.
        End_Search(false, QString::fromStdString(error.what()));
    }
}

void TFFindConverters::Btn_StopClick() {
    if (!searching_)
        return;
    // Only the flag is set here; the thread ends by itself and End_Search does the cleanup.
    cancel_ = true;
    ui->L_Status->setText(Text(state_.Strings, Str_Stopping));
    Refresh_Buttons();
}

// Rows stay in address order as hits arrive in whatever order the workers finish.
void TFFindConverters::Show_Hit(const SearchHit& hit) {
    const StringTable& strings = state_.Strings;
    // First hit whose address is not below the new one. For example, with hits at 10 and 30, a hit
    // at 20 gives place 1, so it is inserted as row 1.
    const auto place =
        std::lower_bound(hits_.begin(), hits_.end(), hit.Address,
                         [](const SearchHit& a, std::uint32_t address) { return a.Address < address; });
    int row = static_cast<int>(place - hits_.begin());
    // A second report for the same address replaces the row instead of adding another.
    if (place != hits_.end() && place->Address == hit.Address) {
        *place = hit;
    } else {
        hits_.insert(place, hit);
        ui->SG_Found->insertRow(row);
    }
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    ui->SG_Found->setItem(row, Column_Address, Cell(To_QString(Format_Address(hit.Address))));
    ui->SG_Found->setItem(
        row, Column_Echo,
        Cell(hit.Echo_Ms ? QString::number(*hit.Echo_Ms) : Text(strings, Str_No_Echo), right));
    ui->SG_Found->setItem(row, Column_Modbus,
                          Cell(Text(strings, hit.Modbus_Open ? Str_Yes : Str_No), Qt::AlignCenter));
}

void TFFindConverters::Show_Progress(int done, int total) {
    if (ui->PB_Search->maximum() != total)
        ui->PB_Search->setMaximum(total);
    // The bar never moves backwards when a smaller count arrives after a larger one.
    ui->PB_Search->setValue(std::max(ui->PB_Search->value(), done));
}

void TFFindConverters::End_Search(bool cancelled, const QString& failure, const QString& echo_unusable) {
    // Quick, because Search_Ended is the thread's last act.
    Join_Search();
    searching_ = false;
    const StringTable& strings = state_.Strings;
    const QString found = QString::number(hits_.size());
    // Said once, under the count: otherwise "no echo" on every row reads as a network that stays silent.
    const QString echo_note =
        echo_unusable.isEmpty() ? QString() : "\n" + Text(strings, Str_Echo_Unusable) + echo_unusable;
    // A failure message takes precedence over cancellation, and neither shows the echo note.
    if (!failure.isEmpty())
        ui->L_Status->setText(Text(strings, Str_Search_Failed) + failure);
    else if (cancelled)
        ui->L_Status->setText(Text(strings, Str_Cancelled) + found + echo_note);
    else {
        // A completed search fills the bar even if the last progress report fell short.
        ui->PB_Search->setValue(ui->PB_Search->maximum());
        ui->L_Status->setText(Text(strings, Str_Finished) + found + echo_note);
    }
    cancel_ = false;
    Refresh_Buttons();
    // A close that was asked for during the search, with its chosen action, is carried out now.
    if (close_pending_) {
        close_pending_ = false;
        Finish(pending_choice_);
    }
}

// The address is taken now: rows still arriving from a search being stopped move the selection's row.
void TFFindConverters::Choose(FindChoice choice) {
    const QModelIndexList rows = ui->SG_Found->selectionModel()->selectedRows();
    if (rows.isEmpty() || close_pending_)
        return;
    // Only the first selected row is used.
    const auto row = static_cast<std::size_t>(rows.front().row());
    // Guards against a selection that is not backed by an entry in hits_.
    if (row >= hits_.size())
        return;
    chosen_address_ = Format_Address(hits_[row].Address);
    // The port of the search that found the address, not whatever the field shows now.
    chosen_port_ = searched_port_;
    Finish(choice);
}

void TFFindConverters::Btn_MonitorClick() {
    Choose(FindChoice::Monitor);
}

void TFFindConverters::Btn_Use_UpdateClick() {
    Choose(FindChoice::Update);
}

void TFFindConverters::reject() {
    Finish(FindChoice::None);
}

void TFFindConverters::Finish(FindChoice choice) {
    // Closing here would leave a running thread that still uses `this`; End_Search calls Finish
    // again once the search is over.
    if (searching_) {
        // Closed when the search has ended (End_Search), so nothing waits here.
        pending_choice_ = choice;
        close_pending_ = true;
        cancel_ = true;
        ui->L_Status->setText(Text(state_.Strings, Str_Stopping));
        Refresh_Buttons();
        return;
    }
    // Set before the dialog closes, so the caller can read it after exec() returns.
    chosen_action_ = choice;
    if (choice == FindChoice::None)
        QDialog::reject();
    else
        accept();
}

} // namespace ordinor
