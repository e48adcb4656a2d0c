/*
 * Settings dialog for the interface language, internet use with its update check, and two table
 * options. Each showing copies the stored settings into the check boxes and rebuilds the language
 * list from the language folder, shown one page at a time in six clickable flag-and-name slots. A
 * confirmed language click loads the string table and re-texts every window at once, but only OK
 * writes the settings. Cancel or Escape goes through reject, which reloads the stored language if
 * another was tried. The update check asks through the HTTP client and shows either a download
 * link or why no update was found.
 */
#include "USoftOptions.h"

#include "core/app/ProductIdentity.h"
#include "core/app/SharedState.h"
#include "core/common/LinkOpener.h"
#include "core/lang/LanguageFile.h"
#include "core/options/LanguageList.h"
#include "core/options/VersionCheck.h"
#include "gui/common/BusyState.h"
#include "gui/common/ClickFilter.h"
#include "gui/common/Look.h"
#include "gui/common/Messages.h"
#include "gui/common/Texts.h"
#include "gui/common/TitlePanel.h"
#include "ui_USoftOptions.h"

#include <QBitmap>
#include <QImage>
#include <QLabel>
#include <QPixmap>

#include <algorithm>

namespace ordinor {

namespace {
// Keys into the shared string table, read with Text; each dialog keeps its own block of keys.
enum : int {
    Str_Caption = 300,
    Str_Title = 301,
    Str_Tab_Language = 302,
    Str_Tab_Connection = 303,
    Str_Selected_Language = 304,
    Str_Page = 305,
    Str_Page_Of = 306,
    Str_Prev = 307,
    Str_Next = 308,
    Str_En_Con = 309,
    Str_Update = 310,
    Str_Check_Update = 311,
    Str_OK = 312,
    Str_Cancel = 313,
    Str_New_Version = 314,
    Str_No_Update = 315,
    Str_Ask_From = 316,
    Str_Ask_To = 317,
    Str_Ask_End = 318,
    Str_Tab_Software = 319,
    Str_Jump_Table = 320,
    Str_Auto_Size = 321,
    // In the main window's block: the HTTP client is the main window's.
    Str_Http_Library_Missing = 80,
};

// The height of LL_Check_Update in the form: one line.
constexpr int Result_Line_Height = 17;

// The flag as the slot shows it: unscaled, its background colour (the bottom-left pixel, as bitmaps
// mark it) let through.
QPixmap Flag_Pixmap(const std::filesystem::path& file) {
    // A file that cannot be read gives a null image, and the caller then gets an empty pixmap.
    QImage image(To_QString(file.string()));
    if (image.isNull())
        return {};
    QPixmap pixmap = QPixmap::fromImage(image);
    // MaskInColor makes every pixel matching that colour transparent, so the flag sits on the
    // dialog's own background.
    pixmap.setMask(pixmap.createMaskFromColor(image.pixelColor(0, image.height() - 1), Qt::MaskInColor));
    return pixmap;
}
} // namespace

TFSoftOptions::TFSoftOptions(SharedState& state, HttpClient& http, LinkOpener& links,
                             std::function<void(const std::string& language)> change_language,
                             QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFSoftOptions>()), state_(state), http_(&http), links_(links),
      change_language_(std::move(change_language)) {
    ui->setupUi(this);
    // Array position k is slot k + 1, so the order of the form's labels must match the slot
    // numbers used by LangClick.
    pictures_ = {ui->I_L1, ui->I_L2, ui->I_L3, ui->I_L4, ui->I_L5, ui->I_L6};
    names_ = {ui->L_L1, ui->L_L2, ui->L_L3, ui->L_L4, ui->L_L5, ui->L_L6};
    setFont(Window_Font());
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The size is fixed, so the form's layout must fit these pixels.
    setFixedSize(509, 373);
    Set_Up_Title_Panel(ui->P_Title, ui->L_SW_Code, ui->L_SW_Desc);
    for (std::size_t k = 0; k < names_.size(); ++k) {
        // Slots are numbered from 1; LangClick subtracts 1 again when it turns a slot into a list
        // index.
        const int slot = static_cast<int>(k) + 1;
        On_Click(pictures_[k], [this, slot] { LangClick(slot); });
        On_Click(names_[k], [this, slot] { LangClick(slot); });
        names_[k]->setCursor(Qt::PointingHandCursor);
        pictures_[k]->setCursor(Qt::PointingHandCursor);
    }
    // The label's link is handed to LL_Check_UpdateLinkClick instead of being opened by Qt, so it
    // goes through LinkOpener.
    Make_Link(ui->LL_Check_Update);
    ui->LL_Check_Update->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    ui->LL_Check_Update->setOpenExternalLinks(false);
    connect(ui->LL_Check_Update, &QLabel::linkActivated, this, &TFSoftOptions::LL_Check_UpdateLinkClick);
    connect(ui->Btn_Prev, &QPushButton::clicked, this, [this] { Btn_NextClick(false); });
    connect(ui->Btn_Next, &QPushButton::clicked, this, [this] { Btn_NextClick(true); });
    // All four boxes re-run Update_CheckBox on a user click; only the internet and update boxes
    // change what it enables.
    for (QCheckBox* box :
         {ui->CB_En_Con, ui->CB_Update, ui->CB_Soft_Set_Jump_Table, ui->CB_DoubleClick_Auto_Size})
        connect(box, &QCheckBox::clicked, this, &TFSoftOptions::Update_CheckBox);
    connect(ui->Btn_Check_Update, &QPushButton::clicked, this, &TFSoftOptions::Btn_Check_UpdateClick);
    connect(ui->Btn_OK, &QPushButton::clicked, this, &TFSoftOptions::Btn_OKClick);
    connect(ui->Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Texts are set once at construction; FormShow rewrites the page and language labels with real
    // values at each showing.
    Set_Lang();
}

TFSoftOptions::~TFSoftOptions() = default;

void TFSoftOptions::Set_Lang() {
    const StringTable& strings = state_.Strings;
    setWindowTitle(Text(strings, Str_Caption));
    ui->L_SW_Desc->setText(Text(strings, Str_Title));
    ui->PC_Options->setTabText(ui->PC_Options->indexOf(ui->TS_Language), Text(strings, Str_Tab_Language));
    ui->PC_Options->setTabText(ui->PC_Options->indexOf(ui->TS_Con_Options),
                               Text(strings, Str_Tab_Connection));
    ui->PC_Options->setTabText(ui->PC_Options->indexOf(ui->TS_Soft_Settings),
                               Text(strings, Str_Tab_Software));
    ui->L_Sel_Lang->setText(Text(strings, Str_Selected_Language));
    // The page label is only a placeholder here; Write_Page_Texts puts in the real page and count.
    ui->L_Page_Lang->setText(Text(strings, Str_Page) + "1" + Text(strings, Str_Page_Of) + "1");
    ui->Btn_Prev->setText(Text(strings, Str_Prev));
    ui->Btn_Next->setText(Text(strings, Str_Next));
    ui->CB_En_Con->setText(Text(strings, Str_En_Con));
    ui->CB_Update->setText(Text(strings, Str_Update));
    ui->Btn_Check_Update->setText(Text(strings, Str_Check_Update));
    ui->Btn_OK->setText(Text(strings, Str_OK));
    ui->Btn_Cancel->setText(Text(strings, Str_Cancel));
    ui->CB_Soft_Set_Jump_Table->setText(Text(strings, Str_Jump_Table));
    ui->CB_DoubleClick_Auto_Size->setText(Text(strings, Str_Auto_Size));
}

void TFSoftOptions::showEvent(QShowEvent* event) {
    FormShow();
    Centre_On_Screen(this);
    QDialog::showEvent(event);
}

void TFSoftOptions::FormShow() {
    const AppSettings& settings = state_.Settings;
    // Each showing starts from the stored language, because reject has already restored it if a
    // choice was not kept.
    Language_In_Use = To_QString(settings.Language);
    Create_Lang_List();
    // A result from an earlier check is not kept across showings.
    ui->LL_Check_Update->hide();
    ui->PC_Options->setCurrentWidget(ui->TS_Language);
    ui->CB_En_Con->setChecked(settings.Enable_Internet);
    ui->CB_Update->setChecked(settings.Enable_Update);
    ui->CB_Soft_Set_Jump_Table->setChecked(settings.Enable_Jump_Field_Tables);
    ui->CB_DoubleClick_Auto_Size->setChecked(settings.Double_Click_Auto_Size);
    // setChecked emits no clicked signal, so the enabled states must be brought in line by hand.
    Update_CheckBox();
}

void TFSoftOptions::Create_Lang_List() {
    // The list is rebuilt at every showing, so language files added or removed meanwhile are seen,
    // and paging starts again at page 1.
    SL_Languages.clear();
    for (const std::string& file : List_Language_Files(state_.Folders.Language_Folder))
        SL_Languages << To_QString(file);
    Show_Page = 1;
    Update_Lang_Page(Show_Page);
}

void TFSoftOptions::Write_Page_Texts(int Num_Page) {
    const StringTable& strings = state_.Strings;
    // The selected-language label shows Language_In_Use, which changes as soon as a choice is
    // confirmed, before OK.
    ui->L_Sel_Lang->setText(Text(strings, Str_Selected_Language) + Language_In_Use);
    // Example: page 2 of a list whose Page_Count is 3 reads as the Str_Page text, 2, the
    // Str_Page_Of text, 3.
    ui->L_Page_Lang->setText(Text(strings, Str_Page) + QString::number(Num_Page) +
                             Text(strings, Str_Page_Of) +
                             QString::number(Page_Count(static_cast<std::size_t>(SL_Languages.size()))));
}

void TFSoftOptions::Update_Lang_Page(int Num_Page) {
    Write_Page_Texts(Num_Page);
    // Language_Page decides from the list size and page number where the page starts, how many
    // slots it fills and whether Prev and Next are shown.
    const LanguagePage page = Language_Page(static_cast<std::size_t>(SL_Languages.size()), Num_Page);
    ui->Btn_Prev->setVisible(page.Show_Prev);
    ui->Btn_Next->setVisible(page.Show_Next);
    // Slots past page.Slots stay hidden, so a partly filled last page shows only its languages.
    for (std::size_t k = 0; k < Languages_Per_Page; ++k) {
        const bool shown = k < page.Slots;
        names_[k]->setVisible(shown);
        pictures_[k]->setVisible(shown);
        if (!shown)
            continue;
        // page.First is the list index of this page's first slot; Language_Name turns the file
        // name into the language name.
        const std::string name = Language_Name(SL_Languages[static_cast<int>(page.First + k)].toStdString());
        names_[k]->setText(To_QString(name));
        const auto flag = Flag_Picture(state_.Folders.Language_Folder, name);
        if (flag)
            pictures_[k]->setPixmap(Flag_Pixmap(*flag));
        // A slot whose flag cannot be found shows its name without a picture.
        pictures_[k]->setVisible(flag.has_value());
    }
}

void TFSoftOptions::Btn_NextClick(bool next) {
    // The page number stays within 1 to pages: at the last page Next changes nothing, at page 1
    // Prev changes nothing, and the page is redrawn either way.
    const int pages = Page_Count(static_cast<std::size_t>(SL_Languages.size()));
    if (next && pages >= Show_Page + 1)
        ++Show_Page;
    if (!next && Show_Page - 1 > 0)
        --Show_Page;
    Update_Lang_Page(Show_Page);
}

void TFSoftOptions::LangClick(int slot) {
    // Example: page 2, slot 3 gives index Languages_Per_Page + 2.
    const int index = (Show_Page - 1) * static_cast<int>(Languages_Per_Page) + slot - 1;
    // A slot past the end of the list, or an empty list, is ignored.
    if (index < 0 || index >= SL_Languages.size())
        return;
    const QString chosen = To_QString(Language_Name(SL_Languages[index].toStdString()));
    const StringTable& strings = state_.Strings;
    // Declining the question leaves the language and all texts as they were.
    if (!Messages::Ask_Yes_No(this, Text(strings, Str_Ask_From) + Language_In_Use +
                                        Text(strings, Str_Ask_To) + chosen + Text(strings, Str_Ask_End)))
        return;
    Language_In_Use = chosen;
    // The texts change now; the setting itself only with OK. The table may fall back to English when
    // the file has gone meanwhile; Qt's own texts follow the table.
    std::string loaded = chosen.toStdString();
    Load_Language(state_.Strings, loaded, state_.Folders.Language_Folder);
    change_language_(loaded);
    // Only the page labels are rewritten here; the other texts of this dialog come from
    // change_language_.
    Write_Page_Texts(Show_Page);
}

void TFSoftOptions::Update_CheckBox() {
    // The update option depends on internet use; turning internet off keeps the update box's check
    // mark, and OK stores that mark as it is.
    ui->CB_Update->setEnabled(ui->CB_En_Con->isChecked());
    // A check can be asked for only while the update option is both enabled and ticked.
    ui->Btn_Check_Update->setEnabled(ui->CB_Update->isEnabled() && ui->CB_Update->isChecked());
}

void TFSoftOptions::Btn_OKClick() {
    AppSettings& settings = state_.Settings;
    // This is the only place the dialog writes the settings; up to here all changes were on the
    // form and in Language_In_Use.
    settings.Language = Language_In_Use.toStdString();
    settings.Enable_Internet = ui->CB_En_Con->isChecked();
    settings.Enable_Update = ui->CB_Update->isChecked();
    settings.Enable_Jump_Field_Tables = ui->CB_Soft_Set_Jump_Table->isChecked();
    settings.Double_Click_Auto_Size = ui->CB_DoubleClick_Auto_Size->isChecked();
    accept();
}

void TFSoftOptions::reject() {
    // The language in use differs from the stored one only after a confirmed click without OK;
    // reloading the stored table and re-texting every window undoes it.
    if (Language_In_Use.toStdString() != state_.Settings.Language) {
        std::string stored = state_.Settings.Language;
        Load_Language(state_.Strings, stored, state_.Folders.Language_Folder);
        change_language_(stored);
    }
    QDialog::reject();
}

bool TFSoftOptions::Check_Version() {
    // The button stays busy for the whole request, and Keep_Alive is handed to the wait so the
    // program keeps running its events meanwhile.
    BusyState busy(ui->Btn_Check_Update);
    const VersionAnswer answer = Ask_Version(*http_, &BusyState::Keep_Alive);
    // Kept for Btn_Check_UpdateClick: empty when the question could be asked, otherwise the reason
    // it could not.
    client_unavailable_ = answer.Client_Unavailable;
    return answer.Newer;
}

void TFSoftOptions::Btn_Check_UpdateClick() {
    const StringTable& strings = state_.Strings;
    if (Check_Version()) {
        // Rich text makes the download link clickable; the click reaches LL_Check_UpdateLinkClick
        // through linkActivated.
        ui->LL_Check_Update->setTextFormat(Qt::RichText);
        Set_Link_Text(ui->LL_Check_Update, To_QString(Download_Link(strings[Str_New_Version])));
    } else {
        // Plain text keeps a system reason from being read as markup.
        ui->LL_Check_Update->setTextFormat(Qt::PlainText);
        // "No Update Available" would be untrue when nobody could ask; the user asked, so say why.
        ui->LL_Check_Update->setText(client_unavailable_.empty() ? Text(strings, Str_No_Update)
                                                                 : Text(strings, Str_Http_Library_Missing) +
                                                                       To_QString(client_unavailable_));
    }
    // A reason can be longer than the line: the label grows downwards into the tab's free room.
    QLabel* result = ui->LL_Check_Update;
    result->setWordWrap(true);
    // The label never falls below one line. Example: a wrapped reason needing 34 pixels makes the
    // label 34 high, while a short one asking for 12 keeps 17.
    result->resize(result->width(), std::max(Result_Line_Height, result->heightForWidth(result->width())));
    result->show();
}

void TFSoftOptions::LL_Check_UpdateLinkClick(const QString& link) {
    // Opened through LinkOpener, since Qt's own opening of links is turned off for this label.
    links_.Open_Link(link.toStdString());
}

} // namespace ordinor
