/*
 * Sends ICMP echo requests to loopback with IcmpSendEchoClient. Echo returns how many bytes came
 * back and calls keep-alive while it waits. It throws EchoError for any host that is not
 * dotted-decimal IPv4, before making any call, and for data too long for one request. Send_Ping
 * runs the full echo check on a SteadyClock and reports Device_Answered through its out-parameter.
 */
#include "platform/windows/IcmpSendEchoClient.h"

#include <gtest/gtest.h>

#include <string>

namespace ordinor {
namespace {

TEST(IcmpSendEchoClientTest, LoopbackAnswersWithAllTheDataSent) {
    IcmpSendEchoClient client;
    // A short text, 1024 bytes and a single byte: each answer must carry back exactly the size
    // sent.
    for (const std::string& payload : {std::string("127.0.0.1"), std::string(1024, 'x'), std::string("1")}) {
        int keep_alive_calls = 0;
        const std::size_t bytes =
            client.Echo("127.0.0.1", payload, Echo_Timeout_Ms, [&] { ++keep_alive_calls; });
        EXPECT_EQ(bytes, payload.size()) << payload.size() << " bytes sent";
        EXPECT_GE(keep_alive_calls, 1);
    }
}

// The echo check's own loop against loopback: two answers and it is done, well inside its time.
TEST(IcmpSendEchoClientTest, TheEchoCheckFindsLoopback) {
    IcmpSendEchoClient client;
    SteadyClock clock;
    // Starts at -1, so the check on the next lines proves that Send_Ping wrote Device_Answered.
    int ping_res = -1;
    EXPECT_TRUE(Send_Ping(client, clock, "127.0.0.1", ping_res, [] {}));
    EXPECT_EQ(ping_res, Device_Answered);
}

TEST(IcmpSendEchoClientTest, RefusesWhatIsNoDottedDecimalAddress) {
    // Covers empty, a name, three parts, an octet over 255, five parts, hexadecimal and IPv6.
    const char* hosts[] = {"", "localhost", "127.0.0", "127.0.0.256", "127.0.0.1.5", "0x7f.0.0.1", "::1"};
    for (const char* host : hosts) {
        IcmpSendEchoClient client;
        int keep_alive_calls = 0;
        EXPECT_THROW(client.Echo(host, "data", Echo_Timeout_Ms, [&] { ++keep_alive_calls; }), EchoError)
            << host;
        // No keep-alive call shows that the host is refused before any request is sent.
        EXPECT_EQ(keep_alive_calls, 0) << host;
    }
}

// "010" is ten, as core reads it, never octal eight; 127.0.0.10 still answers on loopback.
TEST(IcmpSendEchoClientTest, ReadsLeadingZerosAsDecimal) {
    IcmpSendEchoClient client;
    // An empty keep-alive function is accepted; 3 is the length of "abc".
    EXPECT_EQ(client.Echo("127.0.0.010", "abc", Echo_Timeout_Ms, {}), 3u);
}

TEST(IcmpSendEchoClientTest, RefusesDataTooLongForOneRequest) {
    IcmpSendEchoClient client;
    try {
        client.Echo("127.0.0.1", std::string(65501, 'x'), Echo_Timeout_Ms, {});
        FAIL() << "no EchoError";
    } catch (const EchoError& error) {
        // The message must name the refused size, 65501.
        EXPECT_NE(std::string(error.what()).find("65501"), std::string::npos) << error.what();
    }
}

} // namespace
} // namespace ordinor
