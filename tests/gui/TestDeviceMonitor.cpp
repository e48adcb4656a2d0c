#include "core/app/SharedState.h"
#include "core/lang/StringTable.h"
#include "core/project/ProjectStore.h"
#include "core/update/EchoCheck.h"
#include "core/update/ProgramRunner.h"
#include "core/update/UpdateParameters.h"
#include "core/update/UtilityLaunch.h"
#include "gui/FakeModbus.h"
#include "gui/GuiTestSupport.h"
#include "gui/app/UOrdinoreFirmWare.h"
#include "gui/common/Messages.h"
#include "gui/monitor/ChannelModel.h"
#include "gui/monitor/UDeviceMonitor.h"
#include "gui/update/UBoot.h"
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
    StringTable Strings = English();
    std::shared_ptr<FakeModbusDevice> Device = std::make_shared<FakeModbusDevice>();
    std::unique_ptr<TFDeviceMonitor> Window;

    explicit Monitor(const MonitorTarget& target, const std::function<void(Monitor&)>& before_show = {}) {
        Window = std::make_unique<TFDeviceMonitor>(Strings, target, test::Factory_For(Device));
        if (before_show)
            before_show(*this);
        Window->show();
    }
    template <typename T> T* Child(const char* name) const { return Window->findChild<T*>(name); }
    QString Status() const { return Child<QLabel>("L_Status")->text(); }
    ChannelModel* Model() const { return Window->Channels(); }
    QString Shown_Value(int channel) const {
        return Model()->index(channel - 1, ChannelModel::Value_Column).data().toString();
    }
    void Select(int first, int last) const {
        auto* table = Child<QTableView>("TV_Channels");
        table->selectionModel()->select(
            QItemSelection(Model()->index(first - 1, 0), Model()->index(last - 1, ChannelModel::Column_Count - 1)),
            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
};

} // namespace

class TestDeviceMonitor : public QObject {
    Q_OBJECT

private slots:
    // The registers as the converter holds them, read in blocks of at most 125, and the channels shown.
    void valuesAreShownInBothMappings() {
        struct Case {
            const char* Name;
            int Channels;
            bool One_Per_Register;
            int Byte_Order; // 0 high byte first, 1 low byte first
            int Kind;       // 0 holding, 1 input
            int Start;
            std::vector<std::pair<int, std::uint16_t>> Registers;
            std::vector<ModbusRequest> Reads; // of one refresh
            std::vector<QString> Shown;       // channels 1, 2, 3, ...
        };
        const Case cases[] = {
            {"two per register, high byte first", 24, false, 0, 0, 0, {{0, 0x0102}, {1, 0xFF00}},
             {{3, 0, 12, {}}}, {"1", "2", "255", "0"}},
            {"two per register, low byte first", 24, false, 1, 0, 0, {{0, 0x0102}, {1, 0xFF00}},
             {{3, 0, 12, {}}}, {"2", "1", "0", "255"}},
            // A register above 255 shows its low byte.
            {"one per register", 24, true, 0, 0, 0, {{0, 0x0005}, {1, 0x01FF}, {2, 0x0080}},
             {{3, 0, 24, {}}}, {"5", "255", "128"}},
            {"input registers from 100", 24, true, 0, 1, 100, {{100, 7}, {101, 9}}, {{4, 100, 24, {}}}, {"7", "9"}},
            {"512 channels in three requests", 512, false, 0, 0, 0, {{255, 0x0A0B}},
             {{3, 0, 125, {}}, {3, 125, 125, {}}, {3, 250, 6, {}}}, {"0"}},
        };
        for (const Case& c : cases) {
            Monitor monitor(Target(c.Channels, c.One_Per_Register), [&](Monitor& m) {
                for (const auto& [address, value] : c.Registers)
                    c.Kind == 0 ? m.Device->Set_Holding(address, value) : m.Device->Set_Input(address, value);
                m.Child<QComboBox>("CB_Byte_Order")->setCurrentIndex(c.Byte_Order);
                m.Child<QComboBox>("CB_Register_Kind")->setCurrentIndex(c.Kind);
                m.Child<QSpinBox>("SE_Start_Register")->setValue(c.Start);
            });
            QTRY_VERIFY2(monitor.Model()->Is_Known(c.Channels), c.Name);
            for (std::size_t i = 0; i < c.Shown.size(); ++i)
                QCOMPARE(monitor.Shown_Value(static_cast<int>(i) + 1), c.Shown[i]);
            if (c.Channels == 512) {
                QCOMPARE(monitor.Shown_Value(511), QString("10"));
                QCOMPARE(monitor.Shown_Value(512), QString("11"));
            }
            const std::vector<ModbusRequest> requests = monitor.Device->Requests();
            QVERIFY2(requests.size() >= c.Reads.size(), c.Name);
            const std::vector<ModbusRequest> last(requests.end() - static_cast<std::ptrdiff_t>(c.Reads.size()),
                                                  requests.end());
            QVERIFY2(last == c.Reads, c.Name);
            QCOMPARE(monitor.Device->Connected_To().front(), std::string("127.0.0.7:1502"));
            QVERIFY2(monitor.Status().startsWith("Connected to 127.0.0.7:1502"), qPrintable(monitor.Status()));
        }
    }

