/*
 * Tests of the device update dialog, run against a fake clock, a fake echo client and a fake
 * program runner instead of the network and a real utility. Each test builds a Program: a
 * temporary folder with the utility and a firmware image in it, a main window on that folder with
 * the project "Hall" active, and the fakes handed to the dialog through Set_Services. Time moves
 * only when the fake echo or Sleep_Ms moves it, so a check that would take five seconds finishes
 * at once. FakeEcho and FakeRunner record what they were asked, and their hooks run in the middle
 * of a wait, so a test can inspect the dialog while it is busy.
 */
#include "core/lang/LanguageFile.h"
#include "core/project/ProjectStore.h"
#include "core/update/EchoCheck.h"
#include "core/update/ProgramRunner.h"
#include "core/update/UpdateParameters.h"
#include "core/update/UtilityLaunch.h"
#include "gui/GuiTestMain.h"
#include "gui/GuiTestSupport.h"
#include "gui/app/UOrdinoreFirmWare.h"
#include "gui/common/Messages.h"
#include "gui/update/UBoot.h"
#include "support/TempFolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <fstream>
#include <optional>

using namespace ordinor;
namespace fs = std::filesystem;

namespace {

// Only the fake echo and Sleep_Ms move this time; nothing waits in real time.
class FakeClock final : public Clock {
public:
    std::int64_t Tick_Ms() override { return now; }
    void Sleep_Ms(int milliseconds) override { now += milliseconds; }
    std::int64_t now = 0;
};

// Answers with `reply` data bytes, or raises `error` from request number `fails_from` on.
class FakeEcho final : public EchoClient {
public:
    // The clock is held by reference, so it must exist before the echo and outlive it; Program
    // declares Clock before Echo for this reason.
    explicit FakeEcho(FakeClock& clock) : clock_(clock) {}
    std::size_t Echo(const std::string& host, std::string_view, int timeout_ms,
                     const std::function<void()>& keep_alive) override {
        // The host is recorded before any failure, so the request that throws is counted too: with
        // fails_from = 3, requests 1 and 2 go through, request 3 throws, and hosts.size() is 3.
        hosts.push_back(host);
        if (error && hosts.size() >= fails_from)
            throw *error;
        // An answer costs 1 ms, while a silent request costs its whole time-out on the fake clock;
        // that is how a silent device makes the dialog's elapsed-seconds line climb.
        clock_.now += reply > 0 ? 1 : timeout_ms;
        // keep_alive runs first, so the dialog's own updates during the wait happen before the
        // test's hook looks at it.
        keep_alive();
        if (while_waiting)
            while_waiting();
        return reply;
    }
    // With a nonzero reply the device counts as answering; a reply of 0 stands for a silent
    // device.
    std::size_t reply = 20;
    std::optional<EchoError> error;
    // The number of the first request that throws, counted from 1; the default makes the very
    // first request fail when an error is set.
    std::size_t fails_from = 1;
    std::vector<std::string> hosts;
    // Runs after each request, so the test can read the dialog's status line while the check is in
    // progress.
    std::function<void()> while_waiting;

private:
    FakeClock& clock_;
};

// Records each start with the parameter file as it was then; `while_running` runs during the wait.
class FakeRunner final : public ProgramRunner {
public:
    ProgramEnd Start_Program(const fs::path& program, const std::string& parameters, int tipo,
                             const std::function<void()>& keep_alive, std::string& reason,
                             int wait_ms) override {
        started.push_back(program);
        this->parameters = parameters;
        this->tipo = tipo;
        this->wait_ms = wait_ms;
        // Through Wine, the program is Wine and the utility's folder comes with its argument.
        const fs::path folder =
            parameters.empty() ? program.parent_path() : fs::path(parameters).parent_path();
        // The parameter file is read at the moment of the start, so the test sees what the utility
        // would have found when it was launched.
        std::ifstream in(folder / "Ethernet_Update.xml", std::ios::binary);
        parameter_file = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        keep_alive();
        if (while_running)
            while_running();
        // The reason is filled in on every start, but it only shows in a message when end is
        // Not_Started, as the test of a utility that cannot start expects.
        reason = "No such file or directory";
        return end;
    }
    // Empty means no Wine was found; tests set "/usr/bin/wine" to make the Windows utility
    // startable.
    std::optional<fs::path> Windows_Program_Host() const override { return host; }
    std::vector<fs::path> started;
    std::optional<fs::path> host;
    std::string parameters, parameter_file;
    // The -1 and 0 defaults let a test tell that Start_Program actually set these values; a
    // successful update expects tipo 0.
    int tipo = -1, wait_ms = 0;
    ProgramEnd end = ProgramEnd::Ended;
    std::function<void()> while_running;
};

} // namespace

