// The Find converters window driven offscreen, against fake echo and Modbus clients (nothing leaves the
// process) and once with the system's own clients against test servers on loopback addresses. The
// search itself is core's; here it is what the window makes of it: the rows, Cancel, the range check,
// the choice handed back and closing while a search runs.
#include "core/app/AppFolders.h"
#include "core/app/SharedState.h"
#include "core/editors/ParGenSettings.h"
#include "core/modbus/DeviceSearch.h"
#include "gui/GuiTestMain.h"
#include "gui/monitor/UFindConverters.h"
#include "platform/Services.h"
#include "support/ModbusTestServer.h"
#include "support/TempFolder.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <thread>

using namespace ordinor;
namespace fs = std::filesystem;

namespace {

// What the fake network answers, shared by every worker's clients.
struct FakeNetwork {
    // Addresses whose echo request gets an answer, matched by exact string against the host each
    // request names.
    std::set<std::string> Echo_Answers;
    // Addresses that accept a Modbus connection, and only on Open_Port: any other port is refused
    // even at these.
    std::set<std::string> Modbus_Open;
    int Open_Port = 1502;
    // Milliseconds each echo request takes, for every address or for one.
    int Delay_Ms = 0;
    // Per-host delays that override Delay_Ms, as Delay() reads them.
    std::map<std::string, int> Delay_For;
    // Whole requests sent, and clients made.
    std::atomic<int> Asked{0};
    std::atomic<int> Clients_Made{0};
    // When set, the system's refusal of every echo request.
    std::string Echo_Refused;

    int Delay(const std::string& host) const {
        const auto special = Delay_For.find(host);
        return special != Delay_For.end() ? special->second : Delay_Ms;
    }
    SearchClients Clients();
};

// Counts each request, throws the set refusal if there is one, otherwise sleeps the host's delay
// and reports the payload length for an answering host or 0 for a silent one.
class FakeEcho final : public EchoClient {
public:
    explicit FakeEcho(FakeNetwork& network) : network_(network) {}
    std::size_t Echo(const std::string& host, std::string_view payload, int,
                     const std::function<void()>&) override {
        // Counted before the refusal check, so refused requests still show in Asked.
        ++network_.Asked;
        if (!network_.Echo_Refused.empty())
            throw EchoError("The echo request to " + host + " cannot be sent: " + network_.Echo_Refused,
                            EchoFailure::Send_Failed, network_.Echo_Refused);
        // The sleep runs on the calling worker's thread, which is what makes a slow network hold
        // each worker up.
        std::this_thread::sleep_for(std::chrono::milliseconds(network_.Delay(host)));
        // A reply of 0 bytes is silence, which the tests expect the window to show with the dash
        // string instead of a time.
        return network_.Echo_Answers.count(host) ? payload.size() : 0;
    }

private:
    // A reference: every client shares the one FakeNetwork, so the network must outlive them.
    FakeNetwork& network_;
};

// Accepts a connection where the network has the port open, refuses it elsewhere.
class FakeModbus final : public ModbusClient {
public:
    explicit FakeModbus(FakeNetwork& network) : network_(network) {}
    void Connect(const std::string& host, int port, int) override {
        // Both conditions must hold. The second search in the first test relies on an open host
        // still refusing a port other than Open_Port.
        connected_ = network_.Modbus_Open.count(host) && port == network_.Open_Port;
        if (!connected_)
            throw ModbusError(ModbusFailure::Refused, "Connection refused");
    }
    void Close() override { connected_ = false; }
    bool Is_Connected() const override { return connected_; }
    // The register calls throw, so a search that tried to use them would fail the test instead of
    // passing unnoticed.
    std::vector<std::uint16_t> Read_Registers(RegisterKind, int, int) override {
        throw ModbusError(ModbusFailure::Not_Connected, "not used by the search");
    }
    void Write_Register(int, std::uint16_t) override {
        throw ModbusError(ModbusFailure::Not_Connected, "not used by the search");
    }
    void Write_Registers(int, const std::vector<std::uint16_t>&) override {
        throw ModbusError(ModbusFailure::Not_Connected, "not used by the search");
    }

private:
    FakeNetwork& network_;
    bool connected_ = false;
};

// Each factory call counts in Clients_Made before it builds a client bound to this network. The
// range test uses that count to show that no search started.
SearchClients FakeNetwork::Clients() {
    return {[this]() -> std::unique_ptr<EchoClient> {
                ++Clients_Made;
                return std::make_unique<FakeEcho>(*this);
            },
            [this]() -> std::unique_ptr<ModbusClient> {
                ++Clients_Made;
                return std::make_unique<FakeModbus>(*this);
            }};
}

// Packs four octets, the most significant first: Address(192, 0, 2, 7) is 192·2^24 + 2·256 + 7 =
// 3221225991.
constexpr std::uint32_t Address(int a, int b, int c, int d) {
    return static_cast<std::uint32_t>(a) << 24 | static_cast<std::uint32_t>(b) << 16 |
           static_cast<std::uint32_t>(c) << 8 | static_cast<std::uint32_t>(d);
}

// The workstation as the tests see it: a documentation network, loopback and a wide company network.
const std::vector<LocalNetwork> Test_Networks = {
    {Address(192, 0, 2, 7), 28}, {Address(127, 0, 0, 1), 8}, {Address(10, 1, 2, 3), 16}};

// Every address of 192.0.2.0/24 answers the echo request, each after `delay_ms`: a search slow enough
// to be stopped half way.
void Make_Slow_Network(FakeNetwork& network, int delay_ms) {
    // Hosts 1 to 254 only. The .0 and .255 of a /24 are its network and broadcast addresses, so
    // these 254 are every host a /24 search asks, which is why the tests compare Asked with 254.
    for (int host = 1; host < 255; ++host)
        network.Echo_Answers.insert("192.0.2." + std::to_string(host));
    // At 20 ms a request and Parallel 2, a full /24 takes about 254 × 20 / 2 ≈ 2.5 s, leaving time
    // to stop it once the first rows are in.
    network.Delay_Ms = delay_ms;
}

// One window with its own empty program folder and fake network. Members are destroyed in reverse
// order, so Window goes before Network and the clients it made never outlive the network they
// point to.
struct Program {
    test::TempFolder Folder;
    SharedState State;
    FakeNetwork Network;
    std::unique_ptr<TFFindConverters> Window;

