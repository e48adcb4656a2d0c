/*
 * Exercises the configurator's main window and its start-up offscreen. Each test gets an empty
 * program folder, writes whatever settings, language, lock or project files the case needs, and
 * only then builds TFOrdinoreFirmWare through Program::Start or runs Run_Configurator on the one
 * QApplication. Results are read from named child widgets, from the messages MessageRecorder
 * catches, from the links RecordingLinkOpener records and from the files left in the folder.
 * WaitingHttp takes the place of the version service, so that a check can be held open until the
 * test releases it.
 */
#include "core/image/ConfigImage.h"
#include "core/lang/LanguageFile.h"
#include "core/options/HttpClient.h"
#include "core/project/ProjectStore.h"
#include "gui/GuiTestMain.h"
#include "gui/GuiTestSupport.h"
#include "gui/app/Configurator.h"
#include "gui/app/InstanceLock.h"
#include "gui/app/UAbout.h"
#include "gui/app/UOrdinoreFirmWare.h"
#include "gui/common/BusyState.h"
#include "gui/common/Messages.h"
#include "gui/update/UBoot.h"
#include "platform/ProgramFile.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QtTest>
#include <atomic>
#include <fstream>
#include <functional>
#include <condition_variable>
#include <mutex>
#ifndef _WIN32
#include <sys/stat.h>
#endif

using namespace ordinor;
namespace fs = std::filesystem;

namespace {

// A version service that answers only when released, and tells on which thread it was asked.
class WaitingHttp final : public HttpClient {
public:
    // Records the calling thread and calls keep_alive once. It then blocks until Release or 3 s,
    // whichever comes first, and returns the same successful reply either way.
    HttpReply Get(const HttpRequest&, const std::function<void()>& keep_alive) override {
        // Written on whichever thread runs the check and read on the test thread, hence the
        // atomic.
        asked_on = QThread::currentThread();
        keep_alive();
        std::unique_lock lock(mutex_);
        // Bounded, so that a check run on the window thread fails the test instead of hanging it.
        released_.wait_for(lock, std::chrono::seconds(3), [this] { return released; });
        // The test below expects this reply to bring up the new-version notice.
        return {true, 200, "VER. 1.001", ""};
    }
    void Release() {
        {
            // Set under the mutex, so the wait's predicate, which reads it under the same lock,
            // cannot miss it.
            std::lock_guard lock(mutex_);
            released = true;
        }
        released_.notify_all();
    }
    std::atomic<QThread*> asked_on{nullptr};
    // Read only under mutex_, by the wait's predicate.
    bool released = false;

private:
    std::mutex mutex_;
    std::condition_variable released_;
};

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

    struct Program {
        // Declared first and so destroyed last: the window is gone before its folder is removed.
        test::TempFolder Folder;
        test::RecordingLinkOpener Links;
        std::unique_ptr<TFOrdinoreFirmWare> Window;

