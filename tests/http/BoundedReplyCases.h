#pragma once
// Replies no version service sends, for both systems' HTTP clients: each must end within the request's
// time-out, keep at most Http_Reply_Limit_Bytes, and close the connection, so that the server can send
// no more.
#include "core/options/HttpClient.h"
#include "http/LocalHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace ordinor::http_test {

struct BoundedReplyCase {
    std::string Name;
    EndlessReply Reply;
    // The transfer ends between two reads of the body: past the bound, or at the time-out while the body
    // trickles.
    bool Ends_Between_Reads = false;
};

inline std::vector<BoundedReplyCase> Bounded_Reply_Cases() {
    const std::string ok = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n";
    return {
        {"an endless body", {ok + "\r\n", std::string(4096, 'x'), 0}, true},
        {"an endless body announced as such",
         {ok + "Content-Length: 4000000000\r\n\r\n", std::string(4096, 'x'), 0},
         true},
        {"a body trickling a byte at a time", {ok + "\r\n", "x", 200}, true},
        {"an endless header line", {ok + "X-Long: ", std::string(4096, 'a'), 0}},
        {"endless header lines", {ok, "X-More: " + std::string(54, 'a') + "\r\n", 0}},
        {"a header trickling a byte at a time", {ok + "X-Slow: ", "a", 200}},
        {"a status line that never ends", {"HTTP/1.0 200 ", std::string(4096, 'O'), 0}},
    };
}

// Sends `request` (pointed at the case's server) with `client` and checks the bounds. Without
// `closing_ends_a_read` (WinHTTP under Wine) a connection given up on while a read runs is not checked.
template <typename MakeRequest>
void Expect_Bounded_Reply(HttpClient& client, const BoundedReplyCase& c, const MakeRequest& make_request,
                          bool closing_ends_a_read = true, int timeout_ms = 1000) {
    SCOPED_TRACE(c.Name);
    LocalHttpServer server(c.Reply);
    HttpRequest request = make_request(server.Port());
    request.Timeout_Ms = timeout_ms;

    std::future<HttpReply> pending =
        std::async(std::launch::async, [&] { return client.Get(request, [] {}); });
    // A bound against hanging, not a measure of speed.
    const bool returned = pending.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    if (!returned)
        server.Stop(); // ends the endless reply, so that the test fails instead of hanging
    const HttpReply reply = pending.get();

    EXPECT_TRUE(returned);
    EXPECT_FALSE(reply.Ok);
    EXPECT_FALSE(reply.Error.empty());
    EXPECT_LE(reply.Body.size(), Http_Reply_Limit_Bytes);
    if (!closing_ends_a_read && !c.Ends_Between_Reads)
        return;
    // Nothing goes on reading once the reply is given: the connection is closed.
    for (int wait = 0; wait < 2000 && server.Clients_Gone() == 0; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(server.Clients_Gone(), 1) << reply.Error;
}

// A keep-alive that throws (the program ending) cancels the request at once: the reply says why, and the
// connection is closed while the server still has plenty to send, long before the time-out.
template <typename MakeRequest>
void Expect_Cancel_Closes_The_Connection(HttpClient& client, const MakeRequest& make_request,
                                         bool closing_ends_a_read = true) {
    LocalHttpServer server(EndlessReply{"HTTP/1.0 200 OK\r\nX-Slow: ", "a", 50});
    HttpRequest request = make_request(server.Port());
    request.Timeout_Ms = 60000;
    int calls = 0;

    std::future<HttpReply> pending = std::async(std::launch::async, [&] {
        return client.Get(request, [&] {
            if (server.Bytes_Sent() > 0 && ++calls > 5)
                throw std::runtime_error("program ending");
        });
    });
    const bool returned = pending.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    if (!returned)
        server.Stop();
    const HttpReply reply = pending.get();

    EXPECT_TRUE(returned);
    EXPECT_FALSE(reply.Ok);
    EXPECT_EQ(reply.Error, "program ending");
    if (!closing_ends_a_read)
        return;
    for (int wait = 0; wait < 2000 && server.Clients_Gone() == 0; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(server.Clients_Gone(), 1);
}

} // namespace ordinor::http_test