    explicit Program(int parallel = 4) {
        // Start_Up runs before the window is built on State, and it fills the Strings that Text()
        // reads.
        State.Start_Up(AppFolders::From_Folder(Folder.Path()));
        Window = std::make_unique<TFFindConverters>(State, Network.Clients(), Test_Networks);
        SearchOptions options;
        options.Parallel = parallel;
        options.Rate_Per_Second = 100000;
        // The options are set right after construction, before any search can start.
        Window->Set_Search_Options(options);
    }

    void Show() {
        Window->show();
        QVERIFY(QTest::qWaitForWindowExposed(Window.get()));
    }

    // qFatal ends the whole test run instead of failing one test, so a renamed control shows at
    // once rather than as a null pointer later.
    template <typename T> T* Child(const char* name) const {
        T* child = Window->findChild<T*>(name);
        if (!child)
            qFatal("no control %s", name);
        return child;
    }
    QTableWidget* Table() const { return Child<QTableWidget>("SG_Found"); }
    void Click(const char* button) const { QTest::mouseClick(Child<QPushButton>(button), Qt::LeftButton); }

    // Sets the range and the port, then clicks Search. The range test checks the error label
    // straight after this returns, so the range check happens within the click.
    void Search(const QString& range, int port = 1502) {
        Child<QComboBox>("CB_Range")->setEditText(range);
        Child<QSpinBox>("E_Port")->setValue(port);
        Click("Btn_Search");
    }

    // Texts of every column of one row, in column order: in these tests the address, the echo time
    // or dash, then the port state.
    QStringList Row(int row) const {
        QStringList cells;
        for (int column = 0; column < Table()->columnCount(); ++column)
            cells << Table()->item(row, column)->text();
        return cells;
    }
    // Column 0 of each row, top to bottom; the tests expect address order whatever order the
    // answers arrive in.
    QStringList Addresses() const {
        QStringList addresses;
        for (int row = 0; row < Table()->rowCount(); ++row)
            addresses << Table()->item(row, 0)->text();
        return addresses;
    }
    // The string at that index in the language State loaded; the tests compare with these instead
    // of fixed words.
    QString Text(int index) const { return QString::fromStdString(State.Strings[index]); }
};

} // namespace