        // Kept out of the constructor so that a test can write settings, language or project files
        // into Folder before the window reads them.
        void Start() {
            Window = std::make_unique<TFOrdinoreFirmWare>(AppFolders::From_Folder(Folder.Path()), Links);
        }
        // findChild gives null for an unknown name; these helpers expect the name to exist.
        QString Label(const char* name) const { return Window->findChild<QLabel*>(name)->text(); }
        QPushButton* Button(const char* name) const { return Window->findChild<QPushButton*>(name); }
    };

private slots:
    // At the first paint only the first window's libraries are in the process: the version check's HTTP
    // library waits for its first request. The dialogs follow right after that paint, once each and in
    // start-up order.
    void theFirstPaintNeedsNoHttpLibraryAndTheDialogsFollow() {
        Program program;
        program.Start();
        // No dialog exists before the window is shown.
        QVERIFY(program.Window->findChildren<QDialog*>().isEmpty());
        program.Window->show();
        QVERIFY(QTest::qWaitForWindowExposed(program.Window.get()));
#ifndef _WIN32
        // On Windows Qt is inside the program file and the HTTP library is the system's WinHTTP: there
        // is no library to look for.
        QFile maps("/proc/self/maps");
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        QVERIFY2(!mapped.contains("libcurl"), "libcurl is loaded at start-up");
        // This positive check proves that the map lists libraries at all, so the libcurl check
        // cannot pass on an empty read.
        QVERIFY(mapped.contains("libQt6Widgets"));
#endif

        // The dialogs arrive after the paint, so QTRY keeps the events flowing until all seven
        // exist as direct children.
        QTRY_COMPARE(program.Window->findChildren<QDialog*>(Qt::FindDirectChildrenOnly).size(), 7);
        QStringList order;
        // findChildren lists children in the order they were added, which makes this the creation
        // order.
        for (const QDialog* dialog : program.Window->findChildren<QDialog*>(Qt::FindDirectChildrenOnly))
            order << dialog->metaObject()->className();
        QCOMPARE(order, QStringList({"ordinor::TFNew_Project", "ordinor::TFOpenConf", "ordinor::TFAbout",
                                     "ordinor::TFSoftOptions", "ordinor::TFDMXDefVal", "ordinor::TFBoot",
                                     "ordinor::TFParGen2"}));
        QCOMPARE(program.Window->About(), program.Window->findChild<TFAbout*>());
    }

    void freshStartShowsNoConfigurationAndRefusesTheEditors() {
        // Declared before the window exists, so that every message box is recorded instead of
        // shown.
        MessageRecorder messages;
        Program program;
        program.Start();
        QCOMPARE(program.Label("L_Name_Conf"), QString("None Configuration Opened "));
        QCOMPARE(program.Label("L_Name_Conf_L2"), QString("Use Step1 to open or create new configuration"));
        QCOMPARE(program.Label("L_SW_Code"), QString("QT812-V350"));
        QCOMPARE(program.Window->windowTitle(),
                 QString("Veltrane - Configurator QT812-V350 - DMX / Modbus TCP Slave "));
        QCOMPARE(program.Window->size(), QSize(694, 396));
        // With no settings file the internet options are off, so no version check is scheduled.
        QVERIFY(!program.Window->Timer_Update()->isActive());

        // Each step refuses without a valid project: one error message each, and nothing else
        // done.
        for (const char* step : {"Btn_Prm_Gen", "Btn_DMX_Default", "Btn_CreateBin"}) {
            messages.Clear();
            QTest::mouseClick(program.Button(step), Qt::LeftButton);
            QCOMPARE(messages.Shown().size(), size_t(1));
            QCOMPARE(messages.Shown()[0].Kind, MessageKind::Error);
            QCOMPARE(messages.Shown()[0].Text, QString("Error! Project not Valid"));
        }
        // No bin folder, so the image step wrote nothing.
        QVERIFY(!std::filesystem::exists(program.Folder.Path() / "PROJECTS" / "bin"));
    }

    void closingWritesTheCompleteSettingsFile() {
        Program program;
        program.Start();
        program.Window->show();
        QTest::mouseClick(program.Button("Btn_Close"), Qt::LeftButton);
        QVERIFY(!program.Window->isVisible());
        // Every field is written, the defaults included, in this exact order and without
        // whitespace.
        QCOMPARE(
            QString::fromStdString(program.Folder.Read("Ordinor.xml")),
            QString("<Conf_Settings><lastproj><projectname></projectname></lastproj>"
                    "<lastipadd><ipaddress>192.168.2.205</ipaddress></lastipadd>"
                    "<lastlang><language>English</language></lastlang>"
                    "<lastinternet><enable_internet>0</enable_internet><enable_update>0</enable_update>"
                    "<enable_jump_field_tables>0</enable_jump_field_tables>"
                    "<Double_Click_Auto_Size>0</Double_Click_Auto_Size></lastinternet></Conf_Settings>"));
    }

