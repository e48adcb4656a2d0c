#pragma once
// The monitor's conversation with the converter, off the window thread: a worker thread owns the Modbus
// client, reads every channel several times a second and makes the writes the window asks for. Its
// answers come back to the window thread by queued signals; a request that waits for its time-out
// never holds the window.
#include "core/modbus/DmxRegisters.h"
#include "core/modbus/ModbusClient.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QThread;
class QTimer;

namespace ordinor {

using ModbusFactory = std::function<std::unique_ptr<ModbusClient>()>;

struct MonitorConnection {
    std::string Address;
    int Port = Modbus_Default_Port;
    DmxRegisterMap Map;
};

// Channels first..last (1-based, inclusive).
using ChannelRun = std::pair<int, int>;

// Lives in the worker thread. Everything but Request_Stop runs there, called through the poller.
class MonitorWorker final : public QObject {
    Q_OBJECT
public:
    // Between the starts of two reads of every channel; several a second.
    static constexpr int Refresh_Period_Ms = 80;
    // After a failure, before the next attempt: a converter that is away is not hammered.
    static constexpr int Retry_Ms = 1000;

    MonitorWorker(ModbusFactory factory, std::shared_ptr<std::atomic<int>> undelivered);
    ~MonitorWorker() override;

    void Set_Connection(const MonitorConnection& connection);
    void Set_Running(bool running);
    // Reads first, so that a register shared by two channels keeps the one not asked for as it is now.
    void Write(const std::vector<ChannelRun>& runs, int value);
    // Thread-safe: ends the loop at the next chance, also between the blocks of one read.
    void Request_Stop() { stop_ = true; }

signals:
    // Channel values (index 0 = channel 1) and the longest round trip of the requests that read them.
    void Values_Read(const QByteArray& values, int round_trip_ms);
    void Failed(const ordinor::ModbusError& error);
    // Requests sent, function 6 and function 16.
    void Written(int single_writes, int multiple_writes);

private:
    void Refresh();
    void Schedule(int delay_ms);
    bool Read_All(int& round_trip_ms);
    void Ensure_Connected();
    void Report(const ModbusError& error);

    ModbusFactory factory_;
    std::unique_ptr<ModbusClient> client_;
    std::shared_ptr<std::atomic<int>> undelivered_;
    MonitorConnection connection_;
    bool running_ = false;
    std::atomic<bool> stop_{false};
    QTimer* timer_;
    std::vector<std::uint8_t> current_;
};

// Lives in the window thread and owns the worker thread. Destroying it ends the thread: at once when no
// request is under way, else the thread ends by itself after that request and cleans up after itself.
class MonitorPoller final : public QObject {
    Q_OBJECT
public:
    MonitorPoller(ModbusFactory factory, QObject* parent = nullptr);
    ~MonitorPoller() override;

    void Set_Connection(const MonitorConnection& connection);
    void Set_Running(bool running);
    bool Is_Running() const { return running_; }
    void Write(const std::vector<ChannelRun>& runs, int value);

signals:
    void Values_Read(const QByteArray& values, int round_trip_ms);
    void Failed(const ordinor::ModbusError& error);
    void Written(int single_writes, int multiple_writes);

private:
    void Stop();

    QThread* thread_;
    MonitorWorker* worker_;
    std::shared_ptr<std::atomic<int>> undelivered_;
    bool running_ = false;
};

} // namespace ordinor

Q_DECLARE_METATYPE(ordinor::ModbusError)