class TestBoot : public QObject {
    Q_OBJECT

    struct Program {
        // Folder is declared first, so it is built before the window that uses it and destroyed
        // after it.
        test::TempFolder Folder;
        test::RecordingLinkOpener Links;
        std::unique_ptr<TFOrdinoreFirmWare> Window;
        FakeClock Clock;
        // Built after Clock, which it refers to.
        FakeEcho Echo{Clock};
        FakeRunner Runner;
        TFBoot* Dialog = nullptr;

        // The window is created before the project, and the dialog gets its fakes before any test
        // can open it.
        Program() {
            Window = std::make_unique<TFOrdinoreFirmWare>(AppFolders::From_Folder(Folder.Path()), Links);
            Dialog = Window->Boot();
            Dialog->Set_Services(Echo, Runner, Clock);
            Create_Project(Window->State().Folders, "Hall");
            Window->State().Project.Activate(Window->State().Folders, "Hall");
            // The maker's files, which a real program folder has beside the program.
            Folder.Write(Utility().filename(), "utility");
            // The firmware image goes in the MASTER subfolder; Firmware() looks for it there.
            Folder.Write(fs::path("MASTER") / Firmware().filename(), "image");
        }
        SharedState& State() const { return Window->State(); }
        // Both paths come from the program's own path functions, so the tests never hard-code file
        // names.
        fs::path Utility() const { return Update_Utility_File(Folder.Path()); }
        fs::path Firmware() const { return Firmware_Image_File(Folder.Path() / "MASTER"); }
        QLabel* Label(const char* name) const { return Dialog->findChild<QLabel*>(name); }
        QLineEdit* Box(int i) const { return Dialog->findChild<QLineEdit*>(QString("E_IP%1").arg(i)); }
        QStringList Boxes() const { return {Box(1)->text(), Box(2)->text(), Box(3)->text(), Box(4)->text()}; }
        // Expects four texts, for boxes 1 to 4 in order.
        void Set_Boxes(const QStringList& texts) const {
            for (int i = 0; i < 4; ++i)
                Box(i + 1)->setText(texts[i]);
        }
        QComboBox* Options() const { return Dialog->findChild<QComboBox*>("CB_Update_Options"); }
        QCheckBox* Read_Back() const { return Dialog->findChild<QCheckBox*>("CB_Update_Option_Read_Back"); }
        QPushButton* Update() const { return Dialog->findChild<QPushButton*>("Btn_Update"); }
        // The dialog is activated and the test waits until it is the active window, because
        // several tests check focusWidget or type keys into it.
        void Open() const {
            Dialog->show();
            Dialog->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(Dialog));
        }
        fs::path Parameter_File() const { return Folder.Path() / "Ethernet_Update.xml"; }
    };