    void aSettingsFileThatCannotBeWrittenIsReportedOnClose() {
        MessageRecorder messages;
        Program program;
        // A folder standing where the settings file goes makes the write fail.
        std::filesystem::create_directories(program.Folder.Path() / "Ordinor.xml");
        program.Start();
        program.Window->close();
        QCOMPARE(messages.Shown().size(), size_t(1));
        QVERIFY(messages.Shown()[0].Text.startsWith("Error! The settings could not be saved: "));
        QVERIFY(messages.Shown()[0].Text.contains("Ordinor.xml"));
    }

    void restoredProjectAndVersionCheckAreShown() {
        Program program;
        // The project folder must exist for the name in the settings to be restored.
        std::filesystem::create_directories(program.Folder.Path() / "PROJECTS" / "Hall A");
        program.Folder.Write("Ordinor.xml",
                             "<Conf_Settings><lastproj><projectname>Hall A</projectname></lastproj>"
                             "<lastinternet><enable_internet>1</enable_internet>"
                             "<enable_update>1</enable_update></lastinternet></Conf_Settings>");
        program.Start();
        QCOMPARE(program.Label("L_Name_Conf"), QString("Opened Configuration of the Converter : "));
        QCOMPARE(program.Label("L_Name_Conf_L2"), QString("Hall A"));
        QVERIFY(program.Window->Timer_Update()->isActive());
        // 60000 ms, one minute, until the first check.
        QCOMPARE(program.Window->Timer_Update()->interval(), 60000);
    }

