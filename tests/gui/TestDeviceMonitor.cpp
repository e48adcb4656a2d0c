/*
 * Qt tests for the device monitor window: how it reads and shows channels, reports failures,
 * pauses, writes after a question, and how the main window, the converter search and the update
 * dialog open it. Most tests build a Monitor over a FakeModbusDevice that records every request
 * and write; the whole-program tests build a Program whose fake echo, still clock and ending
 * runner let the update dialog run without delay. Program::Monitor_Opened_By queues a zero-delay
 * timer before the click or key, so the timer's lambda can read the opened monitor's widgets and
 * reject it before returning. The last test swaps the fake for the real Modbus client against
 * servers on loopback.
 */
#include "core/app/SharedState.h"
#include "core/lang/StringTable.h"
#include "core/project/ProjectStore.h"
#include "core/update/EchoCheck.h"
#include "core/update/ProgramRunner.h"
#include "core/update/UpdateParameters.h"
#include "core/update/UtilityLaunch.h"
#include "gui/FakeModbus.h"
#include "gui/GuiTestMain.h"
#include "gui/GuiTestSupport.h"
#include "gui/app/UOrdinoreFirmWare.h"
#include "gui/common/Colours.h"
#include "gui/common/Messages.h"
#include "gui/monitor/ChannelModel.h"
#include "gui/monitor/UDeviceMonitor.h"
#include "gui/monitor/UFindConverters.h"
#include "gui/update/UBoot.h"
#include "platform/Services.h"
#include "support/ModbusTestServer.h"
#include "support/TempFolder.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QtTest>

using namespace ordinor;
using test::FakeModbusDevice;
using test::ModbusRequest;

namespace {

// Fills the default strings so that the labels, tooltips and status lines compared below are the
// English texts.
StringTable English() {
    StringTable table;
    table.Fill_Default_Strings();
    return table;
}

MonitorTarget Target(int channels, bool one_per_register, bool out = true) {
    MonitorTarget target;
    target.Address = "127.0.0.7";
    target.Port = 1502;
    target.Dmx_Out = out;
    target.Map.Channel_Count = channels;
    target.Map.One_Channel_Per_Register = one_per_register;
    return target;
}

// A monitor showing, with its device.
struct Monitor {
    // Declared before Window, so the table is built before the window and destroyed after it.
    StringTable Strings = English();
    // Shared with the factory handed to the window, so the test can set registers and read the
    // request log through its own pointer, even after Window is reset.
    std::shared_ptr<FakeModbusDevice> Device = std::make_shared<FakeModbusDevice>();
    std::unique_ptr<TFDeviceMonitor> Window;

