// The device monitor's frame: the time to take in what arrived and paint the window, with the reads
// paused and with them running (against a client in memory, and against a Modbus TCP server on
// loopback through the real client), for 512 and 65535 channels. The reads run off the window thread,
// so the frame time should stay as it is while they run; the refreshes a second show the reads' pace.
#include "core/lang/StringTable.h"
#include "core/modbus/DmxRegisters.h"
#include "core/modbus/MonitorTarget.h"
#include "gui/monitor/ChannelModel.h"
#include "gui/monitor/UDeviceMonitor.h"
#include "platform/Services.h"
#include "support/ModbusTestServer.h"

#include <QApplication>
#include <QPushButton>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>

namespace ordinor {
namespace {

enum Mode { Paused, Running_In_Memory, Running_On_Loopback };

// Answers every read at once with values that move on at each read, so that every refresh changes
// every channel: the most a refresh can cost the window.
class MovingClient final : public ModbusClient {
public:
    explicit MovingClient(std::atomic<long>& reads) : reads_(reads) {}
    void Connect(const std::string&, int, int) override { connected_ = true; }
    void Close() override { connected_ = false; }
    bool Is_Connected() const override { return connected_; }
    std::vector<std::uint16_t> Read_Registers(RegisterKind, int start, int count) override {
        const long tick = ++reads_;
        std::vector<std::uint16_t> values(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            values[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>((start + i + tick) * 0x0101);
        return values;
    }
    void Write_Register(int, std::uint16_t) override {}
    void Write_Registers(int, const std::vector<std::uint16_t>&) override {}

private:
    std::atomic<long>& reads_;
    bool connected_ = false;
};

StringTable& Strings() {
    static StringTable table = [] {
        StringTable strings;
        strings.Fill_Default_Strings();
        return strings;
    }();
    return table;
}

void Frame(benchmark::State& state) {
    const int channels = static_cast<int>(state.range(0));
    const auto mode = static_cast<Mode>(state.range(1));
    std::atomic<long> reads{0};
    std::unique_ptr<test::ModbusTestServer> server;
    MonitorTarget target;
    target.Address = "127.0.0.1";
    target.Map.Channel_Count = channels;
    // 65535 channels one per register: the most registers a refresh can read.
    target.Map.One_Channel_Per_Register = channels > 65536 / 2;
    ModbusFactory factory = [&reads] { return std::make_unique<MovingClient>(reads); };
    if (mode == Running_On_Loopback) {
        server = std::make_unique<test::ModbusTestServer>();
        target.Port = server->Port();
        factory = [] { return Make_Modbus_Client(); };
    }
    const int blocks = static_cast<int>(Read_Blocks(target.Map).size());

    TFDeviceMonitor monitor(Strings(), target, factory);
    monitor.show();
    // The first values in, so that every frame paints full rows.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!monitor.Channels()->Is_Known(channels) && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!monitor.Channels()->Is_Known(channels)) {
        state.SkipWithError("the monitor read no values");
        return;
    }
    if (mode == Paused)
        monitor.Btn_PauseClick();

    const auto served = [&] { return server ? static_cast<long>(server->Requests_Served()) : reads.load(); };
    const long requests_before = served();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        QCoreApplication::processEvents();
        monitor.repaint();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["refreshes/s"] =
        benchmark::Counter(static_cast<double>(served() - requests_before) / blocks / seconds);
}

BENCHMARK(Frame)
    ->ArgNames({"channels", "mode"})
    ->ArgsProduct({{512, 65535}, {Paused, Running_In_Memory, Running_On_Loopback}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

} // namespace
} // namespace ordinor

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Offscreen unless the caller chose a platform (an Xvfb display, say).
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    try {
        benchmark::RunSpecifiedBenchmarks();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "monitor_bench: %s\n", error.what());
        return 1;
    }
    benchmark::Shutdown();
}