    void projectNameIsPlainTextShortenedToItsFrame_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("shortened");
        // No "/" in it: a folder name cannot hold one.
        QTest::newRow("markup") << QString("<b>Hall <i>B &amp; C") << false;
        QTest::newRow("long") << QString(
                                     "Main hall of the exhibition centre, north wing, upper gallery lights")
                              << true;
    }

    // The name shows as written, never as markup; a long one ends in an ellipsis within the frame and
    // shows whole as the tooltip.
    void projectNameIsPlainTextShortenedToItsFrame() {
        QFETCH(QString, name);
        QFETCH(bool, shortened);
#ifdef _WIN32
        if (name.contains('<'))
            QSKIP("Windows keeps no \"<\" or \">\" in a folder name, so no project name is markup there");
#endif
        Program program;
        const std::string folder_name = name.toStdString();
        std::filesystem::create_directories(program.Folder.Path() / "PROJECTS" / folder_name);
        // Escaped so that the XML holds the name as text: the "&amp;" in the name becomes
        // "&amp;amp;" in the file and reads back as "&amp;".
        program.Folder.Write("Ordinor.xml", "<Conf_Settings><lastproj><projectname>" +
                                                name.toHtmlEscaped().toStdString() +
                                                "</projectname></lastproj></Conf_Settings>");
        program.Start();
        // Equal to the folder's name, which shows that the settings gave back the literal text.
        QCOMPARE(program.Window->State().Project.Project_Name, folder_name);
        auto* label = program.Window->findChild<QLabel*>("L_Name_Conf_L2");
        // Plain text, so a name with "<b>" in it shows as written.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(label->toolTip(), name);
        // The shown text fits the frame, shortened or not.
        QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width());
        if (shortened) {
            QVERIFY(label->text().endsWith(QChar(0x2026)));
            // chopped(1) drops the ellipsis, U+2026; what remains must be the start of the name.
            QVERIFY(name.startsWith(label->text().chopped(1)));
        } else {
            QCOMPARE(label->text(), name);
        }
    }

    // Nobody asked for the timed check: it must leave the keyboard to the user while it waits.
    void theTimedVersionCheckRunsOffTheWindowThreadWithoutTheBusyState() {
        // Declared before Program, so it is destroyed after the window that was given it.
        WaitingHttp http;
        Program program;
        program.Folder.Write("Ordinor.xml",
                             "<Conf_Settings><lastinternet><enable_internet>1</enable_internet>"
                             "<enable_update>1</enable_update></lastinternet></Conf_Settings>");
        program.Start();
        program.Window->Set_Http_Client(http);
        program.Window->show();
        QLineEdit editor;
        editor.show();

        // Calls the timer's slot directly instead of waiting for the timer.
        program.Window->Timer_UpdateTimer();
        QVERIFY(!BusyState::Is_Active());
        // Keystrokes reach the editor while Get is held. Had Get run on this thread, the call
        // above would not have returned for up to 3 s, and the check below would find the version
        // check already over.
        QTest::keyClicks(&editor, "typed");
        QCOMPARE(editor.text(), QString("typed"));
        QVERIFY(program.Window->Version_Check_Running());
        // The timer is stopped while a check runs.
        QVERIFY(!program.Window->Timer_Update()->isActive());

        http.Release();
        QTRY_VERIFY(!program.Window->Version_Check_Running());
        QVERIFY(http.asked_on != nullptr);
        // A non-null value shows that Get ran, and a value other than the test thread shows that
        // it ran elsewhere.
        QVERIFY(http.asked_on != QThread::currentThread());
        auto* notice = program.Window->findChild<QLabel*>("LL_Update");
        QVERIFY(!notice->isHidden());
        QVERIFY(notice->text().contains("New Version Available"));
        QVERIFY(program.Window->Timer_Update()->isActive());
        // After a check the timer is rearmed at 7200000 ms, two hours.
        QCOMPARE(program.Window->Timer_Update()->interval(), 7200000);
    }

    void aSecondStartOnTheSameFolderSaysSoAndTouchesNothing() {
        MessageRecorder messages;
        test::TempFolder folder;
        const AppFolders folders = AppFolders::From_Folder(folder.Path());
        // The first instance holds the folder's lock.
        auto first = std::make_unique<InstanceLock>(folders.App_Folder);
        QVERIFY(first->Acquired());
        // The settings choose Deutsch, and this file gives STR29 in it, so the refusal must come
        // in the chosen language.
        folder.Write("LANGUAGE/Deutsch.lng", "STR29 = \xC2\xB6L\xC3\xA4uft schon: \xC2\xB6\r\n");
        folder.Write("Ordinor.xml",
                     "<Conf_Settings><lastlang><language>Deutsch</language></lastlang></Conf_Settings>");
        // Recorded so that it can be shown later that the settings file was left untouched.
        const auto before = fs::last_write_time(folder.Path() / "Ordinor.xml");

        auto& application = static_cast<QApplication&>(*QCoreApplication::instance());
        // Returns the already-running code instead of starting.
        QCOMPARE(Run_Configurator(application, folders, {}), Already_Running_Exit_Code);
        QCOMPARE(messages.Shown().size(), size_t(1));
        // STR29's text followed by the lock file's path.
        QCOMPARE(messages.Shown()[0].Text,
                 QString::fromUtf8("Läuft schon: ") + QString::fromStdString((folder.Path() / "Ordinor.lock").string()));
        // Nothing made: no folders and no moved-aside copy of the settings.
        for (const char* made : {"MASTER", "PROJECTS", "Ordinor.xml.bad"})
            QVERIFY2(!fs::exists(folder.Path() / made), made);
        QCOMPARE(fs::last_write_time(folder.Path() / "Ordinor.xml"), before);

        // Once the first has ended, the folder is free again.
        QVERIFY(!InstanceLock(folders.App_Folder).Acquired());
        first.reset();
        QVERIFY(InstanceLock(folders.App_Folder).Acquired());
    }

    // A system that cannot name the program file leaves the program without its folder: it says why and
    // ends, and makes nothing in the folder it was started from.
    void aProgramFileTheSystemCannotNameStopsTheStart() {
        MessageRecorder messages;
        test::TempFolder folder;
        // The current folder is saved, and the test moves into an empty one so that anything made
        // relative to it shows there.
        const fs::path started_in = fs::current_path();
        fs::current_path(folder.Path());
        auto& application = static_cast<QApplication&>(*QCoreApplication::instance());
        // A ProgramFile with an empty path and the system's error text.
        const int code =
            Run_Configurator(application, ProgramFile{{}, "/proc/self/exe: No such file or directory"}, {});
        // Restored before any check, because a failing QCOMPARE returns at once and would leave
        // the rest of the run in the temporary folder.
        fs::current_path(started_in);
        QCOMPARE(code, Program_Folder_Unknown_Exit_Code);
        QCOMPARE(messages.Shown().size(), size_t(1));
        QVERIFY2(messages.Shown()[0].Text.endsWith("does not start: /proc/self/exe: No such file or directory"),
                 qPrintable(messages.Shown()[0].Text));
        // The folder the start ran in is still empty.
        QVERIFY(fs::is_empty(folder.Path()));
    }

    // What a crash elsewhere or a stray file leaves in the lock's place never keeps the program from
    // starting, and never hangs it: a lock file of another computer, a folder, a link, a FIFO, random
    // bytes, a huge sparse file. What is not a file is kept aside, and the user is told where.
    void whateverStandsInTheLocksPlaceTheProgramStarts() {
        // A name, how the obstacle is made, and whether the program must move it aside.
        struct Case {
            const char* name;
            std::function<void(const test::TempFolder&, const fs::path&)> make;
            bool moved_aside;
        };
        const Case cases[] = {
            {"a lock of another computer",
             [](const test::TempFolder& f, const fs::path&) { f.Write("Ordinor.lock", "4242\nordinor\nother-pc\n"); },
             false},
            {"random bytes",
             [](const test::TempFolder& f, const fs::path&) {
                 // 4096 bytes from a fixed formula, the same on every run.
                 std::string bytes(4096, '\0');
                 for (std::size_t i = 0; i < bytes.size(); ++i)
                     bytes[i] = static_cast<char>(i * 7919 % 251);
                 f.Write("Ordinor.lock", bytes);
             },
             false},
            {"a sparse file of 3 GiB",
             [](const test::TempFolder&, const fs::path& lock) {
                 // Created empty, then extended to 3 << 30 = 3221225472 bytes without writing
                 // them.
                 std::ofstream(lock, std::ios::binary).close();
                 fs::resize_file(lock, std::uintmax_t(3) << 30);
             },
             false},
            {"a folder", [](const test::TempFolder& f, const fs::path&) { f.Write("Ordinor.lock/x", "x"); }, true},
#ifndef _WIN32
            {"a link", [](const test::TempFolder& f, const fs::path& lock) { fs::create_symlink(f.Path() / "gone", lock); },
             true},
            {"a FIFO",
             [](const test::TempFolder&, const fs::path& lock) { QVERIFY(::mkfifo(lock.c_str(), 0644) == 0); },
             true},
#endif
        };
        for (const Case& each : cases) {
            MessageRecorder messages;
            test::TempFolder folder;
            const AppFolders folders = AppFolders::From_Folder(folder.Path());
            const fs::path lock = folder.Path() / "Ordinor.lock";
            // The obstacle is in place before the start runs.
            each.make(folder, lock);
            auto& application = static_cast<QApplication&>(*QCoreApplication::instance());
            int code = -1;
            // Runs once Run_Configurator enters the event loop, and closes every visible top-level
            // window so that the run returns instead of waiting for a user.
            QTimer::singleShot(0, &application, [] {
                for (QWidget* window : QApplication::topLevelWidgets())
                    if (window->isVisible())
                        window->close();
            });
            code = Run_Configurator(application, folders, {});
            QVERIFY2(code != Already_Running_Exit_Code, each.name);
            // symlink_status, so a link to a file does not count: a real regular file must end up
            // in the lock's place.
            QVERIFY2(fs::is_regular_file(fs::symlink_status(lock)), each.name);
            if (each.moved_aside) {
                // The cases moved aside give one warning, ending with the path of
                // Ordinor.lock.bad.
                QVERIFY2(messages.Shown().size() == 1, each.name);
                QCOMPARE(messages.Shown()[0].Kind, MessageKind::Warning);
                QVERIFY2(messages.Shown()[0].Text.endsWith(QString::fromStdString((folder.Path() / "Ordinor.lock.bad").string())),
                         qPrintable(messages.Shown()[0].Text));
            } else {
                // Files that merely hold unexpected content are reused without a message.
                QVERIFY2(messages.Shown().empty(), each.name);
            }
        }
    }

    void aProjectFolderReplacedByALinkIsRefused() {
        MessageRecorder messages;
        Program program;
        program.Start();
        SharedState& state = program.Window->State();
        QCOMPARE(Create_Project(state.Folders, "Hall"), NewProjectResult::Created);
        state.Project.Activate(state.Folders, "Hall");
        const fs::path elsewhere = program.Folder.Path() / "elsewhere";
        fs::create_directories(elsewhere);
        // The project folder is removed so that a directory link can take its place.
        fs::remove_all(state.Folders.Projects_Folder / "Hall");
        // A non-empty reason means that no link was made, and the test is skipped.
        if (const std::string refused =
                test::Directory_Link_Refused(elsewhere, state.Folders.Projects_Folder / "Hall");
            !refused.empty())
            QSKIP(qPrintable("This system makes no symbolic link: " + QString::fromStdString(refused)));
        for (const char* step : {"Btn_Prm_Gen", "Btn_DMX_Default", "Btn_CreateBin"}) {
            messages.Clear();
            QTest::mouseClick(program.Button(step), Qt::LeftButton);
            QCOMPARE(messages.Shown().size(), size_t(1));
            QCOMPARE(messages.Shown()[0].Text, QString("Error! Project not Valid"));
        }
        // Nothing was written through the link.
        QVERIFY(fs::is_empty(elsewhere));
    }

    void aLanguageChangeRetextsStepsButNotTheConfigurationLabels() {
        Program program;
        program.Start();
        // Written after Start, which has already loaded its strings, so the change below is what
        // picks it up.
        program.Folder.Write("LANGUAGE/Deutsch.lng",
                             "STR1 = Schritt 1\nSTR9 = Keine Konfiguration\n"
                             "STR15 = Neue Konfiguration\nSTR22 = Neue Konfiguration anlegen\n"
                             "STR13 = Optionen\n");
        SharedState& state = program.Window->State();
        state.Settings.Language = "Deutsch";
        // The strings are loaded into State before Change_Language retexts the window.
        Load_Language(state.Strings, state.Settings.Language, state.Folders.Language_Folder);
        program.Window->Change_Language();
        QCOMPARE(program.Label("L_Step_1"), QString("Schritt 1"));
        // Labels with no entry in the file keep their text.
        QCOMPARE(program.Label("L_Step_2"), QString("Step 2"));
        QCOMPARE(program.Button("Btn_New")->text(), QString("Neue Konfiguration"));
        QCOMPARE(program.Button("Btn_New")->toolTip(), QString("Neue Konfiguration anlegen"));
        QCOMPARE(program.Button("Btn_Opz")->toolTip(), QString("Optionen"));
        // The configuration labels keep their English text after the change.
        QCOMPARE(program.Label("L_Name_Conf"), QString("None Configuration Opened "));
    }

    void aboutShowsTheLanguageVersion() {
        for (bool with_file : {false, true}) {
            Program program;
            if (with_file)
                program.Folder.Write("LANGUAGE/English.lng", "//Version 2.5\nSTR0 = Begin\n");
            program.Start();
            TFAbout* about = program.Window->About();
            // Queued on About: it runs once events flow during the click, and it accepts the
            // dialog so that the click can return.
            QTimer::singleShot(0, about, [about] { about->accept(); });
            QTest::mouseClick(program.Button("Btn_Info"), Qt::LeftButton);
            QCOMPARE(about->findChild<QLabel*>("Label7")->text(),
                     with_file ? QString("2.5") : QString("NO VER."));
            QCOMPARE(about->findChild<QLabel*>("Label9")->text(), QString("QT812-V350"));
            QCOMPARE(about->size(), QSize(435, 162));
        }
    }

    void theMakersLinksOpenTheHomePage() {
        Program program;
        program.Start();
        // The window's link label and About's image are clicked in turn.
        QTest::mouseClick(program.Window->findChild<QLabel*>("L_Veltrane"), Qt::LeftButton);
        QTest::mouseClick(program.Window->About()->findChild<QLabel*>("Image2"), Qt::LeftButton);
        // Recorded instead of opened: two links, one for each click.
        QCOMPARE(program.Links.Opened.size(), size_t(2));
        for (const std::string& url : program.Links.Opened)
            QVERIFY(QString::fromStdString(url).endsWith("/HOME/default.asp?frompg=QT812-V350"));
    }

    void updateDeviceWritesTheImageOrNothing() {
        MessageRecorder messages;
        Program program;
        program.Start();
        SharedState& state = program.Window->State();
        Create_Project(state.Folders, "Hall");
        state.Project.Activate(state.Folders, "Hall");
        const std::filesystem::path bank = Bank_File(state.Project.Project_Folder);

        bool update_opened = false;
        // Runs during the click that opens Boot: it notes whether Boot was visible, then rejects
        // it so that the click returns.
        QTimer::singleShot(0, program.Window->Boot(), [&] {
            update_opened = program.Window->Boot()->isVisible();
            program.Window->Boot()->reject();
        });
        QTest::mouseClick(program.Button("Btn_CreateBin"), Qt::LeftButton);
        QVERIFY(messages.Shown().empty());
        QVERIFY(update_opened);
        // The image is written in full: 2560 bytes.
        QCOMPARE(std::filesystem::file_size(bank), std::uintmax_t(2560));

        // A damaged project file stops it with the file's place; the image is left as it was.
        std::filesystem::remove(bank);
        program.Folder.Write("PROJECTS/Hall/ParGen.xml", "<Par_Gen>\n<DMX_DMX>1</DMX_DMX");
        QTest::mouseClick(program.Button("Btn_CreateBin"), Qt::LeftButton);
        QCOMPARE(messages.Shown().size(), size_t(1));
        QVERIFY2(messages.Shown()[0].Text.contains("ParGen.xml, line 2"),
                 qPrintable(messages.Shown()[0].Text));
        // No image is written.
        QVERIFY(!std::filesystem::exists(bank));

        // A save that fails is reported, not passed over.
        messages.Clear();
        // With ParGen.xml and the bin folder gone, the save has no folder to write to. bin is
        // empty by now, since bank.bin was removed above and the failed run wrote none, so remove
        // succeeds.
        std::filesystem::remove(state.Project.ParGen_File);
        std::filesystem::remove(state.Project.Project_Folder / "bin");
        QTest::mouseClick(program.Button("Btn_CreateBin"), Qt::LeftButton);
        QCOMPARE(messages.Shown().size(), size_t(1));
        // The message names the file that could not be saved.
        QVERIFY2(messages.Shown()[0].Text.contains("bank.bin"), qPrintable(messages.Shown()[0].Text));
    }

    void aProgramFolderThatCannotBeWrittenIsReportedAtStart() {
        MessageRecorder messages;
        test::RecordingLinkOpener links;
        {
            // /proc as the program folder, which the program cannot write.
            TFOrdinoreFirmWare window(AppFolders::From_Folder("/proc"), links);
            QVERIFY(!messages.Shown().empty());
            QCOMPARE(messages.Shown()[0].Kind, MessageKind::Warning);
            QVERIFY(messages.Shown()[0].Text.startsWith("Warning! The program folder cannot be written"));
            // The folder is named with the system's separators.
            QVERIFY2(messages.Shown()[0].Text.endsWith(QDir::toNativeSeparators("/proc")),
                     qPrintable(messages.Shown()[0].Text));
        }
        messages.Clear();
        // An ordinary writable folder gives no warning.
        Program program;
        program.Start();
        QVERIFY(messages.Shown().empty());
    }
};

ORDINOR_GUI_TEST_MAIN(TestMainWindow)
#include "TestMainWindow.moc"
