#include "core/project/ProjectStore.h"
#include "core/update/EchoCheck.h"
#include "core/update/ProgramRunner.h"
#include "core/update/UpdateParameters.h"
#include "core/update/UtilityLaunch.h"
#include "gui/GuiTestSupport.h"
#include "gui/app/UOrdinoreFirmWare.h"
#include "gui/common/Messages.h"
#include "gui/update/UBoot.h"
#include "support/TempFolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <fstream>
#include <optional>

using namespace ordinor;
namespace fs = std::filesystem;

namespace {

class FakeClock final : public Clock {
public:
    std::int64_t Tick_Ms() override { return now; }
    void Sleep_Ms(int milliseconds) override { now += milliseconds; }
    std::int64_t now = 0;
};

// Answers with `reply` data bytes, or raises `error` from request number `fails_from` on.
class FakeEcho final : public EchoClient {
public:
    explicit FakeEcho(FakeClock& clock) : clock_(clock) {}
    std::size_t Echo(const std::string& host, std::string_view, int timeout_ms,
                     const std::function<void()>&) override {
        hosts.push_back(host);
        if (error && hosts.size() >= fails_from)
            throw *error;
        clock_.now += reply > 0 ? 1 : timeout_ms;
        return reply;
    }
    std::size_t reply = 20;
    std::optional<EchoError> error;
    std::size_t fails_from = 1;
    std::vector<std::string> hosts;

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
        std::ifstream in(folder / "Ethernet_Update.xml", std::ios::binary);
        parameter_file = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        keep_alive();
        if (while_running)
            while_running();
        reason = "No such file or directory";
        return end;
    }
    std::optional<fs::path> Windows_Program_Host() const override { return host; }
    std::vector<fs::path> started;
    std::optional<fs::path> host;
    std::string parameters, parameter_file;
    int tipo = -1, wait_ms = 0;
    ProgramEnd end = ProgramEnd::Ended;
    std::function<void()> while_running;
};

} // namespace

class TestBoot : public QObject {
    Q_OBJECT

    struct Program {
        test::TempFolder Folder;
        test::RecordingLinkOpener Links;
        std::unique_ptr<TFOrdinoreFirmWare> Window;
        FakeClock Clock;
        FakeEcho Echo{Clock};
        FakeRunner Runner;
        TFBoot* Dialog = nullptr;

        Program() {
            Window = std::make_unique<TFOrdinoreFirmWare>(AppFolders::From_Folder(Folder.Path()), Links);
            Dialog = Window->Boot();
            Dialog->Set_Services(Echo, Runner, Clock);
            Create_Project(Window->State().Folders, "Hall");
            Window->State().Project.Activate(Window->State().Folders, "Hall");
            // The utility the maker ships beside the program; the fake runner only looks for its name.
            Folder.Write(Update_Utility_File(Folder.Path()).filename(), "utility");
        }
        SharedState& State() const { return Window->State(); }
        QLineEdit* Box(int i) const { return Dialog->findChild<QLineEdit*>(QString("E_IP%1").arg(i)); }
        QStringList Boxes() const { return {Box(1)->text(), Box(2)->text(), Box(3)->text(), Box(4)->text()}; }
        void Set_Boxes(const QStringList& texts) const {
            for (int i = 0; i < 4; ++i)
                Box(i + 1)->setText(texts[i]);
        }
        QComboBox* Options() const { return Dialog->findChild<QComboBox*>("CB_Update_Options"); }
        QCheckBox* Read_Back() const { return Dialog->findChild<QCheckBox*>("CB_Update_Option_Read_Back"); }
        QPushButton* Update() const { return Dialog->findChild<QPushButton*>("Btn_Update"); }
        void Open() const {
            Dialog->show();
            Dialog->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(Dialog));
        }
        fs::path Parameter_File() const { return Folder.Path() / "Ethernet_Update.xml"; }
    };