    // `before_show` runs between building and showing, so registers and the combo boxes are set
    // before the window is shown.
    explicit Monitor(const MonitorTarget& target, const std::function<void(Monitor&)>& before_show = {}) {
        Window = std::make_unique<TFDeviceMonitor>(Strings, target, test::Factory_For(Device));
        if (before_show)
            before_show(*this);
        Window->show();
    }
    // Finds a child widget by object name; findChild gives nullptr when no such child exists.
    template <typename T> T* Child(const char* name) const { return Window->findChild<T*>(name); }
    QString Status() const { return Child<QLabel>("L_Status")->text(); }
    ChannelModel* Model() const { return Window->Channels(); }
    // Channels are counted from 1 and rows from 0: channel 1 is row 0.
    QString Shown_Value(int channel) const {
        return Model()->index(channel - 1, ChannelModel::Value_Column).data().toString();
    }
    // Selects whole rows for channels first..last. Select adds to any current selection rather
    // than replacing it.
    void Select(int first, int last) const {
        auto* table = Child<QTableView>("TV_Channels");
        table->selectionModel()->select(
            QItemSelection(Model()->index(first - 1, 0),
                           Model()->index(last - 1, ChannelModel::Column_Count - 1)),
            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
};

// Every echo request answered at once.
class AnsweringEcho final : public EchoClient {
public:
    // Answers at once with a fixed count, never calling the given function.
    std::size_t Echo(const std::string&, std::string_view, int, const std::function<void()>&) override {
        return 20;
    }
};

// Time moves only when Sleep_Ms is called and starts at 0, so waits in the update dialog add up
// without real delay.
class StillClock final : public Clock {
public:
    std::int64_t Tick_Ms() override { return now; }
    void Sleep_Ms(int milliseconds) override { now += milliseconds; }
    std::int64_t now = 0;
};

// The update utility, ending as told.
class EndingRunner final : public ProgramRunner {
public:
    // Ignores the program, arguments and output and returns whatever `end` holds. The tests set
    // `end` per case to make the utility end, still run or not start.
    ProgramEnd Start_Program(const std::filesystem::path&, const std::string&, int,
                             const std::function<void()>&, std::string&, int) override {
        return end;
    }
    // Reports no host program.
    std::optional<std::filesystem::path> Windows_Program_Host() const override { return std::nullopt; }
    ProgramEnd end = ProgramEnd::Ended;
};

// The program with a project "Hall" whose converter is an input at 127.0.0.5:1502 with 48 channels,
// one per register, and a fake converter behind every Modbus client.
struct Program {
    // The temporary program folder that AppFolders is built from, and where Make_Project writes
    // its files.
    test::TempFolder Folder;
    test::RecordingLinkOpener Links;
    std::shared_ptr<FakeModbusDevice> Device = std::make_shared<FakeModbusDevice>();
    std::unique_ptr<TFOrdinoreFirmWare> Window;
    AnsweringEcho Echo;
    StillClock Clock;
    EndingRunner Runner;

    // The Modbus factory and the boot services are set before any test opens a monitor or an
    // update, so none reaches a real network or program.
    Program() {
        Window = std::make_unique<TFOrdinoreFirmWare>(AppFolders::From_Folder(Folder.Path()), Links);
        Window->Set_Modbus_Factory(test::Factory_For(Device));
        Window->Boot()->Set_Services(Echo, Runner, Clock);
    }
    SharedState& State() const { return Window->State(); }
    void Make_Project() {
        Create_Project(State().Folders, "Hall");
        State().Project.Activate(State().Folders, "Hall");
        Folder.Write(
            "PROJECTS/Hall/ParGen.xml",
            "<Par_Gen><DMX_DMX>0</DMX_DMX><DMX_Num_Channels>48</DMX_Num_Channels>"
            "<Modbus_TCP_Slave_IP1>127</Modbus_TCP_Slave_IP1><Modbus_TCP_Slave_IP2>0</Modbus_TCP_Slave_IP2>"
            "<Modbus_TCP_Slave_IP3>0</Modbus_TCP_Slave_IP3><Modbus_TCP_Slave_IP4>5</Modbus_TCP_Slave_IP4>"
            "<Modbus_TCP_Slave_Port>1502</Modbus_TCP_Slave_Port>"
            "<Modbus_TCP_Slave_DMX_Map>1</Modbus_TCP_Slave_DMX_Map></Par_Gen>");
        // The maker's files, which a real program folder has beside the program.
        Folder.Write(Update_Utility_File(Folder.Path()).filename(), "utility");
        // The firmware image goes in MASTER under the file name Firmware_Image_File chooses for
        // that folder.
        Folder.Write(std::filesystem::path("MASTER") /
                         Firmware_Image_File(Folder.Path() / "MASTER").filename(),
                     "image");
    }
    QPushButton* Button(QWidget* window, const char* name) const {
        return window->findChild<QPushButton*>(name);
    }

    // What the monitor opened by `open` (a click, a key) showed, once it had read the converter; empty
    // when no monitor opened.
    struct Seen {
        bool Opened = false;
        QString Address, Port, Project, Reason;
        std::string Connected_To;
    };
    // The timer is queued before `open` runs, so when `open` shows the monitor and runs its event
    // loop, the lambda runs inside it. It reads the widgets and rejects the monitor, which lets
    // `open` return with `seen` filled.
    Seen Monitor_Opened_By(QWidget* over, const std::function<void()>& open) {
        Seen seen;
        // The device is the same for every monitor opened: only a connection from this one counts.
        const std::size_t connections_before = Device->Connected_To().size();
        QTimer::singleShot(0, over, [&] {
            auto* monitor = over->findChild<TFDeviceMonitor*>();
            if (!monitor)
                return;
            seen.Opened = monitor->isVisible();
            // Waits, processing events, until this monitor has made its own connection, so
            // `back()` below is its address.
            QTRY_VERIFY(Device->Connected_To().size() > connections_before);
            seen.Connected_To = Device->Connected_To().back();
            seen.Address = monitor->findChild<QLineEdit*>("E_Address")->text();
            seen.Port = monitor->findChild<QSpinBox*>("SE_Port")->text();
            seen.Project = monitor->findChild<QLabel*>("L_Project")->text();
            const auto* reason = monitor->findChild<QLabel*>("L_Reason");
            // A hidden reason label gives an empty string, so tests can compare it with QString()
            // when there is nothing to say.
            seen.Reason = reason->isVisibleTo(monitor) ? reason->text() : QString();
            monitor->reject();
        });
        open();
        // A monitor that did not open leaves the timer pending: let it pass.
        QCoreApplication::processEvents();
        return seen;
    }
};

} // namespace

// Each private slot is one QtTest test, run in order by the test main below.
class TestDeviceMonitor : public QObject {
    Q_OBJECT

private slots:
    // The registers as the converter holds them, read in blocks of at most 125, and the channels shown.
    void valuesAreShownInBothMappings() {
        // One mapping and register layout, with the requests one refresh should make and the
        // values it should show.
        struct Case {
            const char* Name;
            int Channels;
            bool One_Per_Register;
            int Byte_Order; // 0 high byte first, 1 low byte first
            int Kind;       // 0 holding, 1 input
            int Start;
            // Pairs of register address and value, set in holding or input registers by Kind
            // before the window is shown.
            std::vector<std::pair<int, std::uint16_t>> Registers;
            // Function 3 reads holding registers and 4 reads input registers, then the start
            // address and the register count. 24 channels take 12 registers at two per register,
            // or 24 at one per register.
            std::vector<ModbusRequest> Reads; // of one refresh
            std::vector<QString> Shown;       // channels 1, 2, 3, ...
        };
        // Worked values: 0x0102 high byte first gives channels 1 and 2; low byte first gives 2 and
        // 1. 0xFF00 gives 255 and 0. In the last case 512 channels at two per register need 256
        // registers, read as 125 + 125 + 6. Register 255 holds 0x0A0B, which is channels 511 and
        // 512 as 10 and 11.
        const Case cases[] = {
            {"two per register, high byte first",
             24,
             false,
             0,
             0,
             0,
             {{0, 0x0102}, {1, 0xFF00}},
             {{3, 0, 12, {}}},
             {"1", "2", "255", "0"}},
            {"two per register, low byte first",
             24,
             false,
             1,
             0,
             0,
             {{0, 0x0102}, {1, 0xFF00}},
             {{3, 0, 12, {}}},
             {"2", "1", "0", "255"}},
            // A register above 255 shows its low byte.
            {"one per register",
             24,
             true,
             0,
             0,
             0,
             {{0, 0x0005}, {1, 0x01FF}, {2, 0x0080}},
             {{3, 0, 24, {}}},
             {"5", "255", "128"}},
            {"input registers from 100",
             24,
             true,
             0,
             1,
             100,
             {{100, 7}, {101, 9}},
             {{4, 100, 24, {}}},
             {"7", "9"}},
            {"512 channels in three requests",
             512,
             false,
             0,
             0,
             0,
             {{255, 0x0A0B}},
             {{3, 0, 125, {}}, {3, 125, 125, {}}, {3, 250, 6, {}}},
             {"0"}},
        };
        // Each case has its own monitor and fresh device, so requests and registers from one case
        // never reach another.
        for (const Case& c : cases) {
            Monitor monitor(Target(c.Channels, c.One_Per_Register), [&](Monitor& m) {
                for (const auto& [address, value] : c.Registers)
                    c.Kind == 0 ? m.Device->Set_Holding(address, value) : m.Device->Set_Input(address, value);
                m.Child<QComboBox>("CB_Byte_Order")->setCurrentIndex(c.Byte_Order);
                m.Child<QComboBox>("CB_Register_Kind")->setCurrentIndex(c.Kind);
                m.Child<QSpinBox>("SE_Start_Register")->setValue(c.Start);
            });
            // Waits until the model reports the case's last channel as known, that is, until a
            // read has covered every channel.
            QTRY_VERIFY2(monitor.Model()->Is_Known(c.Channels), c.Name);
            for (std::size_t i = 0; i < c.Shown.size(); ++i)
                QCOMPARE(monitor.Shown_Value(static_cast<int>(i) + 1), c.Shown[i]);
            if (c.Channels == 512) {
                QCOMPARE(monitor.Shown_Value(511), QString("10"));
                QCOMPARE(monitor.Shown_Value(512), QString("11"));
            }
            // The monitor keeps refreshing, so the log holds several refreshes. Only the last
            // Reads.size() requests are compared, as one refresh.
            const std::vector<ModbusRequest> requests = monitor.Device->Requests();
            QVERIFY2(requests.size() >= c.Reads.size(), c.Name);
            const std::vector<ModbusRequest> last(
                requests.end() - static_cast<std::ptrdiff_t>(c.Reads.size()), requests.end());
            QVERIFY2(last == c.Reads, c.Name);
            // The first connection made goes to the target's address and port.
            QCOMPARE(monitor.Device->Connected_To().front(), std::string("127.0.0.7:1502"));
            QVERIFY2(monitor.Status().startsWith("Connected to 127.0.0.7:1502"),
                     qPrintable(monitor.Status()));
        }
    }

