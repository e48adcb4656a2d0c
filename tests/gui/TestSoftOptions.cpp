/*
 * Tests the options dialog of the main window: language pages and flags, the connection tab's
 * check boxes, storing options with OK, choosing and undoing a language, Qt's own translated
 * texts, and the update check. Each test builds a Program, which lays out a temporary folder with
 * a LANGUAGE subfolder, builds the main window on it with a recording link opener and a fake HTTP
 * client, then takes the window's dialog. Questions go to a MessageRecorder, whose next answer a
 * test sets before each LangClick; left unset, it answers No. Settings reach disk as Ordinor.xml
 * in that folder, which the tests read back.
 */
#include "core/options/HttpClient.h"
#include "gui/GuiTestMain.h"
#include "gui/GuiTestSupport.h"
#include "gui/app/UOrdinoreFirmWare.h"
#include "gui/common/Messages.h"
#include "gui/options/USoftOptions.h"
#include "support/TempFolder.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

using namespace ordinor;
namespace fs = std::filesystem;

namespace {

// Stands in for the network: every Get records the requested URL, calls keep_alive once and
// returns the same reply, which a test may replace before the check runs.
class FakeHttp final : public HttpClient {
public:
    HttpReply Get(const HttpRequest& request, const std::function<void()>& keep_alive) override {
        urls.push_back(request.Url);
        keep_alive();
        return reply;
    }
    HttpReply reply{true, 200, "VER. 0.000", ""};
    std::vector<std::string> urls;
};

// A 48 by 48 flag: white ground with a red square in the middle.
void Write_Flag(const fs::path& file) {
    QImage image(48, 48, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter(&image).fillRect(12, 12, 24, 24, Qt::red);
    // QVERIFY returns only from this helper, so a failed save marks the calling test failed
    // without stopping it at this line.
    QVERIFY(image.save(QString::fromStdString(file.string()), "BMP"));
}

} // namespace

class TestSoftOptions : public QObject {
    Q_OBJECT

    struct Program {
        // Members are built in declaration order, so Folder, Links and Http exist before Window is
        // built on them, and they are destroyed after it, as the window keeps using Links and
        // Http.
        test::TempFolder Folder;
        test::RecordingLinkOpener Links;
        FakeHttp Http;
        std::unique_ptr<TFOrdinoreFirmWare> Window;
        // Points into the window and dies with it, so whoever replaces Window must take Dialog
        // again, as the cancel test does.
        TFSoftOptions* Dialog = nullptr;

        // LANGUAGE is created even when no languages are given; each language file holds only a
        // version line, so its slot shows just the file's name.
        explicit Program(const std::vector<std::string>& languages = {}) {
            fs::create_directories(Folder.Path() / "LANGUAGE");
            for (const std::string& language : languages)
                Folder.Write("LANGUAGE/" + language + ".lng", "//VERSION 1.000\r\n");
            // Built after the files are written, so the window sees the languages and any
            // Ordinor.xml the folder holds at this point.
            Window = std::make_unique<TFOrdinoreFirmWare>(AppFolders::From_Folder(Folder.Path()), Links);
            Window->Set_Http_Client(Http);
            Dialog = Window->Soft_Options();
        }
        template <class T> T* Find(const char* name) const { return Dialog->findChild<T*>(name); }
        QString Label(const char* name) const { return Find<QLabel>(name)->text(); }
        // isHidden, not isVisible: it answers for the widget's own shown state even while the
        // dialog or the tab page holding it is not on screen.
        bool Visible(const char* name) const { return !Find<QWidget>(name)->isHidden(); }
        // Shown without a modal loop, so the test goes on at once; waiting for exposure makes
        // later mouse clicks land.
        void Open() const {
            Dialog->show();
            QVERIFY(QTest::qWaitForWindowExposed(Dialog));
        }
        // On the box itself: a check box takes clicks only on its mark and its text.
        static void Click(QWidget* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, 9)); }
        // The page is switched first so that the box is on screen when clicked.
        void Click_On_Tab(int tab, const char* name) const {
            Find<QTabWidget>("PC_Options")->setCurrentIndex(tab);
            Click(Find<QWidget>(name));
        }
    };