class TestFindConverters : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setApplicationName("Ordinor"); }

    // Rows in address order whatever order the answers come in: .1 answers last.
    void answeringAddressesAreListedWithEchoTimeAndPortState() {
        Program program;
        FakeNetwork& network = program.Network;
        network.Echo_Answers = {"192.0.2.1", "192.0.2.5"};
        network.Modbus_Open = {"192.0.2.1", "192.0.2.9"};
        // .1 answers 150 ms after .5, so a table filled in arrival order would list .5 first.
        network.Delay_For["192.0.2.1"] = 150;
        program.Show();

        // The workstation's networks less loopback, the wide one narrowed to the /22 around it.
        auto* ranges = program.Child<QComboBox>("CB_Range");
        QCOMPARE(ranges->count(), 2);
        QCOMPARE(ranges->itemText(0), QString("192.0.2.0/28"));
        QCOMPARE(ranges->itemText(1), QString("10.1.0.0/22"));
        // The first item is the one preselected.
        QCOMPARE(ranges->currentText(), QString("192.0.2.0/28"));
        QCOMPARE(program.Child<QSpinBox>("E_Port")->value(), Modbus_Default_Port);

        program.Search("192.0.2.0/28");
        // Is_Searching is already true when the click returns, so the search starts within it and
        // runs on while the events are processed.
        QVERIFY(program.Window->Is_Searching());
        QVERIFY(!program.Child<QPushButton>("Btn_Search")->isEnabled());
        QVERIFY(program.Child<QPushButton>("Btn_Stop")->isEnabled());
        QTRY_VERIFY(!program.Window->Is_Searching());

        // .9 is listed without an echo answer because its port is open; hosts with neither are
        // left out.
        QCOMPARE(program.Addresses(), QStringList({"192.0.2.1", "192.0.2.5", "192.0.2.9"}));
        const QString yes = program.Text(1259), no = program.Text(1260), dash = program.Text(1261);
        bool is_number = false;
        // An answered echo shows a whole number of milliseconds, 0 allowed. toInt's flag rejects
        // text such as the dash, which would also come out as 0.
        QVERIFY(program.Row(0)[1].toInt(&is_number) >= 0 && is_number);
        QCOMPARE(program.Row(0)[2], yes);
        QVERIFY(program.Row(1)[1].toInt(&is_number) >= 0 && is_number);
        QCOMPARE(program.Row(1)[2], no);
        // .9: no echo gives the dash, and the open port gives yes.
        QCOMPARE(program.Row(2)[1], dash);
        QCOMPARE(program.Row(2)[2], yes);
        QCOMPARE(network.Asked.load(), 14);
        auto* progress = program.Child<QProgressBar>("PB_Search");
        QCOMPARE(progress->maximum(), 14);
        QCOMPARE(progress->value(), 14);
        // The status is the string at 1274 followed by the number of rows, here 3.
        QCOMPARE(program.Child<QLabel>("L_Status")->text(), program.Text(1274) + "3");
        QVERIFY(program.Child<QPushButton>("Btn_Search")->isEnabled());
        QVERIFY(!program.Child<QPushButton>("Btn_Stop")->isEnabled());

        // The port searched is the field's: on another one nothing is open.
        program.Search("192.0.2.0/28", 502);
        QTRY_VERIFY(!program.Window->Is_Searching());
        // .9 drops out, since it now has neither an echo nor an open port.
        QCOMPARE(program.Addresses(), QStringList({"192.0.2.1", "192.0.2.5"}));
        QCOMPARE(program.Row(0)[2], no);
    }

    // Echo requests the system refuses: the rows say "no echo" as before, and the status says once why.
    void whyEchoCouldNotBeUsedIsSaidOnceInTheStatus() {
        Program program;
        // Every echo request throws with this reason, and Asked still counts each one.
        program.Network.Echo_Refused = "Operation not permitted";
        program.Network.Modbus_Open = {"192.0.2.9"};
        program.Show();
        program.Search("192.0.2.0/28");
        QTRY_VERIFY(!program.Window->Is_Searching());

        // Only the open-port host is listed, with the dash in its echo column.
        QCOMPARE(program.Addresses(), QStringList({"192.0.2.9"}));
        QCOMPARE(program.Row(0)[1], program.Text(1261));
        const QString status = program.Child<QLabel>("L_Status")->text();
        // The note sits on a second line: the string at 1283, then the EchoError's text. That text
        // names the host, so the test checks only its start and its end.
        const QString note = "\n" + program.Text(1283) + "The echo request to ";
        QVERIFY2(status.startsWith(program.Text(1274) + "1" + note), qPrintable(status));
        QVERIFY2(status.endsWith(" cannot be sent: Operation not permitted"), qPrintable(status));
        // All 14 requests failed, yet the note appears only once.
        QCOMPARE(status.count(program.Text(1283)), 1);

        // A search whose echo requests go out again says nothing of it.
        program.Network.Echo_Refused.clear();
        program.Search("192.0.2.0/28");
        QTRY_VERIFY(!program.Window->Is_Searching());
        // The note from the earlier search is not kept.
        QCOMPARE(program.Child<QLabel>("L_Status")->text(), program.Text(1274) + "1");
    }

    void cancelStopsTheSearchAndKeepsWhatWasFound() {
        Program program(2);
        Make_Slow_Network(program.Network, 20);
        program.Show();
        program.Search("192.0.2.0/24");
        // At least three rows, so that something is found before Stop is pressed.
        QTRY_VERIFY(program.Table()->rowCount() >= 3);
        const QStringList before = program.Addresses();

        program.Click("Btn_Stop");
        QTRY_VERIFY(!program.Window->Is_Searching());
        const QStringList after = program.Addresses();
        // Rows may still arrive between the first read and the stop taking effect, so the check is
        // that nothing was removed, not that the lists are equal.
        for (const QString& address : before)
            QVERIFY2(after.contains(address), qPrintable(address));
        // Fewer than the 254 hosts, so the stop cut the search short.
        QVERIFY(program.Network.Asked.load() < 254);
        // A stopped search's status uses the string at 1275, not 1274, followed by the final
        // count.
        QCOMPARE(program.Child<QLabel>("L_Status")->text(),
                 program.Text(1275) + QString::number(after.size()));
        // Stop leaves the window open and ready to search again.
        QVERIFY(program.Window->isVisible());
        QVERIFY(program.Child<QPushButton>("Btn_Search")->isEnabled());
    }

    // core's reason, next to the field, and no search: not one client made.
    void aRangeThatDoesNotParseIsExplainedAndNothingStarts() {
        // Each case pairs a range text with the index of the string L_Range_Error must show.
        const struct {
            QString Range;
            int Message;
        } cases[] = {
            {"192.0.2/24", 1280},
            {"", 1280},
            {"192.0.2.0", 1281},
            {"192.0.2.0/33", 1281},
            {"192.0.0.0/21", 1282},
            // No unicast hosts to ask: multicast, "this network", reserved and the broadcast address.
            {"224.0.0.0/24", 1280},
            {"0.0.0.0/22", 1280},
            {"240.0.0.0/30", 1280},
            {"255.255.255.255/32", 1280},
        };
        Program program;
        program.Show();
        auto* error = program.Child<QLabel>("L_Range_Error");
        QVERIFY(error->isHidden());
        // The same window serves every case, and each refused attempt must leave it idle with no
        // client made.
        for (const auto& c : cases) {
            program.Search(c.Range);
            // Guards against a missing string: two empty texts would compare equal and pass.
            QVERIFY2(!program.Text(c.Message).isEmpty(), qPrintable(c.Range));
            QCOMPARE(error->text(), program.Text(c.Message));
            QVERIFY(error->isVisible());
            QVERIFY(!program.Window->Is_Searching());
            // Still zero after every case: the range is checked before any client factory is
            // called.
            QCOMPARE(program.Network.Clients_Made.load(), 0);
        }
        // Typing again takes the message away; Enter in the field searches.
        auto* field = program.Child<QComboBox>("CB_Range");
        // Editing alone, with no click, hides the message.
        field->setEditText("192.0.2.0/30");
        QVERIFY(error->isHidden());
        // Return in the combo's line edit starts a search as the button does. /30 holds the two
        // hosts .1 and .2, so Asked ends at 2.
        QTest::keyClick(field->lineEdit(), Qt::Key_Return);
        QTRY_VERIFY(!program.Window->Is_Searching());
        QCOMPARE(program.Network.Asked.load(), 2);
    }

    void theChoiceButtonsHandTheSelectedAddressToTheCaller() {
        const struct {
            const char* Button;
            FindChoice Action;
            bool While_Searching;
        } cases[] = {
            {"Btn_Monitor", FindChoice::Monitor, false},
            {"Btn_Use_Update", FindChoice::Update, false},
            {"Btn_Monitor", FindChoice::Monitor, true},
            {"Btn_Use_Update", FindChoice::Update, true},
        };
        for (const auto& c : cases) {
            // A fresh Program per case, so that each window's result and choice start unset.
            Program program(2);
            if (c.While_Searching) {
                Make_Slow_Network(program.Network, 20);
            } else {
                program.Network.Echo_Answers = {"192.0.2.1", "192.0.2.5"};
                program.Network.Modbus_Open = {"192.0.2.9"};
            }
            program.Show();
            auto* button = program.Child<QPushButton>(c.Button);
            // Disabled before any row exists.
            QVERIFY(!button->isEnabled());
            program.Search(c.While_Searching ? "192.0.2.0/24" : "192.0.2.0/28", 1502);
            if (c.While_Searching)
                QTRY_VERIFY(program.Table()->rowCount() >= 2);
            else
                QTRY_VERIFY(!program.Window->Is_Searching());
            // Still disabled with rows but nothing selected: it is the selection that enables it.
            QVERIFY(!button->isEnabled());
            // In the finished case the rows are .1, .5 and .9, so row 1 is .5. In the running case
            // row 1 is whichever address is second at that moment, so its text is read before the
            // click.
            program.Table()->selectRow(1);
            QVERIFY(button->isEnabled());
            const std::string chosen = program.Table()->item(1, 0)->text().toStdString();

            program.Click(c.Button);
            // The window hides on its own after the click. QTRY is needed because it may only go
            // once the running search has ended.
            QTRY_VERIFY(!program.Window->isVisible());
            QCOMPARE(program.Window->result(), int(QDialog::Accepted));
            QVERIFY(program.Window->Chosen_Action() == c.Action);
            QCOMPARE(program.Window->Chosen_Address(), c.While_Searching ? chosen : std::string("192.0.2.5"));
            // The port handed back is the field's value, 1502.
            QCOMPARE(program.Window->Chosen_Port(), 1502);
            // The choice stops the search; fewer than 254 requests shows that it ended early
            // rather than finishing.
            QVERIFY(!program.Window->Is_Searching());
            if (c.While_Searching)
                QVERIFY(program.Network.Asked.load() < 254);
        }
    }

    // Close and the close box stop the search; the window goes once it has ended, and deleting it
    // meanwhile waits for the search's threads instead of leaving them behind.
    void closingDuringASearchStopsIt() {
        {
            Program program(2);
            Make_Slow_Network(program.Network, 20);
            program.Show();
            program.Search("192.0.2.0/24");
            QTRY_VERIFY(program.Table()->rowCount() >= 1);
            program.Click("Btn_Close");
            QTRY_VERIFY(!program.Window->isVisible());
            QVERIFY(!program.Window->Is_Searching());
            // Close rejects the dialog and leaves no choice.
            QCOMPARE(program.Window->result(), int(QDialog::Rejected));
            QVERIFY(program.Window->Chosen_Action() == FindChoice::None);
            QVERIFY(program.Network.Asked.load() < 254);
        }
        {
            Program program(2);
            Make_Slow_Network(program.Network, 20);
            program.Show();
            program.Search("192.0.2.0/24");
            QTRY_VERIFY(program.Table()->rowCount() >= 1);
            // The same as the close box: close() without a button.
            program.Window->close();
            QTRY_VERIFY(!program.Window->isVisible());
            QVERIFY(!program.Window->Is_Searching());
            QVERIFY(program.Network.Asked.load() < 254);
        }
        {
            Program program(2);
            Make_Slow_Network(program.Network, 20);
            program.Show();
            program.Search("192.0.2.0/24");
            QTRY_VERIFY(program.Table()->rowCount() >= 1);
            // The window is destroyed while workers still run. It goes first, explicitly, while
            // Network is still alive.
            program.Window.reset();
            const int asked = program.Network.Asked.load();
            QVERIFY(asked < 254);
            // Nothing runs on: no request after the window is gone, no report to a window that is not.
            QTest::qWait(100);
            QCOMPARE(program.Network.Asked.load(), asked);
        }
    }

    // The system's clients: the two servers are the addresses whose port is open, whatever else on
    // loopback answers the echo requests (all of 127/8 does where the system lets the program send them).
    void theRealClientsFindTheServersOnLoopback() {
        test::ModbusTestServerOptions first_at;
        first_at.Address = "127.0.0.3";
        // Two servers at different loopback addresses.
        const test::ModbusTestServer first(first_at);
        test::ModbusTestServerOptions second_at;
        second_at.Address = "127.0.0.9";
        // The second server takes the first's port, because the search asks one port of every host
        // and both must listen on it.
        second_at.Port = first.Port();
        const test::ModbusTestServer second(second_at);

        test::TempFolder folder;
        SharedState state;
        state.Start_Up(AppFolders::From_Folder(folder.Path()));
        // The real client factories and the workstation's real networks, unlike the other tests.
        TFFindConverters window(state, {Make_Echo_Client, Make_Modbus_Client}, Local_Networks());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.findChild<QComboBox*>("CB_Range")->setEditText("127.0.0.0/28");
        window.findChild<QSpinBox*>("E_Port")->setValue(first.Port());
        // Calls the click handler directly.
        window.Btn_SearchClick();
        // A long timeout, since real requests go through the system instead of returning at once.
        QTRY_VERIFY_WITH_TIMEOUT(!window.Is_Searching(), 20000);

        auto* table = window.findChild<QTableWidget*>("SG_Found");
        const QString yes = QString::fromStdString(state.Strings[1259]);
        QStringList open;
        int row_of_second = -1;
        // Collects the port-open rows in table order, which is address order, and remembers the
        // second server's row.
        for (int row = 0; row < table->rowCount(); ++row) {
            if (table->item(row, 2)->text() == yes)
                open << table->item(row, 0)->text();
            if (table->item(row, 0)->text() == "127.0.0.9")
                row_of_second = row;
        }
        // Exactly the two servers: other loopback hosts may answer the echo requests but must show
        // the port closed.
        QCOMPARE(open, QStringList({"127.0.0.3", "127.0.0.9"}));

        table->selectRow(row_of_second);
        // No QTRY here: the choice must be set as soon as the click returns.
        QTest::mouseClick(window.findChild<QPushButton*>("Btn_Use_Update"), Qt::LeftButton);
        QVERIFY(window.Chosen_Action() == FindChoice::Update);
        QCOMPARE(window.Chosen_Address(), std::string("127.0.0.9"));
        QCOMPARE(window.Chosen_Port(), first.Port());
    }

    // The port field starts at the active project's Modbus port, else at the Modbus default.
    void thePortIsTheProjectsOwn() {
        // Builds ParGen XML from the defaults with only the port changed, so the file is valid
        // except for the value under test.
        const auto with_port = [](const std::string& port) {
            ParGenSettings settings = Default_ParGen_Settings();
            settings.Edit(ParGenEdit::Port) = port;
            return ParGen_Xml_Text(settings);
        };
        const struct {
            const char* Name;
            bool Project;
            std::string ParGen; // the file's text; empty: no file
            int Port;
        } cases[] = {
            {"no project", false, "", Modbus_Default_Port},
            {"project port", true, with_port("1502"), 1502},
            {"port 0 is no port to ask", true, with_port("0"), Modbus_Default_Port},
            {"damaged file", true, "<Par_Gen><Modbus_TCP_Slave_Port>1502", Modbus_Default_Port},
        };
        for (const auto& c : cases) {
            // A fresh Program per case, each with its own folder.
            Program program;
            if (c.Project) {
                // The project folder must exist before Activate.
                fs::create_directories(program.State.Folders.Projects_Folder / "Hall");
                program.State.Project.Activate(program.State.Folders, "Hall");
                // Written after Activate sets ParGen_File, and after Program's constructor built
                // the window. For the test to pass, the window must read the port later, when it
                // is shown.
                std::ofstream(program.State.Project.ParGen_File, std::ios::binary) << c.ParGen;
            }
            program.Show();
            // c.Name identifies the case that failed.
            QVERIFY2(program.Child<QSpinBox>("E_Port")->value() == c.Port, c.Name);
        }
    }
};

ORDINOR_GUI_TEST_MAIN(TestFindConverters)
#include "TestFindConverters.moc"