    // Only the rows whose value changed are repainted.
    void aRefreshTouchesOnlyTheChangedRows() {
        // The model alone, without a window. The first Set_Values comes before the spy, so its
        // signals are not counted.
        ChannelModel model;
        model.Set_Channel_Count(10);
        model.Set_Values(QByteArray(10, '\0'));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QByteArray values(10, '\0');
        values[2] = 5;
        values[3] = 6;
        values[8] = 1;
        // Rows 2 and 3 change side by side and give one dataChanged from 2 to 3; row 8 alone gives
        // a second one from 8 to 8.
        model.Set_Values(values);
        QCOMPARE(changed.size(), 2);
        QCOMPARE(changed[0][0].toModelIndex().row(), 2);
        QCOMPARE(changed[0][1].toModelIndex().row(), 3);
        QCOMPARE(changed[1][0].toModelIndex().row(), 8);
        QCOMPARE(changed[1][1].toModelIndex().row(), 8);
        // The same values again change nothing, so no signal is sent and the count stays at 2.
        model.Set_Values(values);
        QCOMPARE(changed.size(), 2);
    }

    // Each failure in the status line by what it was; the reads go on and show values again once the
    // converter answers.
    void aFailureIsShownAndTheReadsCarryOn() {
        struct Case {
            ModbusError Error;
            QString Shown;
        };
        // An exception with a text shows the text and its code; without a text only the code.
        // Refused and broken connections each get their own wording.
        const Case cases[] = {
            {ModbusError(ModbusFailure::Exception, "Illegal data address", 2),
             "Illegal data address (Modbus exception 2)"},
            {ModbusError(ModbusFailure::Exception, "", 42), "Modbus exception 42"},
            {ModbusError(ModbusFailure::Refused, "Connection refused"),
             "Connection refused: nothing listens on this port"},
            {ModbusError(ModbusFailure::Connection, "Connection reset by peer"),
             "Connection failed: Connection reset by peer"},
        };
        for (const Case& c : cases) {
            // Register 0 holds 41, so channel 1 shows 41 once the first read has arrived.
            Monitor monitor(Target(24, true), [&](Monitor& m) { m.Device->Set_Holding(0, 41); });
            QTRY_COMPARE(monitor.Shown_Value(1), QString("41"));
            QVERIFY(!monitor.Model()->Is_Stale());
            // Every later request fails with this error until Fail_With(std::nullopt) clears it.
            monitor.Device->Fail_With(c.Error);
            QTRY_VERIFY2(monitor.Status().contains(c.Shown), qPrintable(monitor.Status()));
            // A failing status begins with the address and port, a good one with "Connected to".
            QVERIFY2(monitor.Status().startsWith("127.0.0.7:1502"), qPrintable(monitor.Status()));
            // The last values stay, marked as no longer the converter's.
            QCOMPARE(monitor.Shown_Value(1), QString("41"));
            QVERIFY(monitor.Model()->Is_Stale());
            // The value is changed before the failure is cleared, so seeing 42 proves a new read
            // arrived rather than the stale 41 still showing.
            monitor.Device->Set_Holding(0, 42);
            monitor.Device->Fail_With(std::nullopt);
            QTRY_COMPARE(monitor.Shown_Value(1), QString("42"));
            QVERIFY(!monitor.Model()->Is_Stale());
            QVERIFY2(monitor.Status().startsWith("Connected to"), qPrintable(monitor.Status()));
        }
    }

