#include "UOrdinoreFirmWare.h"

#include "UAbout.h"
#include "core/app/MakerSite.h"
#include "core/app/ProductIdentity.h"
#include "core/common/FileError.h"
#include "core/common/LinkOpener.h"
#include "core/image/ConfigImage.h"
#include "core/options/VersionCheck.h"
#include "core/project/ProjectStore.h"
#include "gui/common/AccessibleNames.h"
#include "gui/common/ClickFilter.h"
#include "gui/common/ErrorReport.h"
#include "gui/common/Look.h"
#include "gui/common/Messages.h"
#include "gui/common/Texts.h"
#include "gui/common/ToolkitTranslations.h"
#include "gui/editors/UDMXDefVal.h"
#include "gui/editors/UParGen2.h"
#include "gui/options/BackgroundVersionCheck.h"
#include "gui/options/USoftOptions.h"
#include "gui/project/UNew_Project.h"
#include "gui/project/UOpenConf.h"
#include "gui/update/UBoot.h"
#include "gui/venue/VenueEntries.h"
#include "platform/Services.h"
#include "ui_UOrdinoreFirmWare.h"

#include <QCloseEvent>
#include <QEvent>
#include <QKeySequence>
#include <QShortcut>
#include <QTimer>
#include <algorithm>

namespace ordinor {

namespace {

constexpr int Client_Width = 694;
constexpr int Notice_Gap = 10;
// The notice's one line as the form places it.
constexpr int Update_Notice_Height = 17;
constexpr int Update_Notice_Bottom = 19 + Update_Notice_Height;
constexpr int Version_Check_Interval_Ms = 60000;
// After the first check the program asks again every two hours.
constexpr int Version_Recheck_Interval_Ms = 7200000;

// Indices of the texts this window takes from the table.
enum : int {
    Str_Begin = 0,
    Str_Step_1 = 1,
    Str_None_Opened = 9,
    Str_Use_Step_1 = 10,
    Str_Opened = 11,
    Str_Hint_Info = 12,
    Str_Hint_Options = 13,
    Str_Hint_Close = 14,
    Str_New = 15,
    Str_Open = 16,
    Str_Update = 17,
    Str_Project_Not_Valid = 18,
    Str_New_Version = 19,
    Str_Set_Communication = 20,
    Str_DMX_Default = 21,
    Str_Hint_New = 22,
    Str_Hint_Open = 23,
    Str_Hint_Communication = 24,
    Str_Hint_DMX = 25,
    Str_Hint_Update = 26,
    Str_Settings_Not_Saved = 27,
    Str_Folder_Not_Writable = 28,
    Str_Device_Monitor = 1200,
    Str_Hint_Device_Monitor = 1201,
    Str_Find_Converters = 1202,
    Str_Hint_Find_Converters = 1203,
    Str_Venue = 1350,
    Str_Hint_Venue = 1351,
};

// Under the separator, in the step buttons' column.
constexpr int Entry_Top_Below_Separator = 14;
constexpr int Entry_Height = 28;

void Make_Step_Button(QPushButton* button, const char* picture) {
    button->setIcon(Readable_Icon(Svg_Icon(picture)));
    button->setIconSize(QSize(26, 26));
    button->setStyleSheet("QPushButton { text-align: left; padding-left: 6px; }");
}

void Make_Picture_Button(QPushButton* button, const char* picture) {
    button->setIcon(Readable_Icon(Svg_Icon(picture)));
    button->setIconSize(QSize(40, 40));
}

} // namespace

TFOrdinoreFirmWare::TFOrdinoreFirmWare(const AppFolders& folders, LinkOpener& links, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::TFOrdinoreFirmWare>()),
      toolkit_texts_(std::make_unique<ToolkitTranslations>()), links_(links), echo_(Make_Echo_Client()),
      programs_(Make_Program_Runner()), clock_(std::make_unique<SteadyClock>()),
      own_http_(Make_Http_Client()), http_(own_http_.get()),
      modbus_factory_([] { return Make_Modbus_Client(); }), converter_search_([this](QWidget* parent) {
          return ordinor::Find_Converters(parent, state_, modbus_factory_);
      }),
      version_check_(std::make_unique<BackgroundVersionCheck>()) {
    // Before any control is made, so that every window's controls are named for screen readers.
    Keep_Accessible_Names();
    ui->setupUi(this);
    FormCreate(folders);
}

TFOrdinoreFirmWare::~TFOrdinoreFirmWare() = default;

void TFOrdinoreFirmWare::FormCreate(const AppFolders& folders) {
    Arrange_Controls();
    state_.Start_Up(folders);

    connect(version_check_.get(), &BackgroundVersionCheck::Finished, this,
            &TFOrdinoreFirmWare::Version_Checked);
    timer_update_ = new QTimer(this);
    timer_update_->setInterval(Version_Check_Interval_Ms);
    connect(timer_update_, &QTimer::timeout, this, &TFOrdinoreFirmWare::Timer_UpdateTimer);
    Switch_Timer_Update();

    setWindowTitle(ProductIdentity::Window_Caption);
    ui->L_SW_Code->setText(ProductIdentity::Software_Code);
    ui->L_SW_Desc->setText(ProductIdentity::Description);
    ui->L_SW_Code->adjustSize();
    ui->L_SW_Desc->adjustSize();
    Place_Update_Notice();

    Show_Active_Configuration();
    Set_Lang();
    toolkit_texts_->Switch_To(state_.Folders.Language_Folder, state_.Settings.Language);
    // Extracted into a system folder, say: the program still starts, but the engineer must know.
    if (!Is_Writable_Folder(state_.Folders.App_Folder))
        Messages::Show_Warning(this, Text(state_.Strings, Str_Folder_Not_Writable) +
                                         To_QString(state_.Folders.App_Folder.string()));
}

void TFOrdinoreFirmWare::Arrange_Controls() {
    setFont(Window_Font());
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    const int client_height = ui->Btn_CreateBin->y() + 152;
    setFixedSize(Client_Width, client_height);
    Centre_On_Screen(this);

    for (QLabel* label : findChildren<QLabel*>())
        Make_Grey(label);
    Make_Title_Text(ui->L_SW_Code);
    for (QWidget* bold : {static_cast<QWidget*>(ui->L_SW_Desc), static_cast<QWidget*>(ui->L_Begin),
                          static_cast<QWidget*>(ui->L_Veltrane)})
        Make_Bold(bold);
    for (QLabel* step : {ui->L_Step_1, ui->L_Step_2, ui->L_Step_3, ui->L_Step_4, ui->L_Step_5, ui->L_Step_6,
                         ui->L_Step_7, ui->L_Step_8})
        Make_Bold(step);

    ui->Shape2->setStyleSheet("QFrame#Shape2 { border: 1px solid #c0c0c0; background: transparent; }");
    ui->Shape1->setStyleSheet("QFrame#Shape1 { background: #c0c0c0; }");
    ui->Shape2->lower();

    ui->L_Veltrane->setText(To_QString(Maker_Web_Address_Text()));
    ui->L_Veltrane->adjustSize();
    ui->L_Veltrane->move(565, ui->L_Step_4->y());
    On_Click(ui->L_Veltrane, [this] { L_VeltraneClick(); });

    Make_Picture_Button(ui->Btn_Info, ":/pictures/info.svg");
    Make_Picture_Button(ui->Btn_Opz, ":/pictures/options.svg");
    Make_Picture_Button(ui->Btn_Close, ":/pictures/close.svg");
    Make_Step_Button(ui->Btn_New, ":/pictures/new.svg");
    Make_Step_Button(ui->Btn_Open, ":/pictures/open.svg");
    Make_Step_Button(ui->Btn_Prm_Gen, ":/pictures/communication.svg");
    Make_Step_Button(ui->Btn_DMX_Default, ":/pictures/dmx.svg");
    Make_Step_Button(ui->Btn_CreateBin, ":/pictures/update.svg");

    // A project's name is shown as it is, never read as markup.
    ui->L_Name_Conf_L2->setTextFormat(Qt::PlainText);

    Make_Link(ui->LL_Update);
    ui->LL_Update->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    ui->LL_Update->setOpenExternalLinks(false);
    connect(ui->LL_Update, &QLabel::linkActivated, this, &TFOrdinoreFirmWare::LL_UpdateLinkClick);

    Add_Converter_Entries();
    for (QPushButton* button : findChildren<QPushButton*>())
        connect(button, &QPushButton::clicked, this, [this, button] { Btn_Click(button); });
}

// As wide as the step buttons, or as their texts need in a longer language; side by side from the
// steps' column.
void TFOrdinoreFirmWare::Place_Converter_Entries() {
    const int top = ui->Shape1->y() + Entry_Top_Below_Separator;
    const int gap = ui->Btn_Open->x() - (ui->Btn_New->x() + ui->Btn_New->width());
    int left = ui->Btn_New->x();
    for (QPushButton* button : {btn_find_converters_, btn_monitor_, btn_venue_}) {
        const int width = std::max(ui->Btn_New->width(), button->sizeHint().width());
        button->setGeometry(left, top, width, Entry_Height);
        left += width + gap;
    }
}

void TFOrdinoreFirmWare::Add_Converter_Entries() {
    // Beside the step buttons, in the scrolled content when the screen made the window scroll: made on
    // the window itself, they would stay put while the rest moves.
    QWidget* steps = ui->Btn_New->parentWidget();
    btn_find_converters_ = new QPushButton(steps);
    btn_find_converters_->setObjectName("Btn_Find_Converters");
    btn_monitor_ = new QPushButton(steps);
    btn_monitor_->setObjectName("Btn_Monitor");
    btn_venue_ = new QPushButton(steps);
    btn_venue_->setObjectName("Btn_Venue");
    for (QPushButton* button : {btn_find_converters_, btn_monitor_, btn_venue_}) {
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::StrongFocus);
    }
    setTabOrder(ui->Btn_CreateBin, btn_find_converters_);
    setTabOrder(btn_find_converters_, btn_monitor_);
    setTabOrder(btn_monitor_, btn_venue_);
    const auto shortcut = [this](const QKeySequence& keys, QPushButton* button) {
        auto* key = new QShortcut(keys, this);
        connect(key, &QShortcut::activated, button, &QPushButton::click);
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_F), btn_find_converters_);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_M), btn_monitor_);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_E), btn_venue_);
}