    // Only the rows whose value changed are repainted.
    void aRefreshTouchesOnlyTheChangedRows() {
        ChannelModel model;
        model.Set_Channel_Count(10);
        model.Set_Values(QByteArray(10, '\0'));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QByteArray values(10, '\0');
        values[2] = 5;
        values[3] = 6;
        values[8] = 1;
        model.Set_Values(values);
        QCOMPARE(changed.size(), 2);
        QCOMPARE(changed[0][0].toModelIndex().row(), 2);
        QCOMPARE(changed[0][1].toModelIndex().row(), 3);
        QCOMPARE(changed[1][0].toModelIndex().row(), 8);
        QCOMPARE(changed[1][1].toModelIndex().row(), 8);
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
        const Case cases[] = {
            {ModbusError(ModbusFailure::Exception, "Illegal data address", 2), "Illegal data address (Modbus exception 2)"},
            {ModbusError(ModbusFailure::Exception, "", 42), "Modbus exception 42"},
            {ModbusError(ModbusFailure::Refused, "Connection refused"), "Connection refused: nothing listens on this port"},
            {ModbusError(ModbusFailure::Connection, "Connection reset by peer"), "Connection failed: Connection reset by peer"},
        };
        for (const Case& c : cases) {
            Monitor monitor(Target(24, true), [&](Monitor& m) { m.Device->Fail_With(c.Error); });
            QTRY_VERIFY2(monitor.Status().contains(c.Shown), qPrintable(monitor.Status()));
            QVERIFY2(monitor.Status().startsWith("127.0.0.7:1502"), qPrintable(monitor.Status()));
            QVERIFY(!monitor.Model()->Is_Known(1));
            monitor.Device->Set_Holding(0, 42);
            monitor.Device->Fail_With(std::nullopt);
            QTRY_COMPARE(monitor.Shown_Value(1), QString("42"));
            QVERIFY2(monitor.Status().startsWith("Connected to"), qPrintable(monitor.Status()));
        }
    }

    // A converter that does not answer holds the worker, never the window: it still takes clicks and
    // closes while the request waits.
    void aRequestWithoutAnswerLeavesTheWindowWorking() {
        Monitor monitor(Target(24, true), [](Monitor& m) { m.Device->Hold(); });
        QTRY_VERIFY(monitor.Device->Someone_Waits());
        auto* pause = monitor.Child<QPushButton>("Btn_Pause");
        QTest::mouseClick(pause, Qt::LeftButton);
        QCOMPARE(pause->text(), QString("Resume"));
        QTest::mouseClick(pause, Qt::LeftButton);
        QCOMPARE(pause->text(), QString("Pause"));
        monitor.Window->reject();
        QVERIFY(!monitor.Window->isVisible());
        const std::size_t asked = monitor.Device->Request_Count();
        monitor.Window.reset();
        // The worker's request ends; it asks nothing more and tells no window.
        monitor.Device->Release();
        QTest::qWait(3 * MonitorWorker::Refresh_Period_Ms);
        QCOMPARE(monitor.Device->Request_Count(), asked);
    }

