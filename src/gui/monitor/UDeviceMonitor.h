#pragma once
#include "core/modbus/MonitorTarget.h"
#include "gui/monitor/MonitorPoller.h"

#include <QDialog>
#include <memory>
#include <optional>
#include <vector>

namespace Ui {
class TFDeviceMonitor;
}

namespace ordinor {

class StringTable;
class ChannelModel;

// Shows the converter's DMX channels live, read over Modbus TCP several times a second, and on a
// converter whose DMX port is an output sets the selected channels to a value. Opens with the active
// project's address, port, channel count, direction and mapping; where the channels start, which
// registers hold them and which byte of a shared register comes first are the engineer's choices.
class TFDeviceMonitor : public QDialog {
    Q_OBJECT
public:
    TFDeviceMonitor(const StringTable& strings, const MonitorTarget& target, ModbusFactory factory,
                    QWidget* parent = nullptr);
    ~TFDeviceMonitor() override;

    const MonitorTarget& Target() const { return target_; }
    ChannelModel* Channels() const { return model_; }
    bool Is_Running() const;

    void Set_Lang();
    void Btn_PauseClick();
    // Asks first: the values go straight to the converter's live DMX output.
    void Btn_SetClick();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void Arrange_Controls();
    void Show_Target();
    // The connection the controls describe; false (with the reason shown) when the address is no address.
    bool Apply_Connection();
    void Refresh_Byte_Order();
    void Refresh_Set_Controls();
    void Values_Read(const QByteArray& values, int round_trip_ms);
    void Failed(const ModbusError& error);
    void Written(int single_writes, int multiple_writes);
    void Show_Status(const QString& text);
    std::vector<ChannelRun> Selected_Runs() const;
    DmxRegisterMap Map() const;

    std::unique_ptr<Ui::TFDeviceMonitor> ui;
    const StringTable& strings_;
    MonitorTarget target_;
    ChannelModel* model_;
    std::unique_ptr<MonitorPoller> poller_;
    bool started_ = false;
    bool connected_ = false;
    std::optional<MonitorConnection> applied_;
};

} // namespace ordinor