// In start-up order; each dialog applies the language already loaded. Their creation has no effect
// outside them (no file, no message), so making them after the first paint changes nothing a user sees.
void TFOrdinoreFirmWare::Create_Dialogs() {
    if (new_project_ != nullptr)
        return;
    new_project_ = new TFNew_Project(state_, this);
    open_conf_ = new TFOpenConf(state_, this);
    about_ = new TFAbout(state_.Strings, links_, this);
    soft_options_ = new TFSoftOptions(
        state_, *http_, links_, [this](const std::string& language) { Apply_Language(language); }, this);
    dmx_def_val_ = new TFDMXDefVal(state_, this);
    boot_ = new TFBoot(state_, *echo_, *programs_, *clock_, this);
    boot_->Set_Monitor_Opener([this](QWidget* parent, const std::optional<std::string>& address) {
        Open_Device_Monitor(parent, address);
    });
    par_gen2_ = new TFParGen2(state_, this);
}

bool TFOrdinoreFirmWare::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // Queued, so that this paint reaches the screen first.
    if (event->type() == QEvent::Paint && new_project_ == nullptr)
        QTimer::singleShot(0, this, [this] { Create_Dialogs(); });
    return handled;
}

TFAbout* TFOrdinoreFirmWare::About() {
    Create_Dialogs();
    return about_;
}
TFNew_Project* TFOrdinoreFirmWare::New_Project() {
    Create_Dialogs();
    return new_project_;
}
TFOpenConf* TFOrdinoreFirmWare::Open_Conf() {
    Create_Dialogs();
    return open_conf_;
}
TFParGen2* TFOrdinoreFirmWare::ParGen2() {
    Create_Dialogs();
    return par_gen2_;
}
TFDMXDefVal* TFOrdinoreFirmWare::DMX_Def_Val() {
    Create_Dialogs();
    return dmx_def_val_;
}
TFBoot* TFOrdinoreFirmWare::Boot() {
    Create_Dialogs();
    return boot_;
}
TFSoftOptions* TFOrdinoreFirmWare::Soft_Options() {
    Create_Dialogs();
    return soft_options_;
}