    // A converter that does not answer holds the worker, never the window: it still takes clicks and
    // closes while the request waits.
    void aRequestWithoutAnswerLeavesTheWindowWorking() {
        // Hold keeps the first request waiting until Release. Someone_Waits tells the test that
        // the worker is blocked in it.
        Monitor monitor(Target(24, true), [](Monitor& m) { m.Device->Hold(); });
        QTRY_VERIFY(monitor.Device->Someone_Waits());
        auto* pause = monitor.Child<QPushButton>("Btn_Pause");
        QTest::mouseClick(pause, Qt::LeftButton);
        QCOMPARE(pause->text(), QString("Resume"));
        QTest::mouseClick(pause, Qt::LeftButton);
        QCOMPARE(pause->text(), QString("Pause"));
        monitor.Window->reject();
        QVERIFY(!monitor.Window->isVisible());
        // Counts the requests before the window is destroyed, while the worker is still stuck in
        // one.
        const std::size_t asked = monitor.Device->Request_Count();
        monitor.Window.reset();
        // The worker's request ends; it asks nothing more and tells no window.
        monitor.Device->Release();
        // Three refresh periods would give the worker time to ask again if it kept going.
        QTest::qWait(3 * MonitorWorker::Refresh_Period_Ms);
        QCOMPARE(monitor.Device->Request_Count(), asked);
    }