private slots:
    void languagePages() {
        struct Case {
            int Files;
            QString First_Page;
            bool Next;
            int Slots_On_First;
        };
        // Each case gives the file count, the first page's label, whether Next shows, and how many
        // of the six slots page one fills. Seven files give 'Page 1 / 2' with slots one to six
        // filled and Lang6 alone on page two; none give 'Page 1 / 0' yet still show Next.
        const Case cases[] = {
            {7, "Page 1 / 2", true, 6}, {6, "Page 1 / 1", false, 6}, {0, "Page 1 / 0", true, 0}};
        for (const Case& c : cases) {
            std::vector<std::string> names;
            for (int i = 0; i < c.Files; ++i)
                names.push_back("Lang" + std::to_string(i));
            Program program(names);
            program.Open();
            QCOMPARE(program.Label("L_Page_Lang"), c.First_Page);
            QVERIFY(!program.Visible("Btn_Prev"));
            QCOMPARE(program.Visible("Btn_Next"), c.Next);
            for (int k = 1; k <= 6; ++k)
                QCOMPARE(program.Visible(qPrintable(QString("L_L%1").arg(k))), k <= c.Slots_On_First);
            // With six files or none, Next changes nothing; the seven-file case goes on to page
            // two.
            if (c.Files != 7) {
                QTest::mouseClick(program.Find<QPushButton>("Btn_Next"), Qt::LeftButton);
                QCOMPARE(program.Label("L_Page_Lang"), c.First_Page); // nowhere to go
                continue;
            }
            QTest::mouseClick(program.Find<QPushButton>("Btn_Next"), Qt::LeftButton);
            QCOMPARE(program.Label("L_Page_Lang"), QString("Page 2 / 2"));
            QVERIFY(program.Visible("Btn_Prev"));
            QVERIFY(!program.Visible("Btn_Next"));
            QCOMPARE(program.Label("L_L1"), QString("Lang6"));
            QVERIFY(!program.Visible("L_L2"));
            // I_L2 is the flag beside slot two, hidden along with its name.
            QVERIFY(!program.Visible("I_L2"));
        }
    }

    void flagPicturesAndReadOnlyFiles() {
        Program program({"Deutsch", "English", "Italiano"});
        // Without owner write permission Italiano.lng is left out of the list, which then holds
        // two files.
        fs::permissions(program.Folder.Path() / "LANGUAGE" / "Italiano.lng", fs::perms::owner_write,
                        fs::perm_options::remove);
        program.Open();
        QCOMPARE(program.Dialog->SL_Languages, QStringList({"Deutsch.lng", "English.lng"}));
        QVERIFY(!program.Visible("I_L1")); // no flag and no substitute: the name alone
        QVERIFY(program.Visible("L_L1"));

        Write_Flag(program.Folder.Path() / "LANGUAGE" / "DefaultFlag.bmp");
        // Rebuilding the list without reopening picks up the default flag written after the dialog
        // opened.
        program.Dialog->Create_Lang_List();
        QVERIFY(program.Visible("I_L1"));
        const QImage shown = program.Find<QLabel>("I_L1")->pixmap().toImage();
        QCOMPARE(shown.size(), QSize(48, 48));
        QCOMPARE(qAlpha(shown.pixel(0, 47)), 0); // the ground lets the window through
        // Besides the white ground turning transparent, the red middle keeps its colour, so only
        // the ground is cut away.
        QCOMPARE(QColor(shown.pixel(24, 24)), QColor(Qt::red));
    }

    void theConnectionTabEnablingRule() {
        Program program;
        program.Open();
        // Page 1 holds the connection options.
        program.Find<QTabWidget>("PC_Options")->setCurrentIndex(1);
        auto* internet = program.Find<QCheckBox>("CB_En_Con");
        auto* update = program.Find<QCheckBox>("CB_Update");
        auto* check = program.Find<QPushButton>("Btn_Check_Update");
        QVERIFY(!update->isEnabled());
        QVERIFY(!check->isEnabled());
        program.Click(internet);
        QVERIFY(update->isEnabled());
        QVERIFY(!check->isEnabled());
        program.Click(update);
        QVERIFY(check->isEnabled());
        // Unticking the internet box disables both controls but leaves Update ticked, so ticking
        // it again enables the Check button at once.
        program.Click(internet);
        QVERIFY(!update->isEnabled());
        QVERIFY(!check->isEnabled());
        program.Click(internet);
        QVERIFY(check->isEnabled());
    }

    void okStoresTheOptionsAndSwitchesTheVersionCheck() {
        Program program;
        // Btn_Opz opens the dialog in a modal loop and its click returns only after OK, so the
        // steps are queued to run inside that loop; with the dialog as context the queued call is
        // dropped if the dialog is gone.
        QTimer::singleShot(0, program.Dialog, [&] {
            program.Click_On_Tab(1, "CB_En_Con");
            program.Click_On_Tab(1, "CB_Update");
            program.Click_On_Tab(2, "CB_Soft_Set_Jump_Table");
            QTest::mouseClick(program.Find<QPushButton>("Btn_OK"), Qt::LeftButton);
        });
        QTest::mouseClick(program.Window->findChild<QPushButton*>("Btn_Opz"), Qt::LeftButton);
        const AppSettings& settings = program.Window->State().Settings;
        QVERIFY(settings.Enable_Internet && settings.Enable_Update && settings.Enable_Jump_Field_Tables);
        // Never clicked, so it stays off.
        QVERIFY(!settings.Double_Click_Auto_Size);
        QVERIFY(program.Window->Timer_Update()->isActive());
        // OK writes the settings file at once, before the window closes.
        const std::string file = program.Folder.Read("Ordinor.xml");
        QVERIFY2(file.find("<enable_update>1</enable_update>") != std::string::npos, file.c_str());

        // Internet stays ticked and only Update is unticked, which stops the periodic timer.
        QTimer::singleShot(0, program.Dialog, [&] {
            program.Click_On_Tab(1, "CB_Update");
            QTest::mouseClick(program.Find<QPushButton>("Btn_OK"), Qt::LeftButton);
        });
        QTest::mouseClick(program.Window->findChild<QPushButton*>("Btn_Opz"), Qt::LeftButton);
        QVERIFY(!program.Window->Timer_Update()->isActive());
    }

    void aConfirmedLanguageRetextsAtOnceButIsStoredOnlyWithOk() {
        MessageRecorder messages;
        Program program({"Deutsch", "English"});
        // Written after the window is built, yet its texts are used, so the file is read no
        // earlier than when the dialog opens.
        program.Folder.Write("LANGUAGE/Deutsch.lng",
                             "//VERSION 1.000\r\nSTR20 = Kommunikation\r\nSTR302 = Sprache\r\n");
        program.Open();
        // No: nothing changes.
        program.Dialog->LangClick(1);
        QCOMPARE(messages.Shown().size(), size_t(1));
        QCOMPARE(messages.Shown()[0].Text,
                 QString("Do you want to change the Language from English to Deutsch?"));
        QCOMPARE(program.Label("L_Sel_Lang"), QString("Selected Language : English"));

        messages.Set_Next_Answer(true);
        program.Dialog->LangClick(1);
        // STR20 retexts the main window's button and STR302 the first tab, while the stored
        // setting stays English until OK.
        QCOMPARE(program.Window->findChild<QPushButton*>("Btn_Prm_Gen")->text(), QString("Kommunikation"));
        QCOMPARE(program.Find<QTabWidget>("PC_Options")->tabText(0), QString("Sprache"));
        QCOMPARE(program.Label("L_Sel_Lang"), QString("Selected Language : Deutsch"));
        QCOMPARE(program.Window->State().Settings.Language, std::string("English"));

        // The language in use is asked about too.
        messages.Set_Next_Answer(false);
        program.Dialog->LangClick(1);
        QCOMPARE(messages.Shown().back().Text,
                 QString("Do you want to change the Language from Deutsch to Deutsch?"));

        // Cancel: the setting keeps the earlier language, and so do the windows again.
        program.Dialog->reject();
        QCOMPARE(program.Window->State().Settings.Language, std::string("English"));
        QCOMPARE(program.Window->findChild<QPushButton*>("Btn_Prm_Gen")->text(),
                 QString("Set Communication"));
        QCOMPARE(program.Find<QTabWidget>("PC_Options")->tabText(0), QString("Language"));
        program.Open();
        QCOMPARE(program.Label("L_Sel_Lang"), QString("Selected Language : English"));

        messages.Set_Next_Answer(true);
        program.Dialog->LangClick(1);
        // Only OK makes the chosen language the stored one.
        QTest::mouseClick(program.Find<QPushButton>("Btn_OK"), Qt::LeftButton);
        QCOMPARE(program.Window->State().Settings.Language, std::string("Deutsch"));
    }

    // In Polish, English chosen and confirmed, then Cancel or the close box: Polish everywhere again.
    void cancelShowsTheStoredLanguageAgain() {
        // The two ways of leaving without OK: the Cancel button and closing the window.
        const std::function<void(TFSoftOptions*)> ends[] = {
            [](TFSoftOptions* d) {
                QTest::mouseClick(d->findChild<QPushButton*>("Btn_Cancel"), Qt::LeftButton);
            },
            [](TFSoftOptions* d) { d->close(); },
        };
        for (const auto& end : ends) {
            MessageRecorder messages;
            Program program({"English", "Polski"});
            program.Folder.Write("LANGUAGE/Polski.lng", "//VERSION 1.000\r\nSTR20 = Komunikacja\r\n");
            program.Folder.Write("Ordinor.xml",
                                 "<Conf_Settings><lastlang><language>Polski</language></lastlang>"
                                 "</Conf_Settings>");
            // A new window is built after Ordinor.xml names Polish, so it starts in Polish; Dialog
            // is taken again because the old one went with the old window.
            program.Window = std::make_unique<TFOrdinoreFirmWare>(
                AppFolders::From_Folder(program.Folder.Path()), program.Links);
            program.Window->Set_Http_Client(program.Http);
            program.Dialog = program.Window->Soft_Options();
            QPushButton* step = program.Window->findChild<QPushButton*>("Btn_Prm_Gen");
            QCOMPARE(step->text(), QString("Komunikacja"));
            program.Open();
            messages.Set_Next_Answer(true);
            // Slot 1 is English here, as English comes before Polski.
            program.Dialog->LangClick(1); // English
            QCOMPARE(step->text(), QString("Set Communication"));
            end(program.Dialog);
            QVERIFY(!program.Dialog->isVisible());
            QCOMPARE(step->text(), QString("Komunikacja"));
            QCOMPARE(program.Window->State().Settings.Language, std::string("Polski"));
            program.Open();
            QCOMPARE(program.Label("L_Sel_Lang"), QString("Selected Language : Polski"));
        }
    }

    // The buttons of a question and the file choosers are Qt's own: they follow the language too.
    void qtsOwnTextsFollowTheLanguage() {
        // A new box each time, so its text shows whichever Qt translation is installed at that
        // moment.
        const auto yes_text = [] {
            QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::Yes | QMessageBox::No);
            return box.button(QMessageBox::Yes)->text();
        };
        const auto look_in_text = [] {
            QFileDialog chooser;
            // Qt's own chooser is forced, so its lookInLabel child exists to be read.
            chooser.setOption(QFileDialog::DontUseNativeDialog);
            return chooser.findChild<QLabel*>("lookInLabel")->text();
        };
        const QString english_yes = yes_text(), english_look_in = look_in_text();
        QCOMPARE(english_look_in, QString("Look in:"));

        MessageRecorder messages;
        Program program({"Deutsch", "English", "Polski"});
        // Qt's translations for German and Polish are copied into LANGUAGE/qt; English has none,
        // so Qt's built-in English is used for it.
        fs::create_directories(program.Folder.Path() / "LANGUAGE" / "qt");
        for (const char* locale : {"de", "pl"}) {
            const std::string name = std::string("qtbase_") + locale + ".qm";
            fs::copy_file(fs::path(ORDINOR_QT_TRANSLATIONS_DIR) / name,
                          program.Folder.Path() / "LANGUAGE" / "qt" / name);
        }
        program.Open();
        messages.Set_Next_Answer(true);
        program.Dialog->LangClick(1); // Deutsch
        QCOMPARE(yes_text(), QString("&Ja"));
        QCOMPARE(look_in_text(), QString("Suchen in:"));
        messages.Set_Next_Answer(true);
        program.Dialog->LangClick(3); // Polski
        QCOMPARE(yes_text(), QString("&Tak"));
        QTest::mouseClick(program.Find<QPushButton>("Btn_OK"), Qt::LeftButton);

        // Back to English: Qt's English again; and a new start in Polish begins with Qt's Polish.
        program.Open();
        messages.Set_Next_Answer(true);
        // With no file for English, Qt's own English texts return.
        program.Dialog->LangClick(2); // English
        QCOMPARE(yes_text(), english_yes);
        QCOMPARE(look_in_text(), english_look_in);
        // Undoing the choice brings back the stored Polish, and Qt's Polish with it.
        program.Dialog->reject();
        QCOMPARE(yes_text(), QString("&Tak"));
        // Destroying the window takes Qt's Polish away, while a new window loads it again from the
        // stored setting.
        program.Window->close(); // writes the settings: Polski
        program.Window.reset();
        QCOMPARE(yes_text(), english_yes);
        program.Window = std::make_unique<TFOrdinoreFirmWare>(AppFolders::From_Folder(program.Folder.Path()),
                                                              program.Links);
        QCOMPARE(yes_text(), QString("&Tak"));

        // A file that is not a translation leaves Qt's English, with nothing said.
        program.Window.reset();
        program.Folder.Write("LANGUAGE/qt/qtbase_pl.qm", "not a translation");
        program.Window = std::make_unique<TFOrdinoreFirmWare>(AppFolders::From_Folder(program.Folder.Path()),
                                                              program.Links);
        QCOMPARE(yes_text(), english_yes);
        // Three questions were asked in all, one for each confirmed choice, so the broken file
        // added no message.
        QVERIFY(messages.Shown().size() == 3);
    }

    void checkingForUpdatesShowsTheResult() {
        struct Case {
            HttpReply Reply;
            QString Shown;
            bool Link;
        };
        // Only a newer version gives a link; the same version or a refused connection both read
        // 'No Update Available', and a missing HTTP library shows the loader's own text.
        const Case cases[] = {
            {{true, 200, "VER. 1.001", ""}, "New Version Available. Click Here for more Details", true},
            {{true, 200, "VER. 1.000", ""}, "No Update Available", false},
            {{false, 0, "", "Connection refused"}, "No Update Available", false},
            {{false, 0, "", "libcurl.so.4: cannot open shared object file", true},
             "Error! The HTTP library could not be loaded, so no update check can be made: "
             "libcurl.so.4: cannot open shared object file",
             false},
        };
        for (const Case& c : cases) {
            Program program;
            program.Http.reply = c.Reply;
            program.Open();
            QVERIFY(!program.Visible("LL_Check_Update"));
            program.Dialog->Btn_Check_UpdateClick();
            auto* link = program.Find<QLabel>("LL_Check_Update");
            QVERIFY(program.Visible("LL_Check_Update"));
            QCOMPARE(link->text().contains("<a href="), c.Link);
            QVERIFY(link->text().contains(c.Shown));
            // Each case has a fresh Program, so one click makes exactly one request.
            QCOMPARE(program.Http.urls.size(), size_t(1));
            if (c.Link) {
                // Activating the link hands its URL to the recording opener, which counts one
                // opening.
                emit link->linkActivated("https://www.veltrane.com/Home/download/download.asp#QD812-V350");
                QCOMPARE(program.Links.Opened.size(), size_t(1));
            }
        }
    }

    void thePeriodicCheckShowsTheNoticeAndWaitsTwoHours() {
        Program program;
        program.Window->State().Settings.Enable_Internet = true;
        program.Window->State().Settings.Enable_Update = true;
        program.Http.reply = {true, 200, "VER. 1.001", ""};
        // The timer's slot is called directly, so no two-hour wait is needed.
        program.Window->Timer_UpdateTimer();
        // The check runs off the window thread; its answer comes back through the event loop.
        QTRY_VERIFY(!program.Window->Version_Check_Running());
        auto* notice = program.Window->findChild<QLabel*>("LL_Update");
        QVERIFY(!notice->isHidden());
        QVERIFY(notice->text().contains("New Version Available"));
        QVERIFY(notice->text().contains("download.asp#QD812-V350"));
        // 7200000 ms is two hours; after a check the timer runs again at that interval.
        QCOMPARE(program.Window->Timer_Update()->interval(), 7200000);
        QVERIFY(program.Window->Timer_Update()->isActive());

        // An older version on the next check hides the notice again.
        program.Http.reply = {true, 200, "VER. 0.000", ""};
        program.Window->Timer_UpdateTimer();
        QTRY_VERIFY(!program.Window->Version_Check_Running());
        QVERIFY(notice->isHidden());
    }
};

ORDINOR_GUI_TEST_MAIN(TestSoftOptions)
#include "TestSoftOptions.moc"