// The notice takes the room between the software code and the first picture button; placed from the
// code's own width, so a wider font cannot make them overlap. A text longer than that room (another
// language, another system's font) goes on to a second line, above the form's line rather than over the
// description below it, instead of being cut.
void TFOrdinoreFirmWare::Place_Update_Notice() {
    const int left = ui->L_SW_Code->geometry().right() + 1 + Notice_Gap;
    const int right = ui->Btn_Info->x() - Notice_Gap;
    QLabel* notice = ui->LL_Update;
    notice->setWordWrap(true);
    const int height = std::max(notice->heightForWidth(right - left), Update_Notice_Height);
    notice->setGeometry(left, std::max(0, Update_Notice_Bottom - height), right - left, height);
}

void TFOrdinoreFirmWare::Show_Active_Configuration() {
    const StringTable& strings = state_.Strings;
    const bool active = state_.Project.Is_Active();
    ui->L_Name_Conf->setText(Text(strings, active ? Str_Opened : Str_None_Opened));
    // A long name ends in an ellipsis inside the frame; the hint shows it whole.
    const QString name = active ? To_QString(state_.Project.Project_Name) : Text(strings, Str_Use_Step_1);
    QLabel* label = ui->L_Name_Conf_L2;
    label->setText(label->fontMetrics().elidedText(name, Qt::ElideRight, label->contentsRect().width()));
    label->setToolTip(name);
}