private slots:
    // A remembered address with four parts, each between 0 and 255, fills the boxes. A three-part,
    // an out-of-range (300) or an empty address leaves the boxes as they were set before opening.
    // Each case also checks the fixed size and that focus starts in box 1.
    void theBoxesShowTheRememberedAddressWhenItIsValid() {
        struct Case {
            std::string Remembered;
            QStringList Expected;
        };
        const Case cases[] = {
            {"192.168.2.205", {"192", "168", "2", "205"}},
            {"10.0.0", {"1", "2", "3", "4"}},
            {"10.0.0.300", {"1", "2", "3", "4"}},
            {"", {"1", "2", "3", "4"}},
        };
        for (const Case& c : cases) {
            Program program;
            program.Set_Boxes({"1", "2", "3", "4"});
            program.State().Settings.IP_Address = c.Remembered;
            program.Open();
            QCOMPARE(program.Boxes(), c.Expected);
            QCOMPARE(program.Dialog->size(), QSize(449, 230));
            QCOMPARE(QApplication::focusWidget(), program.Box(1));
        }
    }

    void aDotMovesToTheNextBoxAndIsNeverInserted() {
        Program program;
        program.Open();
        program.Set_Boxes({"", "", "", ""});
        program.Box(1)->setFocus();
        // Each dot moves to the next box. The final dot, typed in box 4, has no box to move to, so
        // focus stays in box 4 and the dot is dropped.
        for (char key : std::string("192.168.1.10."))
            QTest::keyClick(QApplication::focusWidget(), key);
        QCOMPARE(program.Boxes(), QStringList({"192", "168", "1", "10"}));
        QCOMPARE(QApplication::focusWidget(), program.Box(4));
    }

    void anAnsweringDeviceIsUpdated() {
        MessageRecorder messages;
        Program program;
        program.Open();
        // " 010" is passed on exactly as typed, blank and leading zero included, to the echo host,
        // the remembered setting and the parameter file.
        program.Set_Boxes({"192", "168", " 010", "7"});
        program.Options()->setCurrentIndex(Configuration_Only);
        program.Read_Back()->setChecked(false);
        // The default reply of 20 makes both echo requests answer, so the check passes and the
        // utility starts directly, with no Wine and therefore no parameters.
        QTest::mouseClick(program.Update(), Qt::LeftButton);

        QVERIFY(messages.Shown().empty());
        QCOMPARE(program.Echo.hosts.size(), size_t(2)); // two answers end the check
        QCOMPARE(program.Echo.hosts[0], std::string("192.168. 010.7"));
        QCOMPARE(program.State().Settings.IP_Address, std::string("192.168. 010.7"));
        QCOMPARE(program.Runner.started.size(), size_t(1));
        QCOMPARE(program.Runner.started[0], Update_Utility_File(program.Folder.Path()));
        QCOMPARE(program.Runner.parameters, std::string());
        QCOMPARE(program.Runner.tipo, 0);
        QCOMPARE(program.Runner.wait_ms, Program_Wait_Ms);
        UpdateParameters expected;
        expected.Address_Boxes = {"192", "168", " 010", "7"};
        expected.Option = Configuration_Only;
        expected.Read_Back = false;
        expected.Master_Folder = program.State().Folders.Master_Folder;
        expected.Project_Folder = program.State().Project.Project_Folder;
        QCOMPARE(program.Runner.parameter_file, Ethernet_Update_Xml(expected));
        QVERIFY(program.Dialog->isVisible());

        // The choice is remembered for the next showing, while the list is refilled in between.
        program.Dialog->reject();
        program.Open();
        QCOMPARE(program.Options()->currentIndex(), int(Configuration_Only));
        QVERIFY(!program.Read_Back()->isChecked());
        // The box shows "010" without its leading blank when the remembered address is filled in
        // again.
        QCOMPARE(program.Boxes(), QStringList({"192", "168", "010", "7"}));
    }

    void aFailedCheckTellsWhyAndChangesNothing() {
        struct Case {
            const char* Name;
            std::size_t Reply;
            std::optional<EchoError> Error;
            std::size_t Fails_From;
            MessageKind Kind;
            QString Text;
            std::size_t Requests; // an error ends the check at once: no request after it
        };
        const Case cases[] = {
            {"silent device", 0, std::nullopt, 1, MessageKind::Warning,
             "Device Not Found!\nAddress: 10.0.0.9", 0},
            {"unusable address", 20, EchoError("\"10.0.0.x\" is no IPv4 address"), 1, MessageKind::Error,
             "Error!!! Check the Ip Address\nAddress: 10.0.0.9", 1},
            // The system's reason is added, so a permission problem does not look like a wrong address.
            {"no echo socket", 20,
             EchoError("no socket", EchoFailure::No_Socket, "datagram socket: Operation not permitted"), 1,
             MessageKind::Error,
             "Error!!! Check the Ip Address\nNo echo request can be sent from this computer: datagram "
             "socket: "
             "Operation not permitted\nAddress: 10.0.0.9",
             1},
            {"send refused after two silent requests", 0,
             EchoError("not sent", EchoFailure::Send_Failed, "Network is unreachable"), 3, MessageKind::Error,
             "Error!!! Check the Ip Address\nThe echo request could not be sent: Network is "
             "unreachable\nAddress: 10.0.0.9",
             3},
        };
        for (const Case& c : cases) {
            MessageRecorder messages;
            Program program;
            program.Echo.reply = c.Reply;
            program.Echo.error = c.Error;
            program.Echo.fails_from = c.Fails_From;
            // Set to a known value so the test can show that a failed check leaves it unchanged.
            program.State().Settings.IP_Address = "192.168.2.205";
            program.Open();
            program.Set_Boxes({"10", "0", "0", "9"});
            program.Options()->setCurrentIndex(Firmware_Only);
            QTest::mouseClick(program.Update(), Qt::LeftButton);
            QCOMPARE(messages.Shown().size(), size_t(1));
            QCOMPARE(messages.Shown()[0].Kind, c.Kind);
            QCOMPARE(messages.Shown()[0].Text, c.Text);
            // Only the error cases are expected to stop at a known request count; a silent device
            // is asked until its time is up.
            if (c.Error)
                QCOMPARE(program.Echo.hosts.size(), c.Requests);
            QVERIFY(program.Runner.started.empty());
            QVERIFY(!fs::exists(program.Parameter_File()));
            QCOMPARE(program.State().Settings.IP_Address, std::string("192.168.2.205"));
            // 0 is the option remembered before the test chose Firmware_Only; a choice is only
            // kept after a check that succeeds.
            QCOMPARE(program.Dialog->Remembered_Option, 0);
            QVERIFY(program.Update()->isEnabled());
        }
    }

    void aUtilityThatCannotStartIsReported() {
        MessageRecorder messages;
        Program program;
        program.Runner.end = ProgramEnd::Not_Started;
        program.Open();
        QTest::mouseClick(program.Update(), Qt::LeftButton);
        QCOMPARE(messages.Shown().size(), size_t(1));
        const QString utility = QString::fromStdString(Update_Utility_File(program.Folder.Path()).string());
        // The message joins the full path of the utility with the runner's reason text.
        QCOMPARE(messages.Shown()[0].Text, "Error! The update utility could not be started: " + utility +
                                               ": No such file or directory");
    }

    // Only the Windows utility beside the program (Linux): it runs through Wine when Wine is there, with
    // its full name as Wine's one argument; without Wine the message names the file and what is missing.
    void theWindowsUtilityRunsThroughWineOrTheMessageSaysWhatIsMissing() {
        // The same name for a folder "x" means the native utility is the Windows one, so there is
        // no Wine path to test.
        if (Update_Utility_File("x") == Windows_Update_Utility_File("x"))
            QSKIP("Windows starts its own programs");
        // The first pass has Wine available, the second has none.
        for (const bool wine : {true, false}) {
            MessageRecorder messages;
            Program program;
            fs::remove(Update_Utility_File(program.Folder.Path()));
            const fs::path windows_utility = program.Folder.Write("Ethernet_Update.exe", "MZ");
            if (wine)
                program.Runner.host = "/usr/bin/wine";
            program.Open();
            QTest::mouseClick(program.Update(), Qt::LeftButton);
            if (wine) {
                QVERIFY(messages.Shown().empty());
                QCOMPARE(program.Runner.started, std::vector<fs::path>{"/usr/bin/wine"});
                // Wine is the program that gets started; the Windows utility is its only argument,
                // which is why FakeRunner reads the parameter file from that argument's folder.
                QCOMPARE(program.Runner.parameters, windows_utility.string());
                QVERIFY(program.Runner.parameter_file.find("<Ethernet_Update>") != std::string::npos);
            } else {
                // Told when the dialog opens, so Execute never starts a check that cannot end in an update.
                QVERIFY(program.Runner.started.empty());
                QVERIFY(messages.Shown().empty());
                QVERIFY(!program.Update()->isEnabled());
                QCOMPARE(program.Label("L_Missing_File")->text(),
                         "Wine is needed to start it: Ethernet_Update.exe");
                QCOMPARE(
                    program.Update()->toolTip(),
                    "Error! Only the Windows update utility is in the program folder, and Wine, which starts "
                    "it on this system, is not installed: " +
                        QString::fromStdString(windows_utility.string()));
            }
        }
    }

    // Wine is available, but neither utility is present. The tooltip lists the native file and,
    // when it differs, the Windows file as well.
    void aMissingUtilityIsNamedWithEveryFileLookedFor() {
        MessageRecorder messages;
        Program program;
        program.Runner.host = "/usr/bin/wine";
        fs::remove(Update_Utility_File(program.Folder.Path()));
        program.Open();
        QTest::mouseClick(program.Update(), Qt::LeftButton);
        QVERIFY(program.Runner.started.empty());
        QVERIFY(!program.Update()->isEnabled());
        QString looked_for = QString::fromStdString(Update_Utility_File(program.Folder.Path()).string());
        if (Update_Utility_File("x") != Windows_Update_Utility_File("x"))
            looked_for +=
                ", " + QString::fromStdString(Windows_Update_Utility_File(program.Folder.Path()).string());
        QCOMPARE(program.Update()->toolTip(),
                 "Error! The update utility is not in the program folder. Looked for: " + looked_for);
    }

    void aParameterFileThatCannotBeWrittenStopsTheUpdate() {
        MessageRecorder messages;
        Program program;
        // A folder sits where the parameter file has to be written, so writing the file fails.
        fs::create_directory(program.Parameter_File());
        program.Open();
        QTest::mouseClick(program.Update(), Qt::LeftButton);
        QCOMPARE(messages.Shown().size(), size_t(1));
        QVERIFY2(messages.Shown()[0].Text.contains("Ethernet_Update.xml"),
                 qPrintable(messages.Shown()[0].Text));
        QVERIFY(program.Runner.started.empty());
        // The address a fresh settings file starts with; the failed update did not overwrite it.
        QCOMPARE(program.State().Settings.IP_Address, std::string("192.168.2.205"));
    }

    void whileWaitingInputIsDroppedAndUpdateCannotBePressed() {
        MessageRecorder messages;
        Program program;
        program.Open();
        bool busy_seen = false;
        // Runs while the fake utility "runs", that is, during the dialog's wait for it to end.
        program.Runner.while_running = [&] {
            QVERIFY(!program.Update()->isEnabled());
            QVERIFY(QApplication::overrideCursor() &&
                    QApplication::overrideCursor()->shape() == Qt::WaitCursor);
            // A click on Cancel and a close request during the wait are dropped, not kept for later.
            QTest::mouseClick(program.Dialog->findChild<QPushButton*>("Btn_Cancel"), Qt::LeftButton);
            program.Dialog->close();
            QVERIFY(program.Dialog->isVisible());
            busy_seen = true;
        };
        QTest::mouseClick(program.Update(), Qt::LeftButton);
        QVERIFY(busy_seen);
        // Any click or close request still queued would be delivered here; the dialog staying
        // visible shows they were dropped rather than postponed.
        QApplication::processEvents();
        QVERIFY(program.Dialog->isVisible());
        QVERIFY(program.Update()->isEnabled());
        QVERIFY(!QApplication::overrideCursor());
    }

    // Said when the dialog opens, not after the echo check: Execute waits until the file is there.
    void aMissingUtilityOrFirmwareIsToldAtOnceAndKeepsExecuteDisabled() {
        struct Case {
            const char* Name;
            bool Utility;
            bool Firmware;
            int Option;
            const char* Missing; // "utility", "firmware" or nothing
        };
        const Case cases[] = {
            {"all there", true, true, Firmware_And_Configuration, nullptr},
            {"no utility", false, true, Configuration_Only, "utility"},
            {"no utility nor firmware", false, false, Firmware_Only, "utility"},
            {"no firmware, firmware", true, false, Firmware_Only, "firmware"},
            {"no firmware, both", true, false, Firmware_And_Configuration, "firmware"},
            {"no firmware, configuration only", true, false, Configuration_Only, nullptr},
        };
        for (const Case& c : cases) {
            MessageRecorder messages;
            Program program;
            if (!c.Utility)
                fs::remove(program.Utility());
            if (!c.Firmware)
                fs::remove(program.Firmware());
            program.Dialog->Remembered_Option = c.Option;
            program.Open();
            QVERIFY2(messages.Shown().empty(), c.Name); // shown, never asked
            // The tooltip Execute shows when nothing is missing.
            QString label, reason = "Start the update of Device";
            if (c.Missing) {
                const bool utility = std::string(c.Missing) == "utility";
                const fs::path file = utility ? program.Utility() : program.Firmware();
                const QString what =
                    utility ? "The update utility is missing: " : "The firmware image is missing: ";
                label = what + QString::fromStdString(file.filename().string());
                reason = what + QString::fromStdString(file.string());
                if (utility) {
                    reason = "Error! The update utility is not in the program folder. Looked for: " +
                             QString::fromStdString(file.string());
                    if (Update_Utility_File("x") != Windows_Update_Utility_File("x"))
                        reason += ", " + QString::fromStdString(
                                             Windows_Update_Utility_File(program.Folder.Path()).string());
                }
            }
            QCOMPARE(program.Label("L_Missing_File")->text(), label);
            QCOMPARE(program.Update()->isEnabled(), c.Missing == nullptr);
            QCOMPARE(program.Update()->toolTip(), reason);
            // A disabled button ignores the click, so no echo request is sent whenever a file is
            // missing.
            QTest::mouseClick(program.Update(), Qt::LeftButton);
            QCOMPARE(program.Echo.hosts.empty(), c.Missing != nullptr);
        }

        // The firmware matters only to an option that writes it; a file put in place is seen.
        Program program;
        fs::remove(program.Firmware());
        program.Open();
        QVERIFY(!program.Update()->isEnabled());
        program.Options()->setCurrentIndex(Configuration_Only);
        QVERIFY(program.Update()->isEnabled());
        QVERIFY(program.Label("L_Missing_File")->text().isEmpty());
        program.Options()->setCurrentIndex(Firmware_Only);
        QVERIFY(!program.Update()->isEnabled());
        program.Folder.Write(fs::path("MASTER") / "Img812-V350.sim", "image");
        // The dialog does not notice the new file by itself; Refresh_Update_Files checks the
        // folder again.
        program.Dialog->Refresh_Update_Files();
        QVERIFY(program.Update()->isEnabled());
    }

    void theCheckShowsWhomItAsksAndForHowLong() {
        MessageRecorder messages;
        Program program;
        // Every silent request moves the fake clock by its time-out, so the elapsed seconds on the
        // status line advance without any real waiting.
        program.Echo.reply = 0; // silent: the check takes its full five seconds
        program.Open();
        program.Set_Boxes({"10", "0", "0", "7"});
        QStringList seen;
        program.Echo.while_waiting = [&] {
            const QString text = program.Label("L_Ping_Status")->text();
            // Only changes are kept: several requests in the same second show the same text.
            if (seen.isEmpty() || seen.back() != text)
                seen << text;
        };
        QTest::mouseClick(program.Update(), Qt::LeftButton);
        QVERIFY(seen.size() >= 5);
        QCOMPARE(seen.front(), QString::fromUtf8("Checking 10.0.0.7\xE2\x80\xA6 0 s"));
        QCOMPARE(seen[1], QString::fromUtf8("Checking 10.0.0.7\xE2\x80\xA6 1 s"));
        QCOMPARE(seen.back(), QString::fromUtf8("Checking 10.0.0.7\xE2\x80\xA6 5 s"));
        // Once it is over the line is cleared, and the message names the address.
        QVERIFY(program.Label("L_Ping_Status")->text().isEmpty());
        QCOMPARE(messages.Shown().size(), size_t(1));
        QCOMPARE(messages.Shown()[0].Text, QString("Device Not Found!\nAddress: 10.0.0.7"));
    }

    // The longest address in every shipped language: the status line shows whole.
    void theCheckingLineFitsInEveryLanguage() {
        // Every .lng file shipped in the data folder is loaded in turn.
        for (const auto& entry : fs::directory_iterator(fs::path(ORDINOR_DATA_DIR) / "LANGUAGE")) {
            if (entry.path().extension() != ".lng")
                continue;
            MessageRecorder messages;
            Program program;
            std::string language = entry.path().stem().string();
            Load_Language(program.State().Strings, language, entry.path().parent_path());
            program.Open();
            program.Set_Boxes({"255", "255", "255", "255"});
            QLabel* line = program.Label("L_Ping_Status");
            bool seen = false;
            program.Echo.while_waiting = [&] {
                seen = true;
                QVERIFY2(line->text().contains("255.255.255.255"), qPrintable(line->text()));
                // A wrapping label only has to fit its height for the current width; a label that
                // does not wrap must fit its size hint in both width and height.
                const bool wide_enough = line->wordWrap() || line->sizeHint().width() <= line->width();
                const int needed =
                    line->wordWrap() ? line->heightForWidth(line->width()) : line->sizeHint().height();
                QVERIFY2(wide_enough && needed <= line->height(), qPrintable(line->text()));
            };
            QTest::mouseClick(program.Update(), Qt::LeftButton);
            QVERIFY2(seen, language.c_str());
        }
    }

    void updateDeviceCompilesThenOpensTheDialog() {
        MessageRecorder messages;
        Program program;
        bool shown = false;
        // The timer fires in the first event loop that runs after this point. shown can only be
        // true after the click if the dialog ran its own loop while the click was being handled.
        // The bank.bin check proves the compile had already finished by the time the dialog was
        // open.
        QTimer::singleShot(0, program.Dialog, [&] {
            shown = program.Dialog->isVisible();
            QVERIFY(fs::exists(program.State().Project.Project_Folder / "bin" / "bank.bin"));
            program.Dialog->reject();
        });
        QTest::mouseClick(program.Window->findChild<QPushButton*>("Btn_CreateBin"), Qt::LeftButton);
        QVERIFY(shown);
        // Form_Type is 1 after the dialog is opened this way.
        QCOMPARE(program.Dialog->Form_Type, 1);
    }
};

// Registers the test with the runner when the runner is being built; otherwise it provides this
// program's main().
ORDINOR_GUI_TEST_MAIN(TestBoot)
#include "TestBoot.moc"