    void pauseStopsTheRequests() {
        Monitor monitor(Target(24, true));
        QTRY_VERIFY(monitor.Device->Request_Count() >= 2);
        QTest::mouseClick(monitor.Child<QPushButton>("Btn_Pause"), Qt::LeftButton);
        QVERIFY(!monitor.Window->Is_Running());
        // One request may still have been under way.
        QTest::qWait(2 * MonitorWorker::Refresh_Period_Ms);
        const std::size_t paused_at = monitor.Device->Request_Count();
        QTest::qWait(5 * MonitorWorker::Refresh_Period_Ms);
        QCOMPARE(monitor.Device->Request_Count(), paused_at);
        QTest::mouseClick(monitor.Child<QPushButton>("Btn_Pause"), Qt::LeftButton);
        QTRY_VERIFY(monitor.Device->Request_Count() > paused_at);
    }

    // Set writes only to an output converter and only after Yes: function 6 for one register,
    // function 16 for more, a shared register keeping its other channel as the converter has it.
    void setWritesAfterTheQuestion() {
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
            QCOMPARE(messages.Shown().size(), size_t(1));
            QCOMPARE(messages.Shown()[0].Kind, MessageKind::Question);
            QVERIFY2(messages.Shown()[0].Text.contains("live DMX output of the converter at 127.0.0.7"),
                     qPrintable(messages.Shown()[0].Text));
            if (c.Writes.empty()) {
                QTest::qWait(3 * MonitorWorker::Refresh_Period_Ms);
                QVERIFY2(monitor.Device->Writes().empty(), c.Name);
                continue;
            }
            QTRY_VERIFY2(monitor.Device->Writes().size() == c.Writes.size(), c.Name);
            QVERIFY2(monitor.Device->Writes() == c.Writes, c.Name);
            QTRY_COMPARE(monitor.Shown_Value(c.First), QString("200"));
        }
    }

    // A converter whose DMX port is an input: the channels come from the line, nothing is written.
    void anInputConverterCannotBeSet() {
        MessageRecorder messages;
        messages.Set_Next_Answer(true);
        Monitor monitor(Target(24, true, false));
        QTRY_VERIFY(monitor.Model()->Is_Known(24));
        monitor.Select(1, 2);
        auto* set = monitor.Child<QPushButton>("Btn_Set");
        QVERIFY(!set->isEnabled());
        QVERIFY(!monitor.Child<QSpinBox>("SE_Set_Value")->isEnabled());
        QVERIFY(set->toolTip().contains("input (IN)"));
        monitor.Window->Btn_SetClick();
        QTest::qWait(3 * MonitorWorker::Refresh_Period_Ms);
        QVERIFY(messages.Shown().empty());
        QVERIFY(monitor.Device->Writes().empty());
    }

    // An address that is none is said so, and the reads keep the last good one.
    void anAddressThatIsNoneIsRefused() {
        Monitor monitor(Target(24, true));
        QTRY_VERIFY(monitor.Model()->Is_Known(1));
        auto* address = monitor.Child<QLineEdit>("E_Address");
        address->setText("127.0.0.300");
        emit address->editingFinished();
        QVERIFY2(monitor.Status().contains("Not an IPv4 address") && monitor.Status().contains("127.0.0.300"),
                 qPrintable(monitor.Status()));
        address->setText(" 127.0.0.009 ");
        emit address->editingFinished();
        QTRY_VERIFY(monitor.Device->Connected_To().back() == "127.0.0.9:1502");
    }
};

QTEST_MAIN(TestDeviceMonitor)
#include "TestDeviceMonitor.moc"