private slots:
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
        for (char key : std::string("192.168.1.10."))
            QTest::keyClick(QApplication::focusWidget(), key);
        QCOMPARE(program.Boxes(), QStringList({"192", "168", "1", "10"}));
        QCOMPARE(QApplication::focusWidget(), program.Box(4));
    }

    void anAnsweringDeviceIsUpdated() {
        MessageRecorder messages;
        Program program;
        program.Open();
        program.Set_Boxes({"192", "168", " 010", "7"});
        program.Options()->setCurrentIndex(Configuration_Only);
        program.Read_Back()->setChecked(false);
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
            {"silent device", 0, std::nullopt, 1, MessageKind::Warning, "Device Not Found!", 0},
            {"unusable address", 20, EchoError("\"10.0.0.x\" is no IPv4 address"), 1, MessageKind::Error,
             "Error!!! Check the Ip Address", 1},
            // The system's reason is added, so a permission problem does not look like a wrong address.
            {"no echo socket", 20,
             EchoError("no socket", EchoFailure::No_Socket, "datagram socket: Operation not permitted"), 1,
             MessageKind::Error,
             "Error!!! Check the Ip Address\nNo echo request can be sent from this computer: datagram "
             "socket: "
             "Operation not permitted",
             1},
            {"send refused after two silent requests", 0,
             EchoError("not sent", EchoFailure::Send_Failed, "Network is unreachable"), 3, MessageKind::Error,
             "Error!!! Check the Ip Address\nThe echo request could not be sent: Network is unreachable", 3},
        };
        for (const Case& c : cases) {
            MessageRecorder messages;
            Program program;
            program.Echo.reply = c.Reply;
            program.Echo.error = c.Error;
            program.Echo.fails_from = c.Fails_From;
            program.State().Settings.IP_Address = "192.168.2.205";
            program.Open();
            program.Set_Boxes({"10", "0", "0", "9"});
            program.Options()->setCurrentIndex(Firmware_Only);
            QTest::mouseClick(program.Update(), Qt::LeftButton);
            QCOMPARE(messages.Shown().size(), size_t(1));
            QCOMPARE(messages.Shown()[0].Kind, c.Kind);
            QCOMPARE(messages.Shown()[0].Text, c.Text);
            if (c.Error)
                QCOMPARE(program.Echo.hosts.size(), c.Requests);
            QVERIFY(program.Runner.started.empty());
            QVERIFY(!fs::exists(program.Parameter_File()));
            QCOMPARE(program.State().Settings.IP_Address, std::string("192.168.2.205"));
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
        QCOMPARE(messages.Shown()[0].Text, "Error! The update utility could not be started: " + utility +
                                               ": No such file or directory");
    }

    // Only the Windows utility beside the program (Linux): it runs through Wine when Wine is there, with
    // its full name as Wine's one argument; without Wine the message names the file and what is missing.
    void theWindowsUtilityRunsThroughWineOrTheMessageSaysWhatIsMissing() {
        if (Update_Utility_File("x") == Windows_Update_Utility_File("x"))
            QSKIP("Windows starts its own programs");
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
                QCOMPARE(program.Runner.parameters, windows_utility.string());
                QVERIFY(program.Runner.parameter_file.find("<Ethernet_Update>") != std::string::npos);
            } else {
                QVERIFY(program.Runner.started.empty());
                QCOMPARE(messages.Shown().size(), size_t(1));
                QCOMPARE(messages.Shown()[0].Kind, MessageKind::Error);
                QCOMPARE(
                    messages.Shown()[0].Text,
                    "Error! Only the Windows update utility is in the program folder, and Wine, which starts "
                    "it on this system, is not installed: " +
                        QString::fromStdString(windows_utility.string()));
            }
        }
    }

    void aMissingUtilityIsNamedWithEveryFileLookedFor() {
        MessageRecorder messages;
        Program program;
        program.Runner.host = "/usr/bin/wine";
        fs::remove(Update_Utility_File(program.Folder.Path()));
        program.Open();
        QTest::mouseClick(program.Update(), Qt::LeftButton);
        QVERIFY(program.Runner.started.empty());
        QCOMPARE(messages.Shown().size(), size_t(1));
        QString looked_for = QString::fromStdString(Update_Utility_File(program.Folder.Path()).string());
        if (Update_Utility_File("x") != Windows_Update_Utility_File("x"))
            looked_for +=
                ", " + QString::fromStdString(Windows_Update_Utility_File(program.Folder.Path()).string());
        QCOMPARE(messages.Shown()[0].Text,
                 "Error! The update utility is not in the program folder. Looked for: " + looked_for);
    }

    void aParameterFileThatCannotBeWrittenStopsTheUpdate() {
        MessageRecorder messages;
        Program program;
        fs::create_directory(program.Parameter_File());
        program.Open();
        QTest::mouseClick(program.Update(), Qt::LeftButton);
        QCOMPARE(messages.Shown().size(), size_t(1));
        QVERIFY2(messages.Shown()[0].Text.contains("Ethernet_Update.xml"),
                 qPrintable(messages.Shown()[0].Text));
        QVERIFY(program.Runner.started.empty());
        QCOMPARE(program.State().Settings.IP_Address, std::string("192.168.2.205"));
    }

    void whileWaitingInputIsDroppedAndUpdateCannotBePressed() {
        MessageRecorder messages;
        Program program;
        program.Open();
        bool busy_seen = false;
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
        QApplication::processEvents();
        QVERIFY(program.Dialog->isVisible());
        QVERIFY(program.Update()->isEnabled());
        QVERIFY(!QApplication::overrideCursor());
    }

    void updateDeviceCompilesThenOpensTheDialog() {
        MessageRecorder messages;
        Program program;
        bool shown = false;
        QTimer::singleShot(0, program.Dialog, [&] {
            shown = program.Dialog->isVisible();
            QVERIFY(fs::exists(program.State().Project.Project_Folder / "bin" / "bank.bin"));
            program.Dialog->reject();
        });
        QTest::mouseClick(program.Window->findChild<QPushButton*>("Btn_CreateBin"), Qt::LeftButton);
        QVERIFY(shown);
        QCOMPARE(program.Dialog->Form_Type, 1);
    }
};

QTEST_MAIN(TestBoot)
#include "TestBoot.moc"
