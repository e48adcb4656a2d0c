/*
 * Runs the monitor's Modbus reads and writes on a thread of its own. The poller, in the window
 * thread, forwards each request to the worker as a queued call and relays the worker's signals
 * back; the worker reads every channel on a single-shot timer, each read choosing when the next
 * starts. A shared counter of value sets emitted but not yet delivered lets the worker hold back
 * while the window lags. Stopping sets an atomic flag the worker checks between requests, then
 * gives the thread a short wait before leaving it to clean up after itself.
 */
#include "MonitorPoller.h"

#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>

namespace ordinor {

namespace {
// How long closing the window waits for the worker before leaving it to end by itself.
constexpr int Stop_Wait_Ms = 100;

// Whole milliseconds on the steady clock, which never jumps with the wall clock; truncated, so
// 79.9 ms reads as 79.
int Ms_Since(std::chrono::steady_clock::time_point start) {
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count());
}
} // namespace

MonitorWorker::MonitorWorker(ModbusFactory factory, std::shared_ptr<std::atomic<int>> undelivered)
    : factory_(std::move(factory)), undelivered_(std::move(undelivered)), timer_(new QTimer(this)) {
    // Single-shot: Refresh picks each next delay itself, from how long the read took or from the
    // retry time.
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &MonitorWorker::Refresh);
}

MonitorWorker::~MonitorWorker() = default;

void MonitorWorker::Set_Connection(const MonitorConnection& connection) {
    // Taken before connection_ is overwritten: only a new address or port drops the open client, a
    // new register map reuses it.
    const bool same_device = connection.Address == connection_.Address && connection.Port == connection_.Port;
    connection_ = connection;
    current_.clear();
    if (client_ && !same_device)
        client_->Close();
    Schedule(0);
}

void MonitorWorker::Set_Running(bool running) {
    running_ = running;
    if (running)
        Schedule(0);
    else
        timer_->stop();
}

void MonitorWorker::Schedule(int delay_ms) {
    if (running_ && !stop_)
        timer_->start(delay_ms);
}

// The client is made on first use, in this thread, and connected again after Report closed it.
void MonitorWorker::Ensure_Connected() {
    if (!client_)
        client_ = factory_();
    if (!client_->Is_Connected())
        client_->Connect(connection_.Address, connection_.Port, Modbus_Timeout_Ms);
}

void MonitorWorker::Report(const ModbusError& error) {
    // A broken connection is opened anew at the next attempt; after an exception it still stands.
    if (error.Kind() != ModbusFailure::Exception && error.Kind() != ModbusFailure::Bad_Request && client_)
        client_->Close();
    emit Failed(error);
}

// False when asked to stop half-way.
bool MonitorWorker::Read_All(int& round_trip_ms) {
    Ensure_Connected();
    std::vector<std::uint16_t> registers;
    registers.reserve(static_cast<std::size_t>(Register_Count(connection_.Map)));
    round_trip_ms = 0;
    for (const RegisterBlock& block : Read_Blocks(connection_.Map)) {
        if (stop_)
            return false;
        const auto start = std::chrono::steady_clock::now();
        const std::vector<std::uint16_t> part =
            client_->Read_Registers(connection_.Map.Kind, block.Start, block.Count);
        // The longest single request, not the sum: blocks taking 12 ms and 30 ms report 30.
        round_trip_ms = std::max(round_trip_ms, Ms_Since(start));
        registers.insert(registers.end(), part.begin(), part.end());
    }
    // current_ changes only once every block has answered; a throw or a stop leaves the last full
    // set in place.
    current_ = Decode_Channels(connection_.Map, registers);
    return true;
}

