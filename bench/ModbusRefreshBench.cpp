// One monitor refresh: every channel's registers read in requests of at most 125 registers and decoded,
// with the system's Modbus client against the test server on loopback. The goal is at least 10
// refreshes a second for 512 channels; 65535 channels one per register show the worst case.
#include "core/modbus/DmxRegisters.h"
#include "platform/Services.h"
#include "support/ModbusTestServer.h"

#include <benchmark/benchmark.h>

namespace ordinor {
namespace {

void Refresh(benchmark::State& state) {
    DmxRegisterMap map;
    map.Channel_Count = static_cast<int>(state.range(0));
    map.One_Channel_Per_Register = state.range(1) != 0;
    test::ModbusTestServer server;
    for (int i = 0; i < Register_Count(map); ++i)
        server.Holding()[i] = static_cast<std::uint16_t>(i * 257);
    const std::unique_ptr<ModbusClient> client = Make_Modbus_Client();
    client->Connect(server.Address(), server.Port(), Modbus_Timeout_Ms);
    const std::vector<RegisterBlock> blocks = Read_Blocks(map);

    std::vector<std::uint16_t> registers;
    for (auto _ : state) {
        registers.clear();
        for (const RegisterBlock& block : blocks) {
            const std::vector<std::uint16_t> values = client->Read_Registers(map.Kind, block.Start, block.Count);
            registers.insert(registers.end(), values.begin(), values.end());
        }
        benchmark::DoNotOptimize(Decode_Channels(map, registers));
    }
    state.counters["requests_per_refresh"] = static_cast<double>(blocks.size());
    state.counters["refreshes_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                           benchmark::Counter::kIsRate);
}
BENCHMARK(Refresh)
    ->ArgNames({"channels", "one_per_register"})
    ->Args({512, 0})
    ->Args({512, 1})
    ->Args({65535, 0})
    ->Args({65535, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
} // namespace ordinor

BENCHMARK_MAIN();