    // Pause stops new requests after at most the refresh under way, and Resume starts them again.
    void pauseStopsTheRequests() {
        Monitor monitor(Target(24, true));
        // At least two requests show that refreshing is under way before the pause.
        QTRY_VERIFY(monitor.Device->Request_Count() >= 2);
        QTest::mouseClick(monitor.Child<QPushButton>("Btn_Pause"), Qt::LeftButton);
        QVERIFY(!monitor.Window->Is_Running());
        // A refresh may still have been under way, and the worker takes the pause after it.
        QTest::qWait(6 * MonitorWorker::Refresh_Period_Ms);
        // After six periods any refresh under way has ended, so this count is the paused one; five
        // more periods must not change it.
        const std::size_t paused_at = monitor.Device->Request_Count();
        QTest::qWait(5 * MonitorWorker::Refresh_Period_Ms);
        QCOMPARE(monitor.Device->Request_Count(), paused_at);
        QTest::mouseClick(monitor.Child<QPushButton>("Btn_Pause"), Qt::LeftButton);
        QTRY_VERIFY(monitor.Device->Request_Count() > paused_at);
    }

    // Set writes only to an output converter and only after Yes: function 6 for one register,
    // function 16 for more, a shared register keeping its other channel as the converter has it.
    void setWritesAfterTheQuestion() {
        // Holding 0 is 0x1122 and holding 1 is 0x3344. One per register: channel 3 is register 2,
        // and channels 2 to 5 are registers 1 to 4. Two per register, high byte first: channel 3
        // is the high byte of register 1, so 200 = 0xC8 gives 0xC844. Channels 2 and 3 are the low
        // byte of register 0 (0x11C8) and the high byte of register 1.
        struct Case {
            const char* Name;
            bool Out;
            bool One_Per_Register;
            bool Answer;
            int First, Last;
            std::vector<ModbusRequest> Writes;
        };
        const Case cases[] = {
            {"one channel", true, true, true, 3, 3, {{6, 2, 1, {200}}}},
            {"a range", true, true, true, 2, 5, {{16, 1, 4, {200, 200, 200, 200}}}},
            // Channel 4 shares register 1 with channel 3 and keeps its 0x44.
            {"one channel of a shared register", true, false, true, 3, 3, {{6, 1, 1, {0xC844}}}},
            {"two shared registers", true, false, true, 2, 3, {{16, 0, 2, {0x11C8, 0xC844}}}},
            {"answered No", true, true, false, 3, 3, {}},
        };
        for (const Case& c : cases) {
            // Records each message shown and answers the next question with Answer, so the
            // question does not wait for a person.
            MessageRecorder messages;
            messages.Set_Next_Answer(c.Answer);
            Monitor monitor(Target(24, c.One_Per_Register, c.Out), [](Monitor& m) {
                m.Device->Set_Holding(0, 0x1122);
                m.Device->Set_Holding(1, 0x3344);
            });
            QTRY_VERIFY(monitor.Model()->Is_Known(24));
            monitor.Select(c.First, c.Last);
            monitor.Child<QSpinBox>("SE_Set_Value")->setValue(200);
            auto* set = monitor.Child<QPushButton>("Btn_Set");
            QVERIFY2(set->isEnabled(), c.Name);
            QTest::mouseClick(set, Qt::LeftButton);
            // Exactly one question per click, and it names the converter's address.
            QCOMPARE(messages.Shown().size(), size_t(1));
            QCOMPARE(messages.Shown()[0].Kind, MessageKind::Question);
            QVERIFY2(messages.Shown()[0].Text.contains("live DMX output of the converter at 127.0.0.7"),
                     qPrintable(messages.Shown()[0].Text));
            // Answered No: after three refresh periods the device must still have seen no write.
            if (c.Writes.empty()) {
                QTest::qWait(3 * MonitorWorker::Refresh_Period_Ms);
                QVERIFY2(monitor.Device->Writes().empty(), c.Name);
                continue;
            }
            // Waits until the expected number of writes has arrived, then compares each one whole.
            QTRY_VERIFY2(monitor.Device->Writes().size() == c.Writes.size(), c.Name);
            QVERIFY2(monitor.Device->Writes() == c.Writes, c.Name);
            // The next read brings the written value back into the table.
            QTRY_COMPARE(monitor.Shown_Value(c.First), QString("200"));
        }
    }