void MonitorWorker::Refresh() {
    if (stop_ || !running_)
        return;
    // The window has not shown the last values yet: reading more would only queue them up.
    if (undelivered_->load() > 0) {
        // A quarter period, 20 ms, so a lagging window is checked often without reading anything.
        Schedule(Refresh_Period_Ms / 4);
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    try {
        int round_trip_ms = 0;
        if (!Read_All(round_trip_ms))
            return;
        // Raised before the emit, so the window thread's decrement always follows it.
        ++*undelivered_;
        emit Values_Read(QByteArray(reinterpret_cast<const char*>(current_.data()),
                                    static_cast<qsizetype>(current_.size())),
                         round_trip_ms);
        // The period runs from the read's start: a read that took 30 ms waits 50 more; one over 80
        // ms starts the next at once.
        Schedule(std::max(0, Refresh_Period_Ms - Ms_Since(start)));
    } catch (const ModbusError& error) {
        Report(error);
        Schedule(Retry_Ms);
    }
}

void MonitorWorker::Write(const std::vector<ChannelRun>& runs, int value) {
    if (stop_)
        return;
    try {
        int round_trip_ms = 0;
        if (!Read_All(round_trip_ms))
            return;
        int single = 0;
        int multiple = 0;
        for (const ChannelRun& run : runs) {
            for (const RegisterWrite& write : Encode_Channel_Write(
                     connection_.Map, run.first, run.second, static_cast<std::uint8_t>(value), current_)) {
                if (stop_)
                    return;
                // One register goes as a single-register request, more as one multiple-register
                // request; the counts feed Written.
                if (write.Values.size() == 1) {
                    client_->Write_Register(write.Start, write.Values.front());
                    ++single;
                } else {
                    client_->Write_Registers(write.Start, write.Values);
                    ++multiple;
                }
            }
        }
        emit Written(single, multiple);
        // What the converter holds now, also while paused.
        if (Read_All(round_trip_ms)) {
            ++*undelivered_;
            emit Values_Read(QByteArray(reinterpret_cast<const char*>(current_.data()),
                                        static_cast<qsizetype>(current_.size())),
                             round_trip_ms);
        }
    } catch (const ModbusError& error) {
        Report(error);
    }
}

MonitorPoller::MonitorPoller(ModbusFactory factory, QObject* parent)
    : QObject(parent), thread_(new QThread), undelivered_(std::make_shared<std::atomic<int>>(0)) {
    // The worker gets no parent, as a QObject with one cannot move thread; its deletion rides on
    // the thread's finished signal instead.
    worker_ = new MonitorWorker(std::move(factory), undelivered_);
    worker_->moveToThread(thread_);
    connect(thread_, &QThread::finished, worker_, &QObject::deleteLater);
    // Runs in the window thread as each value set arrives, letting the worker read again.
    const auto delivered = [this] { --*undelivered_; };
    connect(worker_, &MonitorWorker::Values_Read, this, [this, delivered](const QByteArray& values, int ms) {
        delivered();
        emit Values_Read(values, ms);
    });
    connect(worker_, &MonitorWorker::Failed, this, &MonitorPoller::Failed);
    connect(worker_, &MonitorWorker::Written, this, &MonitorPoller::Written);
    thread_->setObjectName("Device monitor");
    thread_->start();
}

MonitorPoller::~MonitorPoller() {
    Stop();
}

void MonitorPoller::Stop() {
    // Set directly, not queued, so a worker busy in a read sees it between blocks.
    worker_->Request_Stop();
    thread_->quit();
    // Up to 100 ms: the worker may be blocked in a request until its time-out.
    if (thread_->wait(Stop_Wait_Ms)) {
        // The worker went with the thread's last events.
        delete thread_;
        return;
    }
    // A request waiting for its time-out: the thread ends after it and nobody is told of its answer.
    disconnect(worker_, nullptr, this, nullptr);
    QObject::connect(thread_, &QThread::finished, thread_, &QObject::deleteLater);
    // It may have ended between the wait and the connection.
    if (thread_->isFinished())
        thread_->deleteLater();
}

void MonitorPoller::Set_Connection(const MonitorConnection& connection) {
    // The arguments are copied into a queued lambda, so the worker uses them in its own thread and
    // shares nothing with the window.
    QMetaObject::invokeMethod(
        worker_, [worker = worker_, connection] { worker->Set_Connection(connection); },
        Qt::QueuedConnection);
}

void MonitorPoller::Set_Running(bool running) {
    // Kept here as well, so Is_Running answers at once without asking the worker thread.
    running_ = running;
    QMetaObject::invokeMethod(
        worker_, [worker = worker_, running] { worker->Set_Running(running); }, Qt::QueuedConnection);
}

void MonitorPoller::Write(const std::vector<ChannelRun>& runs, int value) {
    QMetaObject::invokeMethod(
        worker_, [worker = worker_, runs, value] { worker->Write(runs, value); }, Qt::QueuedConnection);
}

} // namespace ordinor
