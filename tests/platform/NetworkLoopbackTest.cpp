// The device search and the command line with the system's own clients, against test servers on
// loopback addresses.
#include "cli/CliCommands.h"
#include "core/modbus/DeviceSearch.h"
#include "core/modbus/DmxRegisters.h"
#include "platform/Services.h"
#include "support/ModbusTestServer.h"

#include <gtest/gtest.h>

#include <sstream>

namespace ordinor {
namespace {

using test::ModbusTestServer;
using test::ModbusTestServerOptions;

// Server options for one address and port, with every other option left at its default.
ModbusTestServerOptions On(const std::string& address, int port = 0) {
    ModbusTestServerOptions options;
    options.Address = address;
    options.Port = port;
    return options;
}

TEST(NetworkLoopback, ASearchFindsTheModbusPortExactlyWhereAServerListens) {
    const ModbusTestServer first(On("127.0.0.3"));
    const ModbusTestServer second(On("127.0.0.9", first.Port()));
    SearchOptions options;
    options.Port = first.Port();
    // Never set, so the search runs to its end.
    const std::atomic<bool> cancel{false};
    const std::vector<SearchHit> hits =
        Search_Devices(Scan_Hosts(*Parse_Scan_Range("127.0.0.0/28").Range), options,
                       {Make_Echo_Client, Make_Modbus_Client}, cancel);

    std::vector<std::string> open;
    for (const SearchHit& hit : hits) {
        if (hit.Modbus_Open)
            open.push_back(Format_Address(hit.Address));
    }
    EXPECT_EQ(open, (std::vector<std::string>{"127.0.0.3", "127.0.0.9"}));
}

// What an engineer does from a shell: write DMX channels as registers, read them back, decode them.
TEST(NetworkLoopback, TheCommandLineWritesAndReadsAServer) {
    ModbusTestServer server(On("127.0.0.1"));
    const std::string host = "127.0.0.1:" + std::to_string(server.Port());
    const NetworkServices services{Make_Modbus_Client, Make_Echo_Client};
    std::ostringstream out;
    std::ostringstream err;

    // 258 and 772 are 0x0102 and 0x0304. The read prints each register as its number, decimal
    // value and hex, and Decode_Channels splits each register high byte first into channels 1, 2,
    // 3 and 4.
    ASSERT_EQ(Run_Cli({"modbus", "write", host, "--start", "10", "258", "772"}, out, err, services), Cli_Success)
        << err.str();
    EXPECT_EQ(server.Holding()[10], 258);
    EXPECT_EQ(server.Holding()[11], 772);

    // Clears the write command's output so that out holds only the lines of the read.
    out.str("");
    ASSERT_EQ(Run_Cli({"modbus", "read", host, "--start", "10", "--count", "2"}, out, err, services), Cli_Success)
        << err.str();
    EXPECT_EQ(out.str(), "10\t258\t0x0102\n11\t772\t0x0304\n");

    DmxRegisterMap map;
    map.Channel_Count = 4;
    map.Start_Register = 10;
    EXPECT_EQ(Decode_Channels(map, {server.Holding()[10], server.Holding()[11]}),
              (std::vector<std::uint8_t>{1, 2, 3, 4}));

    std::ostringstream refused;
    // Nothing is expected to listen on port 1, so the command fails and its error stream carries
    // the system's refusal text.
    EXPECT_EQ(Run_Cli({"modbus", "read", "127.0.0.1:1"}, out, refused, services), Cli_Failure);
    EXPECT_NE(refused.str().find("Connection refused"), std::string::npos) << refused.str();
}

} // namespace
} // namespace ordinor
