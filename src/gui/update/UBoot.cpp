/*
 * Dialog that starts the device update. The engineer types the address into four boxes and picks
 * an update option and read-back. Execute first checks by echo that the address answers, then
 * saves the address and choices, writes the XML parameter file, picks the update utility, which
 * may need a Windows program host, and runs it while the button is busy. Refresh_Update_Files
 * keeps Execute disabled while a needed file is missing; it runs on showing, on an option change,
 * on coming back to the window and after each attempt. After a finished run the converter can be
 * checked through open_monitor_.
 */
#include "UBoot.h"

#include "core/app/ProductIdentity.h"
#include "core/app/SharedState.h"
#include "core/common/FileError.h"
#include "core/update/EchoCheck.h"
#include "core/update/IpAddress.h"
#include "core/update/ProgramRunner.h"
#include "core/update/UpdateFiles.h"
#include "core/update/UpdateParameters.h"
#include "core/update/UtilityLaunch.h"
#include "gui/common/BusyState.h"
#include "gui/common/ErrorReport.h"
#include "gui/common/Look.h"
#include "gui/common/Messages.h"
#include "gui/common/Texts.h"
#include "gui/common/TitlePanel.h"
#include "ui_UBoot.h"

#include <QKeyEvent>
#include <algorithm>

namespace ordinor {

namespace {
// Keys into the shared string table. Options and box hints are found by adding an offset to a
// first key, so their keys must stay consecutive.
enum : int {
    Str_Caption = 802,
    Str_Title = 803,
    Str_IP_Address = 806,
    Str_Update_Option = 814,
    Str_First_Option = 815, // 815 to 817
    Str_Read_Back = 818,
    Str_Cancel = 819,
    Str_Update = 820,
    Str_Hint_First_Box = 821, // 821 to 824
    Str_Hint_Options = 832,
    Str_Hint_Read_Back = 833,
    Str_Hint_Cancel = 834,
    Str_Hint_Update = 835,
    Str_Not_Found = 836,
    Str_Check_Address = 837,
    Str_Utility_Not_Started = 838,
    Str_No_Echo_Socket = 839,
    Str_Echo_Not_Sent = 840,
    Str_Check_Converter = 841,
    Str_Hint_Check_Converter = 842,
    Str_Checking = 860,
    Str_Checking_Seconds = 861,
    Str_Seconds = 862,
    Str_Address = 863,
    Str_Utility_Missing = 864,
    Str_Firmware_Missing = 865,
    Str_Needs_Wine = 866,
    Str_Utility_Not_Found = 870,
    Str_Utility_Needs_Wine = 871,
};

// StringTable[837], and the system's reason when the check could not be made at all.
QString Check_Failed_Text(const StringTable& strings, const std::optional<EchoError>& failure) {
    QString text = Text(strings, Str_Check_Address);
    // An unusable address adds nothing to the check-address text; the other failures add which
    // step failed and the system's reason.
    if (failure && failure->Kind() != EchoFailure::Unusable_Address)
        text += "\n" +
                Text(strings,
                     failure->Kind() == EchoFailure::No_Socket ? Str_No_Echo_Socket : Str_Echo_Not_Sent) +
                To_QString(failure->Reason());
    return text;
}
// Number of update options, read as consecutive keys from Str_First_Option on.
constexpr int Option_Count = 3;
} // namespace

// The services are held as pointers so Set_Services can replace them after construction.
TFBoot::TFBoot(SharedState& state, EchoClient& echo, ProgramRunner& programs, Clock& clock, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFBoot>()), state_(state), echo_(&echo), programs_(&programs),
      clock_(&clock) {
    ui->setupUi(this);
    boxes_ = {ui->E_IP1, ui->E_IP2, ui->E_IP3, ui->E_IP4};
    setFont(Window_Font());
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    Set_Up_Title_Panel(ui->P_Title, ui->L_SW_Code, ui->L_SW_Desc);
    for (QLabel* label : {ui->L_IP_Address, ui->L_Update_Option})
        Make_Grey(label);
    // Each address box routes its keys through eventFilter to handle the dot.
    for (QLineEdit* box : boxes_)
        box->installEventFilter(this);
    // A new option can need other files, so the check for missing files runs again.
    connect(ui->CB_Update_Options, &QComboBox::currentIndexChanged, this, &TFBoot::Refresh_Update_Files);
    connect(ui->Btn_Update, &QPushButton::clicked, this, &TFBoot::Btn_UpdateClick);
    connect(ui->Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->Btn_Check_Converter, &QPushButton::clicked, this, &TFBoot::Btn_Check_ConverterClick);
}

TFBoot::~TFBoot() = default;

void TFBoot::Set_Services(EchoClient& echo, ProgramRunner& programs, Clock& clock) {
    echo_ = &echo;
    programs_ = &programs;
    clock_ = &clock;
}

void TFBoot::Set_Lang() {
    const StringTable& strings = state_.Strings;
    setWindowTitle(Text(strings, Str_Caption));
    ui->L_SW_Desc->setText(Text(strings, Str_Title));
    ui->L_IP_Address->setText(Text(strings, Str_IP_Address));
    ui->L_Update_Option->setText(Text(strings, Str_Update_Option));
    // The options are refilled in the current language, which resets the choice to the first one;
    // FormShow then restores the remembered one.
    ui->CB_Update_Options->clear();
    for (int option = 0; option < Option_Count; ++option)
        ui->CB_Update_Options->addItem(Text(strings, Str_First_Option + option));
    ui->CB_Update_Options->setCurrentIndex(0);
    ui->CB_Update_Option_Read_Back->setText(Text(strings, Str_Read_Back));
    ui->Btn_Cancel->setText(Text(strings, Str_Cancel));
    ui->Btn_Update->setText(Text(strings, Str_Update));
    // Box i gets hint key Str_Hint_First_Box + i, so the fourth box uses the first key plus 3.
    for (std::size_t i = 0; i < boxes_.size(); ++i)
        boxes_[i]->setToolTip(Text(strings, Str_Hint_First_Box + static_cast<int>(i)));
    ui->CB_Update_Options->setToolTip(Text(strings, Str_Hint_Options));
    ui->CB_Update_Option_Read_Back->setToolTip(Text(strings, Str_Hint_Read_Back));
    ui->Btn_Cancel->setToolTip(Text(strings, Str_Hint_Cancel));
    ui->Btn_Update->setToolTip(Text(strings, Str_Hint_Update));
    Set_Caption_And_Hint(ui->Btn_Check_Converter, strings, Str_Check_Converter, Str_Hint_Check_Converter);
}

void TFBoot::showEvent(QShowEvent* event) {
    FormShow();
    Centre_On_Screen(this);
    QDialog::showEvent(event);
}

void TFBoot::FormShow() {
    // Texts are set again at each showing, so a language changed meanwhile is followed.
    Set_Lang();
    ui->L_SW_Code->setText(ProductIdentity::Software_Code);
    // The height is the sum of the four panels, known only once the form has laid them out.
    setFixedSize(449, ui->P_Title->height() + ui->P_IP_Address->height() + ui->P_Options->height() +
                          ui->P_Button->height());
    // A preset address is used for one showing only; afterwards the stored setting applies again.
    const std::string remembered = preset_address_.value_or(state_.Settings.IP_Address);
    preset_address_.reset();
    // The boxes are filled only from a non-empty address that splits cleanly; otherwise they keep
    // what they held.
    if (const SplitAddress split = Split_IP_Address(remembered); !remembered.empty() && split.Accepted) {
        for (std::size_t i = 0; i < boxes_.size(); ++i)
            boxes_[i]->setText(To_QString(split.Parts[i]));
    }
    // The remembered option and read-back come from the last run that got as far as the utility.
    ui->CB_Update_Options->setCurrentIndex(Remembered_Option);
    ui->CB_Update_Option_Read_Back->setChecked(Remembered_Read_Back);
    ui->L_Ping_Status->clear();
    // The converter button stays hidden until a run ends during this showing.
    ui->Btn_Check_Converter->hide();
    Refresh_Update_Files();
    // The first box gets focus only if it can take input.
    if (ui->E_IP1->isEnabled())
        ui->E_IP1->setFocus(Qt::OtherFocusReason);
}

// Told before the engineer waits for the echo check, not after it: without these files no update can
// take place whatever the device answers.
void TFBoot::Refresh_Update_Files() {
    if (BusyState::Is_Active())
        return; // the wait itself keeps Execute disabled
    const StringTable& strings = state_.Strings;
    const UtilityLaunch utility =
        Choose_Update_Utility(state_.Folders.App_Folder, programs_->Windows_Program_Host());
    const auto missing =
        Missing_Update_File(utility, state_.Folders.Master_Folder, ui->CB_Update_Options->currentIndex());
    if (!missing) {
        ui->L_Missing_File->clear();
        ui->L_Missing_File->setToolTip(QString());
        ui->Btn_Update->setEnabled(true);
        ui->Btn_Update->setToolTip(Text(strings, Str_Hint_Update));
        return;
    }
    // The kind of missing file chooses the message key: utility, host program or firmware image.
    const int what = missing->Kind == UpdateFileKind::Update_Utility ? Str_Utility_Missing
                     : missing->Kind == UpdateFileKind::Windows_Host ? Str_Needs_Wine
                                                                     : Str_Firmware_Missing;
    // For the firmware image the tooltip names the full path; for the utility or host it uses the
    // same text as the error at Execute.
    const QString reason = missing->Kind == UpdateFileKind::Firmware_Image
                               ? Text(strings, what) + Path_Text(missing->File)
                               : Utility_Missing_Text(strings, utility);
    // The label shows only the file name, to fit; the full reason is in its tooltip and the
    // button's.
    ui->L_Missing_File->setText(Text(strings, what) + Path_Text(missing->File.filename()));
    ui->L_Missing_File->setToolTip(reason);
    ui->Btn_Update->setEnabled(false);
    ui->Btn_Update->setToolTip(reason);
}

// Coming back to the dialog, the engineer may have put the missing file in place meanwhile.
void TFBoot::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Only becoming the active window counts; losing activation changes nothing.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Refresh_Update_Files();
}