void TFOrdinoreFirmWare::Set_Lang() {
    const StringTable& strings = state_.Strings;
    ui->L_Begin->setText(Text(strings, Str_Begin));
    QLabel* steps[] = {ui->L_Step_1, ui->L_Step_2, ui->L_Step_3, ui->L_Step_4,
                       ui->L_Step_5, ui->L_Step_6, ui->L_Step_7, ui->L_Step_8};
    for (int i = 0; i < 8; ++i)
        steps[i]->setText(Text(strings, Str_Step_1 + i));
    ui->Btn_Info->setToolTip(Text(strings, Str_Hint_Info));
    ui->Btn_Opz->setToolTip(Text(strings, Str_Hint_Options));
    ui->Btn_Close->setToolTip(Text(strings, Str_Hint_Close));
    struct StepButton {
        QPushButton* Button;
        int Caption;
        int Hint;
    };
    for (const StepButton& step :
         {StepButton{ui->Btn_New, Str_New, Str_Hint_New}, StepButton{ui->Btn_Open, Str_Open, Str_Hint_Open},
          StepButton{ui->Btn_Prm_Gen, Str_Set_Communication, Str_Hint_Communication},
          StepButton{ui->Btn_DMX_Default, Str_DMX_Default, Str_Hint_DMX},
          StepButton{ui->Btn_CreateBin, Str_Update, Str_Hint_Update}}) {
        Set_Caption_And_Hint(step.Button, strings, step.Caption, step.Hint);
    }
    // The hints tell the shortcuts, in the desktop's own way of writing keys.
    const auto with_keys = [&](QPushButton* button, int caption, int hint, QKeyCombination keys) {
        button->setText(Text(strings, caption));
        button->setToolTip(Text(strings, hint) + " (" +
                           QKeySequence(keys).toString(QKeySequence::NativeText) + ")");
    };
    with_keys(btn_find_converters_, Str_Find_Converters, Str_Hint_Find_Converters, Qt::CTRL | Qt::Key_F);
    with_keys(btn_monitor_, Str_Device_Monitor, Str_Hint_Device_Monitor, Qt::CTRL | Qt::Key_M);
    with_keys(btn_venue_, Str_Venue, Str_Hint_Venue, Qt::CTRL | Qt::Key_E);
    Place_Converter_Entries();
}

void TFOrdinoreFirmWare::Change_Language() {
    Set_Lang();
    // Dialogs not made yet take the new texts when they are.
    if (new_project_ == nullptr)
        return;
    new_project_->Set_Lang();
    open_conf_->Set_Lang();
    soft_options_->Set_Lang();
    dmx_def_val_->Set_Lang();
    par_gen2_->Set_Lang();
}

void TFOrdinoreFirmWare::Apply_Language(const std::string& language) {
    toolkit_texts_->Switch_To(state_.Folders.Language_Folder, language);
    Change_Language();
}

void TFOrdinoreFirmWare::Btn_Click(QPushButton* button) {
    if (button == ui->Btn_New) {
        Create_New_Project();
        return;
    }
    if (button == ui->Btn_Open) {
        Open_Project();
        return;
    }
    if (button == ui->Btn_Close) {
        close();
        return;
    }
    if (button == ui->Btn_Info) {
        About()->exec();
        return;
    }
    if (button == ui->Btn_Opz) {
        Show_Options();
        return;
    }
    // Both work without a project: a converter can be found and watched before any is made.
    if (button == btn_find_converters_) {
        Find_Converters();
        return;
    }
    if (button == btn_monitor_) {
        Open_Device_Monitor(this);
        return;
    }
    // The venue works on the PROJECTS folder, with or without an active project.
    if (button == btn_venue_) {
        Open_Venue();
        return;
    }
    // A project folder replaced by a link since it was opened would lead the editors elsewhere.
    if (!state_.Project.Is_Active() || !Is_Project_Folder(state_.Project.Project_Folder)) {
        Messages::Show_Error(this, Text(state_.Strings, Str_Project_Not_Valid));
        return;
    }
    if (button == ui->Btn_Prm_Gen) {
        // However it ends, ParGen.xml is either the one saved or untouched.
        ParGen2()->exec();
        return;
    }
    if (button == ui->Btn_DMX_Default) {
        DMX_Def_Val()->exec();
        return;
    }
    if (button == ui->Btn_CreateBin)
        Update_Device();
}