    // A selected row's bar stands out from the rest of its scale whether the focus is in the table or in
    // the value box (where a style may paint the selection pale).
    void theBarsOfSelectedRowsStayReadableWhileTheValueIsTyped() {
        // Every channel at 100, so each bar is filled to the same width.
        Monitor monitor(Target(24, true), [](Monitor& m) {
            for (int address = 0; address < 24; ++address)
                m.Device->Set_Holding(address, 100);
        });
        QVERIFY(QTest::qWaitForWindowExposed(monitor.Window.get()));
        QTRY_VERIFY(monitor.Model()->Is_Known(24));
        auto* table = monitor.Child<QTableView>("TV_Channels");
        monitor.Select(1, 3);
        // The table with focus and the value box with focus; each is checked on the same grab.
        for (QWidget* focus : {static_cast<QWidget*>(table), static_cast<QWidget*>(monitor.Child<QSpinBox>("SE_Set_Value"))}) {
            focus->setFocus();
            QTRY_VERIFY(focus->hasFocus());
            // The grab is in device pixels, so logical coordinates are multiplied by the ratio
            // before reading a pixel.
            const QImage image = table->viewport()->grab().toImage();
            const qreal ratio = image.devicePixelRatio();
            for (int row : {0, 2}) {
                const QRect cell = table->visualRect(monitor.Model()->index(row, ChannelModel::Level_Column));
                // The bar frame is the cell less 3 pixels on each side. Inside a 1-pixel border
                // the filled part is 100/255 of the width. For example, a frame 202 wide has 200
                // inside, filled 78; the bar is sampled at x 40 and the rest at 1 + 78 + 61 = 140,
                // each in the middle of its part.
                const QRect frame = cell.adjusted(3, 3, -3, -3);
                const int filled = (frame.width() - 2) * 100 / 255;
                const auto at = [&](int x) {
                    return image.pixelColor(QPoint(int((frame.left() + x) * ratio), int(frame.center().y() * ratio)));
                };
                const QColor bar = at(1 + filled / 2);
                const QColor rest = at(1 + filled + (frame.width() - 2 - filled) / 2);
                QVERIFY2(Contrast_Ratio(bar, rest) >= Picture_Contrast,
                         qPrintable(QString("%1, row %2: bar %3 on %4")
                                        .arg(focus->objectName())
                                        .arg(row + 1)
                                        .arg(bar.name(), rest.name())));
            }
        }
    }

    // A converter whose DMX port is an input: the channels come from the line, nothing is written.
    void anInputConverterCannotBeSet() {
        // Yes is prepared so that any question shown would not block; the test expects none.
        MessageRecorder messages;
        messages.Set_Next_Answer(true);
        Monitor monitor(Target(24, true, false));
        QTRY_VERIFY(monitor.Model()->Is_Known(24));
        monitor.Select(1, 2);
        auto* set = monitor.Child<QPushButton>("Btn_Set");
        QVERIFY(!set->isEnabled());
        QVERIFY(!monitor.Child<QSpinBox>("SE_Set_Value")->isEnabled());
        QVERIFY(set->toolTip().contains("input (IN)"));
        // Calls the slot directly, past the disabled button, so the slot itself must refuse an
        // input converter.
        monitor.Window->Btn_SetClick();
        QTest::qWait(3 * MonitorWorker::Refresh_Period_Ms);
        QVERIFY(messages.Shown().empty());
        QVERIFY(monitor.Device->Writes().empty());
    }

    // An address that is none is said so, and the reads keep the last good one.
    void anAddressThatIsNoneIsRefused() {
        // Channel 1 known means the monitor has connected and read at least once.
        Monitor monitor(Target(24, true));
        QTRY_VERIFY(monitor.Model()->Is_Known(1));
        auto* address = monitor.Child<QLineEdit>("E_Address");
        // 300 is not an octet; the status names the error and quotes the rejected text.
        address->setText("127.0.0.300");
        emit address->editingFinished();
        QVERIFY2(monitor.Status().contains("Not an IPv4 address") && monitor.Status().contains("127.0.0.300"),
                 qPrintable(monitor.Status()));
        address->setText(" 127.0.0.009 ");
        emit address->editingFinished();
        QTRY_VERIFY(monitor.Device->Connected_To().back() == "127.0.0.9:1502");
    }

    // From the main window by its button and its key, on the project's converter; without a project on
    // the defaults, saying so.
    void theMainWindowOpensTheMonitorOnTheProject() {
        MessageRecorder messages;
        Program program;
        TFOrdinoreFirmWare& main = *program.Window;
        main.show();
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        auto* button = program.Button(&main, "Btn_Monitor");
        QVERIFY(button && button->isVisible());
        QVERIFY(button->toolTip().contains("Ctrl+M"));

        Program::Seen seen =
            program.Monitor_Opened_By(&main, [&] { QTest::mouseClick(button, Qt::LeftButton); });
        QVERIFY(seen.Opened);
        QCOMPARE(seen.Address, QString("192.168.0.5"));
        QVERIFY2(seen.Reason.contains("None Configuration Opened"), qPrintable(seen.Reason));

        // With "Hall" active, Ctrl+M opens the monitor on the project's converter, with its
        // channel label and no reason shown.
        program.Make_Project();
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        seen =
            program.Monitor_Opened_By(&main, [&] { QTest::keyClick(&main, Qt::Key_M, Qt::ControlModifier); });
        QVERIFY(seen.Opened);
        QCOMPARE(seen.Address, QString("127.0.0.5"));
        QCOMPARE(seen.Port, QString("1502"));
        QCOMPARE(seen.Connected_To, std::string("127.0.0.5:1502"));
        QCOMPARE(seen.Project,
                 QString("DMX: IN  \u00b7  Channel Number: 48  \u00b7  Map one DMX Channel in one Register"));
        QCOMPARE(seen.Reason, QString());
        QVERIFY(messages.Shown().empty());
    }