std::array<std::string, 4> TFBoot::Address_Boxes() const {
    std::array<std::string, 4> texts;
    for (std::size_t i = 0; i < boxes_.size(); ++i)
        texts[i] = boxes_[i]->text().toStdString();
    return texts;
}

// "." moves on to the next box and is never inserted, also in the last box.
bool TFBoot::eventFilter(QObject* watched, QEvent* event) {
    // Only a key press typing "." is handled; all other events go on to the base filter.
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->text() != QStringLiteral("."))
        return QDialog::eventFilter(watched, event);
    const auto box = std::find(boxes_.begin(), boxes_.end(), watched);
    if (box == boxes_.end())
        return QDialog::eventFilter(watched, event);
    // Focus moves only to a next box that can take it; in the last box the dot is simply
    // swallowed.
    if (box + 1 != boxes_.end() && (*(box + 1))->isEnabled() && (*(box + 1))->isVisible())
        (*(box + 1))->setFocus(Qt::TabFocusReason);
    // Returning true stops the dot from reaching the box.
    return true;
}

void TFBoot::Show_Checking(const std::string& address, int seconds) {
    const StringTable& strings = state_.Strings;
    ui->L_Ping_Status->setText(Text(strings, Str_Checking) + To_QString(address) +
                               Text(strings, Str_Checking_Seconds) + QString::number(seconds) +
                               Text(strings, Str_Seconds));
}

