// The commands that talk to a converter, with the in-memory clients of FakeNetwork.h.
#include "cli/CliCommands.h"
#include "cli/CliRun.h"
#include "cli/FakeNetwork.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <sstream>

namespace ordinor {
namespace {

using nlohmann::json;
using test::FakeConnect;
using test::FakeEcho;
using test::FakeModbus;
using test::FakeNetwork;
using test::FakeServer;
using test::Request;

using test::CliResult;

// Runs the command line in-process against one FakeServer. Each Modbus client the command asks for
// is a FakeModbus on that server, and the second service is left empty, so these tests reach no
// echo client. The lambda holds server by reference. That holds because services lives only until
// Run_Cli returns, and the server then keeps what the command sent for the test to inspect.
CliResult Run_Modbus(const std::vector<std::string>& args, FakeServer& server) {
    std::ostringstream out;
    std::ostringstream err;
    const NetworkServices services{[&server] { return std::make_unique<FakeModbus>(server); }, {}};
    const int code = Run_Cli(args, out, err, services);
    return {code, out.str(), err.str()};
}

// Runs a scan against a FakeNetwork: Modbus connections become FakeConnect clients and echo
// requests become FakeEcho clients, both answering from network. FakeConnect also needs a server
// to record into. scratch is one that no test looks at, kept alive on this frame for as long as
// the capturing lambdas can be called.
CliResult Scan(const std::vector<std::string>& args, const FakeNetwork& network) {
    std::ostringstream out;
    std::ostringstream err;
    FakeServer scratch;
    const NetworkServices services{[&] { return std::make_unique<FakeConnect>(network, scratch); },
                                   [&] { return std::make_unique<FakeEcho>(network); }};
    const int code = Run_Cli(args, out, err, services);
    return {code, out.str(), err.str()};
}

// Turns each recorded request into What@Start+Count, so one expected vector checks the order,
// kind, first register and size of every request. The connection itself shows up as connect@0+0.
std::vector<std::string> Whats(const FakeServer& server) {
    std::vector<std::string> whats;
    for (const Request& request : server.Requests)
        whats.push_back(request.What + "@" + std::to_string(request.Start) + "+" + std::to_string(request.Count));
    return whats;
}

TEST(CliModbus, ReadListsTheRegistersAsTextOrJson) {
    FakeServer server;
    // 0x0102 is 258, so the row for register 7 must show both forms; 65535 is the largest value a
    // register holds.
    server.Holding = {{7, 0x0102}, {8, 65535}};
    server.Input = {{7, 42}};
    // Text output is one line per register, tab separated: address, decimal value and four-digit
    // hex.
    const CliResult text = Run_Modbus({"modbus", "read", "127.0.0.1:1502", "--start", "7", "--count", "2"}, server);
    EXPECT_EQ(text.Code, Cli_Success) << text.Err;
    EXPECT_EQ(text.Out, "7\t258\t0x0102\n8\t65535\t0xFFFF\n");
    // The HOST:PORT argument is split before connecting, as the fake records.
    EXPECT_EQ(server.Host, "127.0.0.1");
    EXPECT_EQ(server.Port, 1502);

    // No port is given here, so the JSON reports the Modbus default 502. --input reads the input
    // table, which holds 42 at register 7, instead of the holding one.
    const CliResult input = Run_Modbus({"modbus", "read", "127.0.0.1", "--input", "--start", "7", "--count", "1", "--json"},
                                server);
    ASSERT_EQ(input.Code, Cli_Success) << input.Err;
    const json parsed = json::parse(input.Out);
    EXPECT_EQ(parsed["kind"], "input");
    EXPECT_EQ(parsed["port"], 502);
    EXPECT_EQ(parsed["start"], 7);
    EXPECT_EQ(parsed["registers"], json::array({42}));
}

TEST(CliModbus, RequestsStayWithinWhatOneRequestCarries) {
    struct Case {
        std::vector<std::string> Args;
        std::vector<std::string> Requests;
    };
    // Without --start and --count, a read asks for registers 0 to 9. 300 registers from 65236 are
    // split at 125 per read: 65236+125 = 65361, 65361+125 = 65486, and the last 50 end on 65535.
    // One value is written with function 6, two or more with function 16.
    const Case cases[] = {
        {{"modbus", "read", "127.0.0.1"}, {"connect@0+0", "read3@0+10"}},
        {{"modbus", "read", "127.0.0.1", "--count", "300", "--start", "65236"},
         {"connect@0+0", "read3@65236+125", "read3@65361+125", "read3@65486+50"}},
        {{"modbus", "write", "127.0.0.1", "--start", "9", "513"}, {"connect@0+0", "write6@9+1"}},
        {{"modbus", "write", "127.0.0.1", "--start", "9", "1", "2"}, {"connect@0+0", "write16@9+2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Args));
        FakeServer server;
        const CliResult result = Run_Modbus(c.Args, server);
        EXPECT_EQ(result.Code, Cli_Success) << result.Err;
        EXPECT_EQ(Whats(server), c.Requests);
    }

    // One function 16 request carries at most 123 registers, so 130 values from register 100 go as
    // 123 (100 to 222) and then 7 (223 to 229). Value i lands on register 100+i, so the last
    // register, 229, holds 129.
    FakeServer server;
    std::vector<std::string> args = {"modbus", "write", "127.0.0.1", "--start", "100"};
    for (int i = 0; i < 130; ++i)
        args.push_back(std::to_string(i));
    ASSERT_EQ(Run_Modbus(args, server).Code, Cli_Success);
    EXPECT_EQ(Whats(server), (std::vector<std::string>{"connect@0+0", "write16@100+123", "write16@223+7"}));
    EXPECT_EQ(server.Holding[229], 129);
}

// A write longer than one request that fails after the first request went through says what the
// converter now holds.
TEST(CliModbus, AWriteThatFailsHalfWaySaysWhichRegistersWereWritten) {
    // Values is how many values are written from register 100. Failure_From is where the fake
    // starts failing: as the cases show, 0 fails the first write, 1 lets one request through and 2
    // lets two.
    struct Case {
        int Values;
        int Failure_From;
        const char* Message;
    };
    const std::string failure =
        "ordinor-cli modbus write: 127.0.0.1:502: Illegal data address (Modbus exception 2)";
    // At 123 registers a request, 130 values are one request of 123 and one of 7, so a failure
    // from the second leaves 100 to 222 written and 223 to 229 unknown. 247 values are 123+123+1:
    // failing from the second leaves 223 to 346 unknown, and failing from the third leaves only
    // 346, named in the singular. Failing from the first adds nothing to the exception message.
    const Case cases[] = {
        {130, 0, ""},
        {130, 1,
         "; registers 100 to 222 were written before the failure, registers 223 to 229 were not known to be "
         "written"},
        {247, 1,
         "; registers 100 to 222 were written before the failure, registers 223 to 346 were not known to be "
         "written"},
        {247, 2,
         "; registers 100 to 345 were written before the failure, register 346 was not known to be written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Values) + " values, failing from request " +
                     std::to_string(c.Failure_From));
        FakeServer server;
        // Every case fails with exception code 2, so the shared prefix in failure fits them all.
        server.Failure = ModbusError(ModbusFailure::Exception, "", 2);
        server.Failure_From = c.Failure_From;
        std::vector<std::string> args = {"modbus", "write", "127.0.0.1", "--start", "100"};
        for (int i = 0; i < c.Values; ++i)
            args.push_back(std::to_string(i));
        const CliResult result = Run_Modbus(args, server);
        EXPECT_EQ(result.Code, Cli_Failure);
        EXPECT_EQ(result.Err, failure + c.Message + "\n");
        EXPECT_EQ(result.Out, "");
    }
}

TEST(CliModbus, FailuresNameTheServerAndWhatWentWrong) {
    struct Case {
        ModbusError Error;
        bool On_Connect;
        const char* Message;
    };
    // Known exception codes are named, while others such as 99 and 0 are given as a number only.
    // Refused is set on the connect, so the command fails before any read; the other errors fail
    // the read itself. Every message names the command and HOST:PORT, with 502 filled in.
    const Case cases[] = {
        {ModbusError(ModbusFailure::Exception, "", 2), false,
         "ordinor-cli modbus read: 127.0.0.1:502: Illegal data address (Modbus exception 2)\n"},
        {ModbusError(ModbusFailure::Exception, "", 99), false,
         "ordinor-cli modbus read: 127.0.0.1:502: Modbus exception 99\n"},
        {ModbusError(ModbusFailure::Exception, "", 0), false,
         "ordinor-cli modbus read: 127.0.0.1:502: Modbus exception 0\n"},
        // A code above 11, which the Modbus library does not keep.
        {ModbusError(ModbusFailure::Exception, "", Modbus_Exception_Code_Unknown), false,
         "ordinor-cli modbus read: 127.0.0.1:502: Modbus exception 12..255\n"},
        {ModbusError(ModbusFailure::Refused, "Connection refused"), true,
         "ordinor-cli modbus read: 127.0.0.1:502: Connection refused: nothing listens on this port\n"},
        {ModbusError(ModbusFailure::Timed_Out, "timed out"), false,
         "ordinor-cli modbus read: 127.0.0.1:502: No answer in time\n"},
        {ModbusError(ModbusFailure::Connection, "Connection reset by peer"), false,
         "ordinor-cli modbus read: 127.0.0.1:502: Connection failed: Connection reset by peer\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Message);
        FakeServer server;
        (c.On_Connect ? server.Connect_Failure : server.Failure) = c.Error;
        const CliResult result = Run_Modbus({"modbus", "read", "127.0.0.1"}, server);
        EXPECT_EQ(result.Code, Cli_Failure);
        EXPECT_EQ(result.Err, c.Message);
        EXPECT_EQ(result.Out, "");
    }
}

TEST(CliModbus, WrongArgumentsAreUsageErrorsAndSendNothing) {
    // Port 0 and 70000 are refused, count 0 asks for nothing, and 65530 plus 7 runs past register
    // 65535. Values are limited to 0 to 65535, and two values from 65535 would need register
    // 65536. --port is refused because the port goes with the host, and --json is taken by read
    // but not by write.
    const std::vector<std::vector<std::string>> cases = {
        {"modbus"},
        {"modbus", "peek", "127.0.0.1"},
        {"modbus", "read"},
        {"modbus", "read", "localhost"},       // no names are looked up
        {"modbus", "read", "127.0.0.1:0"},
        {"modbus", "read", "127.0.0.1:70000"},
        {"modbus", "read", "127.0.0.1", "--count", "0"},
        {"modbus", "read", "127.0.0.1", "--start", "65530", "--count", "7"},
        {"modbus", "read", "127.0.0.1", "--start"},
        {"modbus", "read", "127.0.0.1", "--port", "502"},
        {"modbus", "read", "127.0.0.1", "127.0.0.2"},
        {"modbus", "write", "127.0.0.1", "5"},            // no --start
        {"modbus", "write", "127.0.0.1", "--start", "0"}, // no value
        {"modbus", "write", "127.0.0.1", "--start", "0", "65536"},
        {"modbus", "write", "127.0.0.1", "--start", "0", "-1"},
        {"modbus", "write", "127.0.0.1", "--start", "65535", "1", "2"},
        {"modbus", "write", "127.0.0.1", "--start", "0", "1", "--json"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        FakeServer server;
        const CliResult result = Run_Modbus(args, server);
        EXPECT_EQ(result.Code, Cli_Usage);
        EXPECT_NE(result.Err.find("usage: ordinor-cli"), std::string::npos) << result.Err;
        // A usage error must be found before connecting: not even connect@0+0 may be recorded.
        EXPECT_TRUE(server.Requests.empty());
    }
}

TEST(CliScan, ListsWhatAnsweredEitherWay) {
    FakeNetwork network;
    network.Echo = {"10.9.8.3", "10.9.8.5"};
    network.Modbus = {"10.9.8.5", "10.9.8.14"};
    const CliResult text = Scan({"scan", "10.9.8.0/28", "--port", "1502"}, network);
    EXPECT_EQ(text.Code, Cli_Success) << text.Err;
    std::istringstream lines(text.Out);
    std::vector<std::string> addresses;
    for (std::string line; std::getline(lines, line);)
        addresses.push_back(line.substr(0, line.find('\t')));
    EXPECT_EQ(addresses, (std::vector<std::string>{"10.9.8.3", "10.9.8.5", "10.9.8.14"}));
    // A host that answered only on the Modbus port still gets a row, which says no echo.
    EXPECT_NE(text.Out.find("10.9.8.14\tno echo\tModbus port 1502 open\n"), std::string::npos) << text.Out;

    const CliResult as_json = Scan({"scan", "10.9.8.0/28", "--port", "1502", "--json"}, network);
    ASSERT_EQ(as_json.Code, Cli_Success);
    const json parsed = json::parse(as_json.Out);
    EXPECT_EQ(parsed["range"], "10.9.8.0/28");
    ASSERT_EQ(parsed["found"].size(), 3u);
    EXPECT_EQ(parsed["found"][0]["modbus_open"], false);
    EXPECT_TRUE(parsed["found"][0]["echo_ms"].is_number());
    EXPECT_TRUE(parsed["found"][2]["echo_ms"].is_null());
}

TEST(CliScan, NothingAnsweringAndBadRangesAreSaid) {
    const FakeNetwork silent;
    // With nothing answering, the scan fails and names the range asked for.
    const CliResult nothing = Scan({"scan", "10.9.8.0/29"}, silent);
    EXPECT_EQ(nothing.Code, Cli_Failure);
    EXPECT_EQ(nothing.Err, "ordinor-cli scan: nothing answered in 10.9.8.0/29\n");

    // A /16 is wider than the /22 allowed. A range with no prefix, and an option scan does not
    // take, are usage errors too.
    const CliResult wide = Scan({"scan", "10.0.0.0/16"}, silent);
    EXPECT_EQ(wide.Code, Cli_Usage);
    EXPECT_NE(wide.Err.find("at most a /22"), std::string::npos) << wide.Err;
    EXPECT_EQ(Scan({"scan", "10.0.0.0"}, silent).Code, Cli_Usage);
    EXPECT_EQ(Scan({"scan", "10.0.0.0/24", "--start", "1"}, silent).Code, Cli_Usage);
}

// Echo requests the system refuses are said once on standard error, so that "no echo" on every row does
// not read as a silent network; standard output stays as it was, JSON included.
TEST(CliScan, SaysOnceWhyEchoCouldNotBeUsed) {
    // The clients are the in-memory fakes; the range is a loopback one all the same.
    FakeNetwork network;
    // The fake refuses every echo request with this reason.
    network.Echo_Refused = "Operation not permitted";
    const std::string told =
        "ordinor-cli scan: echo requests could not be sent, only Modbus connections were tried: "
        "The echo request to ";

    // Every address in the /29 is refused, yet the reason is said once, before the
    // nothing-answered line.
    const CliResult nothing = Scan({"scan", "127.0.9.0/29"}, network);
    EXPECT_EQ(nothing.Code, Cli_Failure);
    ASSERT_TRUE(nothing.Err.starts_with(told)) << nothing.Err;
    EXPECT_TRUE(nothing.Err.ends_with(" cannot be sent: Operation not permitted\n"
                                      "ordinor-cli scan: nothing answered in 127.0.9.0/29\n"))
        << nothing.Err;

    network.Modbus = {"127.0.9.5"};
    const CliResult as_json = Scan({"scan", "127.0.9.0/29", "--port", "1502", "--json"}, network);
    EXPECT_EQ(as_json.Code, Cli_Success);
    EXPECT_EQ(json::parse(as_json.Out)["found"].size(), 1u);
    EXPECT_TRUE(as_json.Err.starts_with(told)) << as_json.Err;
    // One newline in standard error means the refusal was said once and no other line followed,
    // while the scan succeeded through the Modbus answer.
    EXPECT_EQ(std::count(as_json.Err.begin(), as_json.Err.end(), '\n'), 1) << as_json.Err;
}

// Ranges of no unicast hosts are refused before anything is sent.
TEST(CliScan, RangesWithoutUnicastHostsAreRefused) {
    for (const char* range : {"0.0.0.0/22", "224.0.0.0/24", "240.0.0.0/30", "255.255.255.255/32"}) {
        SCOPED_TRACE(range);
        FakeNetwork network;
        // If an echo were tried, its refusal would be printed first and the message would not
        // start as checked, so this catches a range that reaches the network.
        network.Echo_Refused = "must not be asked";
        const CliResult result = Scan({"scan", range}, network);
        EXPECT_EQ(result.Code, Cli_Usage);
        EXPECT_TRUE(result.Err.starts_with("ordinor-cli scan: Not an IPv4 address")) << result.Err;
    }
}

TEST(CliNetworkHelp, TheCommandsAreListedAndExplained) {
    FakeServer server;
    // The top-level help must list both network commands; Run_Modbus only supplies the services.
    const CliResult help = Run_Modbus({"--help"}, server);
    EXPECT_NE(help.Out.find("modbus read HOST[:PORT]"), std::string::npos);
    EXPECT_NE(help.Out.find("scan ADDRESS/PREFIX"), std::string::npos);
    // Help asked for on a verb, with -h, on a command or as help COMMAND succeeds and prints a
    // usage text on standard output.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"modbus", "read", "--help"}, {"modbus", "write", "-h"}, {"scan", "--help"}, {"help", "scan"}}) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const CliResult result = Run_Modbus(args, server);
        EXPECT_EQ(result.Code, Cli_Success);
        EXPECT_TRUE(result.Out.starts_with("usage: ordinor-cli")) << result.Out;
    }
}

} // namespace
} // namespace ordinor