void TFOrdinoreFirmWare::Open_Device_Monitor(QWidget* parent, const std::optional<std::string>& address,
                                             std::optional<int> port) {
    Show_Device_Monitor(parent, state_.Strings, Monitor_Target_For(state_, address, port), modbus_factory_);
}

void TFOrdinoreFirmWare::Find_Converters() {
    const ConverterChoice choice = converter_search_(this);
    switch (choice.Action) {
    case ConverterAction::None:
        return;
    case ConverterAction::Monitor:
        Open_Device_Monitor(this, choice.Address, choice.Port);
        return;
    case ConverterAction::Update:
        // The update needs a project's image, as from its own button.
        if (!state_.Project.Is_Active() || !Is_Project_Folder(state_.Project.Project_Folder)) {
            Messages::Show_Error(this, Text(state_.Strings, Str_Project_Not_Valid));
            return;
        }
        Update_Device(choice.Address);
        return;
    }
}

void TFOrdinoreFirmWare::Open_Venue() {
    const std::string chosen = Show_Venue(this, state_);
    if (!chosen.empty())
        Activate_Project(chosen);
}

void TFOrdinoreFirmWare::Update_Device(const std::optional<std::string>& address) {
    const ActiveProject& project = state_.Project;
    try {
        const BankImage image = Compile_Bank(project.ParGen_File, project.DMX_Default_File);
        // A save that failed would leave the update utility a stale image or none: stop here.
        Save_Bank(Bank_File(project.Project_Folder), image);
    } catch (const FileError& error) {
        Report_Error(this, error);
        return;
    }
    TFBoot* boot = Boot();
    boot->Form_Type = 1;
    if (address)
        boot->Preset_Address(*address);
    boot->exec();
}

void TFOrdinoreFirmWare::Create_New_Project() {
    // On OK the dialog has already made the new project active.
    if (New_Project()->exec() == QDialog::Accepted)
        Show_Active_Configuration();
}

void TFOrdinoreFirmWare::Open_Project() {
    TFOpenConf* open_conf = Open_Conf();
    if (open_conf->exec() != QDialog::Accepted)
        return;
    Activate_Project(open_conf->Name_Conf);
}

void TFOrdinoreFirmWare::Activate_Project(const std::string& name) {
    state_.Project.Activate(state_.Folders, name);
    Show_Active_Configuration();
}

void TFOrdinoreFirmWare::L_VeltraneClick() {
    links_.Open_Link(Maker_Home_Page_Url());
}

void TFOrdinoreFirmWare::Show_Options() {
    if (Soft_Options()->exec() != QDialog::Accepted)
        return;
    Save_Setting();
    Switch_Timer_Update();
}

// Runs while internet use and the update check are both allowed; a running timer keeps its count.
void TFOrdinoreFirmWare::Switch_Timer_Update() {
    if (!state_.Settings.Version_Check_Enabled())
        timer_update_->stop();
    else if (!timer_update_->isActive())
        timer_update_->start();
}

// Nobody asked for this check, so it never takes the keyboard or the mouse: it runs off the window
// thread without the busy state, and its answer comes back as a signal.
void TFOrdinoreFirmWare::Timer_UpdateTimer() {
    timer_update_->stop();
    // One still running restarts the timer when it ends.
    version_check_->Start(*http_);
}

void TFOrdinoreFirmWare::Version_Checked(bool newer) {
    if (newer)
        Set_Link_Text(ui->LL_Update, To_QString(Download_Link(state_.Strings[Str_New_Version])));
    Place_Update_Notice();
    ui->LL_Update->setVisible(newer);
    timer_update_->setInterval(Version_Recheck_Interval_Ms);
    // The options may have turned the check off while the service was being asked.
    if (state_.Settings.Version_Check_Enabled())
        timer_update_->start();
}

bool TFOrdinoreFirmWare::Version_Check_Running() const {
    return version_check_->Is_Running();
}

void TFOrdinoreFirmWare::LL_UpdateLinkClick(const QString& link) {
    links_.Open_Link(link.toStdString());
}

void TFOrdinoreFirmWare::Set_Http_Client(HttpClient& http) {
    http_ = &http;
    // A dialog made later takes it from here.
    if (soft_options_ != nullptr)
        soft_options_->Set_Http_Client(http);
}

void TFOrdinoreFirmWare::Save_Setting() {
    try {
        state_.Save_Setting();
    } catch (const FileError& error) {
        // The engineer learns that the options were not kept.
        Messages::Show_Error(this, Text(state_.Strings, Str_Settings_Not_Saved) + To_QString(error.what()));
    }
}

void TFOrdinoreFirmWare::FormClose() {
    Save_Setting();
}

void TFOrdinoreFirmWare::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
}

} // namespace ordinor