    // The main window's search button and key open the converter search itself; closed without a
    // choice, nothing else opens.
    void theMainWindowOpensTheSearch() {
        MessageRecorder messages;
        Program program;
        TFOrdinoreFirmWare& main = *program.Window;
        main.show();
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        auto* find = program.Button(&main, "Btn_Find_Converters");
        QVERIFY(find->toolTip().contains("Ctrl+F"));
        // Once by click and once by Ctrl+F. The timer rejects the search dialog so the click or
        // key returns, and with no choice made no monitor may exist afterwards.
        for (const bool by_key : {false, true}) {
            bool shown = false;
            QTimer::singleShot(0, &main, [&] {
                auto* search = main.findChild<TFFindConverters*>();
                shown = search && search->isVisible();
                if (search)
                    search->reject();
            });
            if (by_key)
                QTest::keyClick(&main, Qt::Key_F, Qt::ControlModifier);
            else
                QTest::mouseClick(find, Qt::LeftButton);
            QVERIFY(shown);
            QVERIFY(!main.findChild<TFDeviceMonitor*>());
            // The search had the focus, so the main window is activated again before the next key
            // is sent.
            main.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&main));
        }
        QVERIFY(messages.Shown().empty());
    }

    // A converter the search found goes into the monitor on its address and port, with the project's
    // channels, or into the update with its address in the boxes.
    void aFoundConverterGoesIntoTheMonitorOrTheUpdate() {
        MessageRecorder messages;
        Program program;
        program.Make_Project();
        TFOrdinoreFirmWare& main = *program.Window;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        ConverterChoice choice;
        int searches = 0;
        // Replaces the search dialog with a function that counts calls and returns `choice`.
        // `choice` is captured by reference, so each later assignment takes effect on the next
        // click.
        main.Set_Converter_Search([&](QWidget*) {
            ++searches;
            return choice;
        });
        auto* find = program.Button(&main, "Btn_Find_Converters");
        QVERIFY(find && find->isVisible());

        // A Monitor choice opens the monitor on the chosen address and port, with the project's 48
        // channels.
        choice = {ConverterAction::Monitor, "127.0.0.9", 1602};
        Program::Seen seen =
            program.Monitor_Opened_By(&main, [&] { QTest::mouseClick(find, Qt::LeftButton); });
        QCOMPARE(searches, 1);
        QVERIFY(seen.Opened);
        QCOMPARE(seen.Connected_To, std::string("127.0.0.9:1602"));
        QVERIFY2(seen.Project.contains("Channel Number: 48"), qPrintable(seen.Project));

        // An Update choice opens the update dialog with the address split across its four boxes.
        choice = {ConverterAction::Update, "127.0.0.8", 502};
        TFBoot* boot = main.Boot();
        QStringList boxes;
        QTimer::singleShot(0, boot, [&] {
            for (int i = 1; i <= 4; ++i)
                boxes << boot->findChild<QLineEdit*>(QString("E_IP%1").arg(i))->text();
            boot->reject();
        });
        QTest::mouseClick(find, Qt::LeftButton);
        QCOMPARE(boxes, QStringList({"127", "0", "0", "8"}));
        // Only that once: the update from its own button offers the remembered address again.
        main.State().Settings.IP_Address = "127.0.0.4";
        boxes.clear();
        QTimer::singleShot(0, boot, [&] {
            boxes << boot->findChild<QLineEdit*>("E_IP4")->text();
            boot->reject();
        });
        QTest::mouseClick(program.Button(&main, "Btn_CreateBin"), Qt::LeftButton);
        QCOMPARE(boxes, QStringList({"4"}));

        // A default choice opens neither window.
        choice = {};
        seen = program.Monitor_Opened_By(&main, [&] { QTest::mouseClick(find, Qt::LeftButton); });
        QVERIFY(!seen.Opened);
        QVERIFY(messages.Shown().empty());
    }

