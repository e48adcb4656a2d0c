// The system's Modbus client against the libmodbus test server on loopback.
#include "platform/Services.h"
#include "support/ModbusTestServer.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

namespace ordinor {
namespace {

using test::ModbusTestServer;
using test::ModbusTestServerOptions;
using test::ServerBehaviour;

// Only reached when loopback itself fails; a server that answers does so at once.
constexpr int Answer_Timeout_Ms = 5000;
// Used where a call has to run out of time (a silent server, a stuck listener), and kept short so
// those tests end quickly.
constexpr int Silent_Timeout_Ms = 300;

// Runs the call and returns a copy of the ModbusError it throws, or std::nullopt when it returns
// normally; any other exception passes through to the test.
std::optional<ModbusError> Failure_Of(const std::function<void()>& call) {
    try {
        call();
    } catch (const ModbusError& error) {
        return error;
    }
    return std::nullopt;
}

// Distinct values for every register of a block, and different ones for the two kinds.
std::vector<std::uint16_t> Pattern(int start, int count, std::uint16_t salt) {
    std::vector<std::uint16_t> values;
    // Each value is (start + i) * 7919 + 0x1234 cut to 16 bits, then XORed with the salt. For
    // start 0 and i 0 that is 0x1234 for holding (salt 0) and 0x1234 ^ 0xA5A5 = 0xB791 for input,
    // so a read from the wrong kind shows up as a mismatch.
    for (int i = 0; i < count; ++i)
        values.push_back(static_cast<std::uint16_t>((start + i) * 7919 + 0x1234) ^ salt);
    return values;
}

// Waits for the server's loop to see `count` clients; false when it does not within a few seconds.
bool Wait_For_Clients(const ModbusTestServer& server, int count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Polls the server's count every 5 ms; the deadline is only checked after a mismatch, so a
    // count already reached returns true at once.
    while (server.Clients_Connected() != count) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// A loopback port whose listen queue takes one connection and is never emptied: the system then drops
// further connection requests, and their connects wait without an answer.
class StuckListener {
public:
    StuckListener() {
#ifdef _WIN32
        WSADATA data;
        started_ = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
#endif
        socket_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(0x7F000001);
        socklen_t size = sizeof address;
        // The address keeps sin_port 0, so bind picks a free port, which getsockname writes back
        // into address. The && chain stops at the first call that fails, leaving listening_ false.
        listening_ = ::bind(socket_, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
                     ::listen(socket_, 0) == 0 &&
                     ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size) == 0;
        // When bind or getsockname failed, sin_port is still 0 from the zero-initialised address,
        // so Port() gives 0.
        port_ = ntohs(address.sin_port);
    }
    // WSACleanup runs only when WSAStartup succeeded, so each successful start is paired with one
    // cleanup.
    ~StuckListener() {
#ifdef _WIN32
        ::closesocket(socket_);
        if (started_)
            ::WSACleanup();
#else
        ::close(socket_);
#endif
    }
    // A copy would close the same socket a second time in its destructor.
    StuckListener(const StuckListener&) = delete;
    StuckListener& operator=(const StuckListener&) = delete;

    bool Listening() const {
        return listening_;
    }
    int Port() const {
        return port_;
    }

private:
#ifdef _WIN32
    SOCKET socket_;
    bool started_ = false;
#else
    int socket_;
#endif
    bool listening_ = false;
    int port_ = 0;
};

// Each test gets a new, unconnected client from Make_Modbus_Client; the helper connects it to a
// test server's own address and port.
class ModbusClientTest : public ::testing::Test {
protected:
    void Connect(const ModbusTestServer& server, int timeout_ms = Answer_Timeout_Ms) {
        client->Connect(server.Address(), server.Port(), timeout_ms);
    }

    std::unique_ptr<ModbusClient> client = Make_Modbus_Client();
};

// A register range for the parameterised test: the first register and the number of registers.
struct Block {
    int Start;
    int Count;
};

class ModbusBlockTest : public ModbusClientTest, public ::testing::WithParamInterface<Block> {};

// Holding registers written through the client land in the server's array and read back alike; input
// registers set in the server read back through function 4, not 3.
TEST_P(ModbusBlockTest, WrittenAndSetRegistersReadBack) {
    const auto [start, count] = GetParam();
    ModbusTestServer server;
    Connect(server);
    const std::vector<std::uint16_t> holding = Pattern(start, count, 0);
    const std::vector<std::uint16_t> input = Pattern(start, count, 0xA5A5);
    // Writes go out in chunks of at most Modbus_Max_Write_Registers, so a block larger than that
    // needs several requests: count 124 with a limit M below it sends M registers, then 124 - M
    // from offset M.
    for (int offset = 0; offset < count; offset += Modbus_Max_Write_Registers) {
        const int size = std::min(Modbus_Max_Write_Registers, count - offset);
        client->Write_Registers(start + offset, std::vector<std::uint16_t>(holding.begin() + offset,
                                                                           holding.begin() + offset + size));
    }
    // The server's array is checked register by register before any read, so a write fault shows
    // apart from a read fault; the input registers are set straight in the server only after the
    // writes.
    for (int i = 0; i < count; ++i) {
        ASSERT_EQ(server.Holding()[start + i], holding[i]) << "register " << start + i;
        server.Input()[start + i] = input[i];
    }

    // Each block is read back in a single call, so its count has to stay within what one read
    // request carries.
    EXPECT_EQ(client->Read_Registers(RegisterKind::Holding, start, count), holding);
    EXPECT_EQ(client->Read_Registers(RegisterKind::Input, start, count), input);
    EXPECT_TRUE(client->Is_Connected());
}

// The blocks cover one register, a full read at 0, a block in the middle, a full read ending on
// 65535, the last register alone, and 36 registers from 65500 that end exactly on 65535.
INSTANTIATE_TEST_SUITE_P(Blocks, ModbusBlockTest,
                         ::testing::Values(Block{0, 1}, Block{0, Modbus_Max_Read_Registers}, Block{1000, 124},
                                           Block{65536 - Modbus_Max_Read_Registers,
                                                 Modbus_Max_Read_Registers},
                                           Block{65535, 1}, Block{65500, 36}),
                         [](const auto& info) {
                             // Names each instance from its block: Block{1000, 124} becomes
                             // "From1000Count124".
                             return "From" + std::to_string(info.param.Start) + "Count" +
                                    std::to_string(info.param.Count);
                         });

// Each call must use its own Modbus function: 6 writes one register, 16 writes several, 3 reads
// holding and 4 reads input registers, recorded by the server in the order served.
TEST_F(ModbusClientTest, EachCallUsesItsOwnFunction) {
    ModbusTestServer server;
    Connect(server);
    client->Write_Register(10, 0xBEEF);
    // One value through Write_Registers still goes as a write-multiple request.
    client->Write_Registers(11, {0x1111});
    server.Input()[10] = 0x4444;
    EXPECT_EQ(client->Read_Registers(RegisterKind::Holding, 10, 2),
              (std::vector<std::uint16_t>{0xBEEF, 0x1111}));
    EXPECT_EQ(client->Read_Registers(RegisterKind::Input, 10, 1), (std::vector<std::uint16_t>{0x4444}));
    EXPECT_EQ(server.Functions_Served(), (std::vector<int>{6, 16, 3, 4}));
}

// Parameterised by the exception code that the server sends in reply to every request.
class ModbusExceptionTest : public ModbusClientTest, public ::testing::WithParamInterface<int> {};

// Every request answered with the exception raises it with its code and keeps the connection in step:
// the next request on it gets its own answer.
TEST_P(ModbusExceptionTest, ArrivesWithItsCodeAndKeepsTheConnection) {
    ModbusTestServerOptions options;
    options.Behaviour = ServerBehaviour::Exception;
    options.Exception_Code = GetParam();
    ModbusTestServer server(options);
    Connect(server);
    // One request of each kind, each run once against a server that answers everything with the
    // exception.
    const std::vector<std::pair<const char*, std::function<void()>>> requests = {
        {"read holding", [&] { client->Read_Registers(RegisterKind::Holding, 0, 10); }},
        {"read input", [&] { client->Read_Registers(RegisterKind::Input, 100, 1); }},
        {"write one", [&] { client->Write_Register(5, 1); }},
        {"write many",
         [&] {
             client->Write_Registers(5, {1, 2, 3});
         }},
    };
    for (const auto& [name, request] : requests) {
        const auto failure = Failure_Of(request);
        ASSERT_TRUE(failure) << name;
        EXPECT_EQ(failure->Kind(), ModbusFailure::Exception) << name << ": " << failure->what();
        EXPECT_EQ(failure->Exception_Code(), GetParam()) << name;
        EXPECT_TRUE(client->Is_Connected()) << name;
    }
    // Four requests served shows each call reached the server exactly once, with no retry after an
    // exception.
    EXPECT_EQ(server.Requests_Served(), 4);
}

// The named codes, and 9, which no name covers but a server may still send.
INSTANTIATE_TEST_SUITE_P(Codes, ModbusExceptionTest, ::testing::Values(1, 2, 3, 4, 6, 8, 9, 10, 11));

// The server holds only registers 0..99, so reading 10 from 95 runs past its end. The next read,
// of register 99, the last one, shows the connection survived the exception.
TEST_F(ModbusClientTest, RegistersBeyondTheServersMapAreItsException) {
    ModbusTestServerOptions options;
    options.Holding_Count = 100;
    ModbusTestServer server(options);
    Connect(server);
    const auto failure = Failure_Of([&] { client->Read_Registers(RegisterKind::Holding, 95, 10); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->Kind(), ModbusFailure::Exception);
    EXPECT_EQ(failure->Exception_Code(), 2); // illegal data address
    server.Holding()[99] = 77;
    EXPECT_EQ(client->Read_Registers(RegisterKind::Holding, 99, 1), (std::vector<std::uint16_t>{77}));
}

// Codes outside 1..11 exist in no version of the protocol, but the reply is still a whole exception
// reply: it is reported as one, not as a broken connection, and the connection stays in step. libmodbus
// keeps 0 but no code above 11.
TEST_F(ModbusClientTest, AnExceptionWithACodeOutsideTheProtocolIsStillAnException) {
    struct Case {
        int Sent;
        int Reported;
    };
    // Sent is the code the server puts in its reply; Reported is the code the error must carry.
    const Case cases[] = {{0, 0},
                          {12, Modbus_Exception_Code_Unknown},
                          {13, Modbus_Exception_Code_Unknown},
                          {128, Modbus_Exception_Code_Unknown},
                          {255, Modbus_Exception_Code_Unknown}};
    // A new server per code; Connect on the already connected client replaces the previous
    // connection. Two requests per server show the second reply is still read in step, and
    // Requests_Served of 2 shows neither was retried.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Sent);
        ModbusTestServerOptions options;
        options.Behaviour = ServerBehaviour::Exception;
        options.Exception_Code = c.Sent;
        ModbusTestServer server(options);
        Connect(server);
        for (int request = 0; request < 2; ++request) {
            const auto failure = Failure_Of([&] { client->Read_Registers(RegisterKind::Holding, 0, 1); });
            ASSERT_TRUE(failure);
            EXPECT_EQ(failure->Kind(), ModbusFailure::Exception) << failure->what();
            EXPECT_EQ(failure->Exception_Code(), c.Reported);
            EXPECT_TRUE(client->Is_Connected());
        }
        EXPECT_EQ(server.Requests_Served(), 2);
    }
}

// A server that never answers: the request ends with Timed_Out, the connection is closed, the next call
// says so, and connecting again to a server that answers works.
TEST_F(ModbusClientTest, ASilentServerTimesOutAndTheConnectionIsClosed) {
    // The Silent_Timeout_Ms given at Connect bounds the read below as well, so the test waits that
    // long rather than Answer_Timeout_Ms.
    ModbusTestServerOptions options;
    options.Behaviour = ServerBehaviour::Silent;
    ModbusTestServer silent(options);
    Connect(silent, Silent_Timeout_Ms);

    const auto failure = Failure_Of([&] { client->Read_Registers(RegisterKind::Holding, 0, 1); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->Kind(), ModbusFailure::Timed_Out) << failure->what();
    EXPECT_FALSE(client->Is_Connected());
    // After a time-out the client counts as closed, so even a write fails at once with
    // Not_Connected.
    const auto next = Failure_Of([&] { client->Write_Register(0, 1); });
    ASSERT_TRUE(next);
    EXPECT_EQ(next->Kind(), ModbusFailure::Not_Connected);

    // The same client object connects again, so a time-out leaves it reusable.
    ModbusTestServer answering;
    answering.Holding()[3] = 33;
    Connect(answering);
    EXPECT_EQ(client->Read_Registers(RegisterKind::Holding, 3, 1), (std::vector<std::uint16_t>{33}));
}

// Connecting is bounded by the time-out too, and a connect that runs out of time says so.
TEST_F(ModbusClientTest, AConnectWithoutAnswerTimesOut) {
    StuckListener listener;
    ASSERT_TRUE(listener.Listening());
    // The clients stay in queued, so their connections keep the listen queue full. Up to eight
    // attempts are made, as the number a backlog of 0 admits differs between systems; the first
    // attempt that fails must fail with Timed_Out.
    std::vector<std::unique_ptr<ModbusClient>> queued;
    for (int i = 0; i < 8; ++i) {
        queued.push_back(Make_Modbus_Client());
        const auto failure =
            Failure_Of([&] { queued.back()->Connect("127.0.0.1", listener.Port(), Silent_Timeout_Ms); });
        if (failure) {
            EXPECT_EQ(failure->Kind(), ModbusFailure::Timed_Out) << failure->what();
            EXPECT_FALSE(queued.back()->Is_Connected());
            return;
        }
    }
    GTEST_SKIP() << "This system keeps accepting connections beyond the listen queue";
}

TEST_F(ModbusClientTest, APortNobodyListensOnIsRefused) {
    // The server exists only to obtain a port and is destroyed at the end of the block, so nothing
    // listens there when the connect runs.
    int port = 0;
    {
        ModbusTestServer gone;
        port = gone.Port();
    }
    const auto failure = Failure_Of([&] { client->Connect("127.0.0.1", port, Answer_Timeout_Ms); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->Kind(), ModbusFailure::Refused) << failure->what();
    EXPECT_FALSE(client->Is_Connected());
}

// The server closing the connection under the client: a Connection failure, after which it is closed.
TEST_F(ModbusClientTest, AServerThatGoesAwayBreaksTheConnection) {
    // Held in a unique_ptr so it can be destroyed mid-test. Wait_For_Clients first makes sure the
    // server's loop has taken the connection, so reset closes an accepted connection rather than
    // one still queued.
    auto server = std::make_unique<ModbusTestServer>();
    Connect(*server);
    ASSERT_TRUE(Wait_For_Clients(*server, 1));
    server.reset();
    const auto failure = Failure_Of([&] { client->Read_Registers(RegisterKind::Holding, 0, 1); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->Kind(), ModbusFailure::Connection) << failure->what();
    EXPECT_FALSE(client->Is_Connected());
}

// Requests the protocol cannot carry are refused before anything is sent; the connection stays usable.
TEST_F(ModbusClientTest, RequestsTheProtocolCannotCarryAreBadRequests) {
    ModbusTestServer server;
    Connect(server);
    // Each case breaks one bound: a start outside 0..65535, a count of 0 or above the per-request
    // maximum, or a range whose last register passes 65535, such as 3 registers from 65534, which
    // would end on 65536.
    const std::vector<std::pair<const char*, std::function<void()>>> requests = {
        {"read from -1", [&] { client->Read_Registers(RegisterKind::Holding, -1, 1); }},
        {"read from 65536", [&] { client->Read_Registers(RegisterKind::Input, 65536, 1); }},
        {"read 0", [&] { client->Read_Registers(RegisterKind::Holding, 0, 0); }},
        {"read 126", [&] { client->Read_Registers(RegisterKind::Input, 0, Modbus_Max_Read_Registers + 1); }},
        {"read past 65535", [&] { client->Read_Registers(RegisterKind::Holding, 65535, 2); }},
        {"write one at -1", [&] { client->Write_Register(-1, 0); }},
        {"write one at 65536", [&] { client->Write_Register(65536, 0); }},
        {"write none", [&] { client->Write_Registers(0, {}); }},
        {"write 124",
         [&] { client->Write_Registers(0, std::vector<std::uint16_t>(Modbus_Max_Write_Registers + 1)); }},
        {"write past 65535",
         [&] {
             client->Write_Registers(65534, {1, 2, 3});
         }},
        {"write many at -1", [&] { client->Write_Registers(-1, {1}); }},
    };
    for (const auto& [name, request] : requests) {
        const auto failure = Failure_Of(request);
        ASSERT_TRUE(failure) << name;
        EXPECT_EQ(failure->Kind(), ModbusFailure::Bad_Request) << name;
        EXPECT_TRUE(client->Is_Connected()) << name;
    }
    // Zero requests served shows every check runs in the client before anything is sent.
    EXPECT_EQ(server.Requests_Served(), 0);
    // One ordinary read afterwards shows none of the refusals disturbed the connection.
    EXPECT_EQ(client->Read_Registers(RegisterKind::Holding, 0, 1).size(), 1u);
}

// Only a dotted IPv4 address, a port and a positive time-out connect; a name is never looked up, so
// "localhost" does not reach the server listening on 127.0.0.1.
TEST_F(ModbusClientTest, ConnectTakesOnlyAnAddressAPortAndATimeOut) {
    // A real server listens on port, so each case can only fail for its host, port or time-out: a
    // name, an empty string, a short or out-of-range dotted address, ports 0, 65536 and negative,
    // and a time-out of 0.
    ModbusTestServer server;
    struct Case {
        const char* Host;
        int Port;
        int Timeout_Ms;
    };
    const int port = server.Port();
    for (const Case& bad :
         {Case{"localhost", port, Answer_Timeout_Ms}, Case{"", port, Answer_Timeout_Ms},
          Case{"127.0.0", port, Answer_Timeout_Ms}, Case{"127.0.0.256", port, Answer_Timeout_Ms},
          Case{"127.0.0.1", 0, Answer_Timeout_Ms}, Case{"127.0.0.1", 65536, Answer_Timeout_Ms},
          Case{"127.0.0.1", -502, Answer_Timeout_Ms}, Case{"127.0.0.1", port, 0}}) {
        const auto failure = Failure_Of([&] { client->Connect(bad.Host, bad.Port, bad.Timeout_Ms); });
        ASSERT_TRUE(failure) << bad.Host << ":" << bad.Port << " " << bad.Timeout_Ms;
        EXPECT_EQ(failure->Kind(), ModbusFailure::Bad_Request) << bad.Host << ":" << bad.Port;
        EXPECT_FALSE(client->Is_Connected());
    }
}

TEST_F(ModbusClientTest, EveryRequestNeedsAConnection) {
    ModbusTestServer server;
    const std::vector<std::pair<const char*, std::function<void()>>> requests = {
        {"read holding", [&] { client->Read_Registers(RegisterKind::Holding, 0, 1); }},
        {"read input", [&] { client->Read_Registers(RegisterKind::Input, 0, 1); }},
        {"write one", [&] { client->Write_Register(0, 1); }},
        {"write many", [&] { client->Write_Registers(0, {1}); }},
    };
    // The four requests run twice, first on a client never connected and then after Connect and
    // Close; every call must fail with Not_Connected.
    for (bool after_close : {false, true}) {
        if (after_close) {
            Connect(server);
            client->Close();
        }
        for (const auto& [name, request] : requests) {
            const auto failure = Failure_Of(request);
            ASSERT_TRUE(failure) << name;
            EXPECT_EQ(failure->Kind(), ModbusFailure::Not_Connected)
                << name << (after_close ? " after Close" : "");
        }
    }
    EXPECT_EQ(server.Requests_Served(), 0);
    // The server's client count falling back to 0 shows Close also ended the connection on the
    // server's side.
    EXPECT_TRUE(Wait_For_Clients(server, 0));
}

TEST_F(ModbusClientTest, ASecondConnectClosesTheFirst) {
    ModbusTestServer first;
    ModbusTestServer second;
    first.Holding()[0] = 1;
    second.Holding()[0] = 2;
    Connect(first);
    // Waiting for the first server to see the client makes sure the second Connect has a live
    // connection to close.
    ASSERT_TRUE(Wait_For_Clients(first, 1));
    Connect(second);
    // The first server's count falling to 0, the value 2 coming back and the first server serving
    // nothing together show all traffic moved to the second server.
    EXPECT_TRUE(Wait_For_Clients(first, 0)) << "the first server still has the client";
    EXPECT_EQ(client->Read_Registers(RegisterKind::Holding, 0, 1), (std::vector<std::uint16_t>{2}));
    EXPECT_EQ(first.Requests_Served(), 0);
}

// Several clients at once, as the device search opens them.
TEST_F(ModbusClientTest, ClientsOfOneServerAreServedSideBySide) {
    ModbusTestServer server;
    std::vector<std::unique_ptr<ModbusClient>> clients;
    // Each client writes its own register, then the clients read in reverse order. Every read
    // seeing all four values shows the connections share one register array, and a count of 4 at
    // the end shows none was dropped.
    for (int i = 0; i < 4; ++i) {
        clients.push_back(Make_Modbus_Client());
        clients.back()->Connect(server.Address(), server.Port(), Answer_Timeout_Ms);
    }
    for (int i = 0; i < 4; ++i)
        clients[i]->Write_Register(i, static_cast<std::uint16_t>(100 + i));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(clients[3 - i]->Read_Registers(RegisterKind::Holding, 0, 4),
                  (std::vector<std::uint16_t>{100, 101, 102, 103}));
    EXPECT_EQ(server.Clients_Connected(), 4);
}

TEST_F(ModbusClientTest, AServerOnAnotherLoopbackAddressIsReached) {
    ModbusTestServerOptions options;
    options.Address = "127.0.0.5";
    std::unique_ptr<ModbusTestServer> server;
    try {
        server = std::make_unique<ModbusTestServer>(options);
    } catch (const std::runtime_error& error) {
        GTEST_SKIP() << "This system routes only 127.0.0.1 to loopback: " << error.what();
    }
    server->Input()[500] = 5;
    Connect(*server);
    EXPECT_EQ(client->Read_Registers(RegisterKind::Input, 500, 1), (std::vector<std::uint16_t>{5}));
}

// Local_Networks gives each address as a 32-bit number with the first dotted part in the top byte,
// so the loopback network is 0x7F000001 with prefix 8.
TEST(LocalNetworksTest, IncludeLoopback) {
    const std::vector<LocalNetwork> networks = Local_Networks();
    const bool loopback = std::any_of(networks.begin(), networks.end(), [](const LocalNetwork& network) {
        return network.Address == 0x7F000001 && network.Prefix == 8;
    });
    std::string listed;
    for (const LocalNetwork& network : networks)
        listed += std::to_string(network.Address >> 24) + "." +
                  std::to_string((network.Address >> 16) & 0xFF) + "." +
                  std::to_string((network.Address >> 8) & 0xFF) + "." +
                  std::to_string(network.Address & 0xFF) + "/" + std::to_string(network.Prefix) + " ";
    EXPECT_TRUE(loopback) << "listed: " << listed;
}

} // namespace
} // namespace ordinor