QString TFBoot::About_Address(const QString& text, const std::string& address) const {
    return text + "\n" + Text(state_.Strings, Str_Address) + To_QString(address);
}

// The check itself is core's; the dialog only shows, while it runs, whom it asks and for how long.
bool TFBoot::Send_Ping() {
    const std::string address = Joined_Address(Address_Boxes());
    // The start tick lets the status show the seconds waited so far.
    const std::int64_t start = clock_->Tick_Ms();
    std::int64_t shown = 0;
    Show_Checking(address, 0);
    const auto keep_alive = [&] {
        // Seconds are whole: 2500 ms after the start gives 2, and the label is rewritten only when
        // that number changes, not at every keep-alive call.
        if (const std::int64_t seconds = (clock_->Tick_Ms() - start) / 1000; seconds != shown) {
            shown = seconds;
            Show_Checking(address, static_cast<int>(seconds));
        }
        BusyState::Keep_Alive();
    };
    // The core call fills ping_res and echo_failure_, which Btn_UpdateClick reads to choose its
    // message.
    const bool answered = ordinor::Send_Ping(*echo_, *clock_, address, ping_res, keep_alive, &echo_failure_);
    // The waiting text goes once the check is over, whatever the outcome.
    ui->L_Ping_Status->clear();
    return answered;
}