    // Once the update utility has ended, the update dialog offers the monitor: on the project's address
    // after a new configuration, on the address updated after firmware alone.
    void theUpdateOffersTheMonitorOnceTheUtilityHasEnded() {
        struct Case {
            int Option;
            ProgramEnd End;
            bool Offered;
            std::string Connected_To;
        };
        const Case cases[] = {
            {Configuration_Only, ProgramEnd::Ended, true, "127.0.0.5:1502"},
            {Firmware_And_Configuration, ProgramEnd::Ended, true, "127.0.0.5:1502"},
            {Firmware_Only, ProgramEnd::Ended, true, "127.0.0.4:1502"},
            {Configuration_Only, ProgramEnd::Still_Running, false, ""},
            {Configuration_Only, ProgramEnd::Not_Started, false, ""},
        };
        for (const Case& c : cases) {
            MessageRecorder messages;
            Program program;
            program.Make_Project();
            // Each case has its own Program, so the runner's result and the dialog's state start
            // fresh.
            program.Runner.end = c.End;
            TFBoot* boot = program.Window->Boot();
            boot->show();
            QVERIFY(QTest::qWaitForWindowExposed(boot));
            auto* check = program.Button(boot, "Btn_Check_Converter");
            // Before an update the check button is hidden.
            QVERIFY(!check->isVisible());
            // Fills the boxes with 127.0.0.4.
            for (int i = 1; i <= 4; ++i)
                boot->findChild<QLineEdit*>(QString("E_IP%1").arg(i))
                    ->setText(i == 1   ? "127"
                              : i == 4 ? "4"
                                       : "0");
            boot->findChild<QComboBox*>("CB_Update_Options")->setCurrentIndex(c.Option);
            // The runner returns at once and the clock never waits, so the compare right after the
            // click sees the finished update.
            QTest::mouseClick(program.Button(boot, "Btn_Update"), Qt::LeftButton);
            QCOMPARE(check->isVisible(), c.Offered);
            if (!c.Offered)
                continue;
            QCOMPARE(check->text(), QString("Check the Converter"));
            const Program::Seen seen =
                program.Monitor_Opened_By(boot, [&] { QTest::mouseClick(check, Qt::LeftButton); });
            QVERIFY(seen.Opened);
            QCOMPARE(seen.Connected_To, c.Connected_To);
            // Closing and showing the dialog again must hide the check until the next update ends.
            boot->reject();
            // The next showing starts without it.
            boot->show();
            QVERIFY(!check->isVisible());
            boot->reject();
        }
    }

    // Through the real client to a server on loopback: the values read, a write that arrives, and a
    // server that never answers shown as such while the window goes on working.
    void aConverterOnLoopback() {
        MessageRecorder messages;
        StringTable strings = English();
        // A real server on loopback with the same two holding registers the fake tests use.
        test::ModbusTestServer server;
        server.Holding()[0] = 0x1122;
        server.Holding()[1] = 0x3344;
        MonitorTarget target = Target(24, false);
        target.Address = server.Address();
        target.Port = server.Port();
        {
            // Each call of the factory makes a real Modbus client.
            TFDeviceMonitor monitor(strings, target, [] { return Make_Modbus_Client(); });
            monitor.show();
            QTRY_VERIFY(monitor.Channels()->Is_Known(24));
            // High byte first by default: channel 1 is 0x11 from 0x1122 and channel 4 is 0x44 from
            // 0x3344.
            QCOMPARE(monitor.Channels()->Value(1), 0x11);
            QCOMPARE(monitor.Channels()->Value(4), 0x44);
            // Row 2 is channel 3; selecting one index with Rows selects the whole row.
            monitor.findChild<QTableView*>("TV_Channels")
                ->selectionModel()
                ->select(monitor.Channels()->index(2, 0),
                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
            monitor.findChild<QSpinBox*>("SE_Set_Value")->setValue(7);
            messages.Set_Next_Answer(true);
            QTest::mouseClick(monitor.findChild<QPushButton*>("Btn_Set"), Qt::LeftButton);
            // Channel 3 is the high byte of register 1; the write keeps channel 4 at 0x44, so the
            // server holds 0x0744.
            QTRY_COMPARE(monitor.Channels()->Value(3), 7);
            QCOMPARE(monitor.Channels()->Value(4), 0x44);
        }
        QCOMPARE(server.Holding()[1], std::uint16_t(0x0744));

        test::ModbusTestServerOptions silent_options;
        silent_options.Behaviour = test::ServerBehaviour::Silent;
        // This server takes the connection but never answers. Pause and Resume must still react at
        // once, the status must in time say no answer came, and channel 1 must never become known.
        test::ModbusTestServer silent(silent_options);
        target.Port = silent.Port();
        TFDeviceMonitor monitor(strings, target, [] { return Make_Modbus_Client(); });
        monitor.show();
        auto* pause = monitor.findChild<QPushButton*>("Btn_Pause");
        QTest::mouseClick(pause, Qt::LeftButton);
        QCOMPARE(pause->text(), QString("Resume"));
        QTest::mouseClick(pause, Qt::LeftButton);
        const auto* status = monitor.findChild<QLabel*>("L_Status");
        QTRY_VERIFY2(status->text().contains("No answer in time"), qPrintable(status->text()));
        QVERIFY(!monitor.Channels()->Is_Known(1));
    }
};

// Q_OBJECT in a .cpp file needs the moc output included after the class, as on the next line.
ORDINOR_GUI_TEST_MAIN(TestDeviceMonitor)
#include "TestDeviceMonitor.moc"