void TFBoot::Btn_UpdateClick() {
    const StringTable& strings = state_.Strings;
    const std::string address = Joined_Address(Address_Boxes());
    ui->Btn_Check_Converter->hide();
    // The busy state is held by pointer so each exit can end it before showing a message or
    // refreshing.
    auto busy = std::make_unique<BusyState>(ui->Btn_Update);
    if (!Send_Ping()) {
        // The busy state must end first: Refresh_Update_Files does nothing while one is active.
        busy.reset();
        Refresh_Update_Files();
        // A check the system ended says why, even after requests that went unanswered.
        if (ping_res == No_Answer && !echo_failure_)
            Messages::Show_Warning(this, About_Address(Text(strings, Str_Not_Found), address));
        else
            Messages::Show_Error(this, About_Address(Check_Failed_Text(strings, echo_failure_), address));
        return;
    }
    // The address and choices are stored only once the device has answered.
    state_.Settings.IP_Address = Joined_Address(Address_Boxes());
    Remembered_Option = ui->CB_Update_Options->currentIndex();
    Remembered_Read_Back = ui->CB_Update_Option_Read_Back->isChecked();
    // Writing the parameter file can fail with a FileError; it is reported and nothing is started.
    try {
        Compile_XML_Parameter();
    } catch (const FileError& error) {
        busy.reset();
        Refresh_Update_Files();
        Report_Error(this, error);
        return;
    }
    // Chosen again rather than trusting the last refresh, because files can go between the refresh
    // and the click.
    const UtilityLaunch launch =
        Choose_Update_Utility(state_.Folders.App_Folder, programs_->Windows_Program_Host());
    // Nothing else would tell the engineer that no update took place.
    if (launch.Missing != UtilityMissing::Nothing) {
        busy.reset();
        Refresh_Update_Files();
        Messages::Show_Error(this, Utility_Missing_Text(strings, launch));
        return;
    }
    std::string reason;
    // The wait runs Keep_Alive so the dialog stays responsive while the utility runs; reason is
    // filled when it cannot be started.
    const ProgramEnd end =
        programs_->Start_Program(launch.Program, launch.Parameters, 0, &BusyState::Keep_Alive, reason);
    busy.reset();
    Refresh_Update_Files();
    if (end == ProgramEnd::Ended) {
        updated_address_ = address;
        // Only a configuration update writes a configuration; Firmware_Only leaves the device's
        // old one.
        configuration_written_ = Remembered_Option != Firmware_Only;
        // The converter check is offered only when a monitor callback has been given.
        ui->Btn_Check_Converter->setVisible(static_cast<bool>(open_monitor_));
    }
    // A utility that could not be started names both the utility and the program actually run when
    // they differ, for example a host running it.
    if (end == ProgramEnd::Not_Started) {
        QString started = Path_Text(launch.Utility);
        if (launch.Program != launch.Utility)
            started += " (" + Path_Text(launch.Program) + ")";
        Messages::Show_Error(this,
                             Text(strings, Str_Utility_Not_Started) + started + ": " + To_QString(reason));
    }
}

QString TFBoot::Utility_Missing_Text(const StringTable& strings, const UtilityLaunch& launch) {
    // A missing host names the utility that needs it; otherwise every file looked for is listed,
    // joined by commas.
    if (launch.Missing == UtilityMissing::Wine)
        return Text(strings, Str_Utility_Needs_Wine) + Path_Text(launch.Utility);
    QStringList files;
    for (const std::filesystem::path& file : launch.Looked_For)
        files << Path_Text(file);
    return Text(strings, Str_Utility_Not_Found) + files.join(", ");
}

// A new configuration brings the converter up on the project's address; after firmware alone it keeps
// the one it was updated on.
void TFBoot::Btn_Check_ConverterClick() {
    if (!open_monitor_)
        return;
    std::optional<std::string> address;
    // No address means the monitor uses the project's; after firmware alone it is given the
    // address just updated.
    if (!configuration_written_)
        address = updated_address_;
    open_monitor_(this, address);
}

void TFBoot::Compile_XML_Parameter() {
    UpdateParameters parameters;
    // Built from the form as it is now, the same values just stored in the settings.
    parameters.Address_Boxes = Address_Boxes();
    parameters.Option = ui->CB_Update_Options->currentIndex();
    parameters.Read_Back = ui->CB_Update_Option_Read_Back->isChecked();
    parameters.Master_Folder = state_.Folders.Master_Folder;
    parameters.Project_Folder = state_.Project.Project_Folder;
    // The parameters are written to the parameter file in the application folder, for the utility
    // started next.
    ordinor::Compile_XML_Parameter(Parameter_File(state_.Folders.App_Folder), parameters);
}

} // namespace ordinor
