/*
 * Tests WinHttpRequestClient::Get against a LocalHttpServer on the loopback address. It checks the
 * request the client sends, the reply it reports for each status and failure, its time-out and
 * keep-alive callback, and the size bound on replies. Every test builds its request with
 * Local_Version_Request, which keeps the path and query of Version_Request but aims them at the
 * test server's port. Parse_Head and Header_Name_Counts turn the raw request text the server
 * recorded into a request line and lower-cased header name counts. The bounded-reply tests take
 * their cases and checks from BoundedReplyCases.
 */
#include "platform/windows/WinHttpRequestClient.h"

#include "core/options/VersionCheck.h"
#include "http/BoundedReplyCases.h"
#include "http/LocalHttpServer.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace ordinor {
namespace {

using http_test::Http_Reply_Text;
using http_test::LocalHttpServer;
using http_test::RefusingPort;

// Lines the server must see verbatim: the path and query come from Version_Request, and the
// request must go out as HTTP/1.0.
const std::string Expected_Request_Line = "GET /home/download/GetversionSW.asp?nomesw=QT812-V350 HTTP/1.0";
const std::string Expected_Accept = "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
const std::string Expected_User_Agent = "User-Agent: Mozilla/3.0 (compatible; Indy Library)";

HttpRequest Local_Version_Request(int port) {
    HttpRequest request = Version_Request();
    const std::size_t scheme_end = request.Url.find("://");
    const std::size_t path_start = request.Url.find('/', scheme_end + 3);
    request.Url = "http://127.0.0.1:" + std::to_string(port) + request.Url.substr(path_start);
    return request;
}

// Lower-cases only ASCII A to Z, byte by byte, whatever the locale.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return text;
}

struct RequestHead {
    std::string Request_Line;
    std::vector<std::string> Header_Lines;
};

// Splits at CRLF: the first line is the request line and the following lines are headers, up to
// the empty line that ends the head. A last line without CRLF is left out. "GET /
// HTTP/1.0\r\nHost: a\r\n\r\n" gives the request line "GET / HTTP/1.0" and the single header
// "Host: a".
RequestHead Parse_Head(const std::string& head) {
    RequestHead parsed;
    std::size_t start = 0;
    bool first = true;
    for (std::size_t end; (end = head.find("\r\n", start)) != std::string::npos; start = end + 2) {
        const std::string line = head.substr(start, end - start);
        if (first)
            parsed.Request_Line = line;
        else if (line.empty())
            break;
        else
            parsed.Header_Lines.push_back(line);
        first = false;
    }
    return parsed;
}

// Counts header names, lower-cased and taken up to the first colon, so "Accept: x" and "accept: y"
// both count under "accept". A line with no colon counts under its whole lower-cased text.
std::map<std::string, int> Header_Name_Counts(const RequestHead& head) {
    std::map<std::string, int> counts;
    for (const std::string& line : head.Header_Lines)
        ++counts[Lower(line.substr(0, line.find(':')))];
    return counts;
}

// The request's own headers once each, Host, and nothing WinHTTP would add on its own but the
// "Connection: Keep-Alive" it puts on every HTTP/1.0 request (the one difference from the Linux client).
TEST(WinHttpRequestClientTest, SendsTheVersionRequestWithOnlyItsOwnHeaders) {
    LocalHttpServer server(Http_Reply_Text(200, "OK", "VER. 1.001"));
    WinHttpRequestClient client;

    const HttpReply reply = client.Get(Local_Version_Request(server.Port()), [] {});

    EXPECT_TRUE(reply.Ok) << reply.Error;
    EXPECT_EQ(reply.Status, 200);
    EXPECT_EQ(reply.Body, "VER. 1.001");
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const RequestHead head = Parse_Head(requests[0]);
    EXPECT_EQ(head.Request_Line, Expected_Request_Line);
    EXPECT_EQ(std::count(head.Header_Lines.begin(), head.Header_Lines.end(), Expected_Accept), 1)
        << requests[0];
    EXPECT_EQ(std::count(head.Header_Lines.begin(), head.Header_Lines.end(), Expected_User_Agent), 1)
        << requests[0];
    EXPECT_EQ(std::count(head.Header_Lines.begin(), head.Header_Lines.end(),
                         "Host: 127.0.0.1:" + std::to_string(server.Port())),
              1)
        << requests[0];
    // The count must end up as exactly accept, host and user-agent, once each. A Connection header
    // is tolerated only as "Connection: Keep-Alive"; it is checked, then erased before the
    // comparison.
    std::map<std::string, int> names = Header_Name_Counts(head);
    if (names.count("connection") == 1) {
        EXPECT_EQ(std::count(head.Header_Lines.begin(), head.Header_Lines.end(), "Connection: Keep-Alive"), 1)
            << requests[0];
    }
    names.erase("connection");
    const std::map<std::string, int> expected_names{{"accept", 1}, {"host", 1}, {"user-agent", 1}};
    EXPECT_EQ(names, expected_names) << requests[0];
}

// Each case runs against a fresh server and client. Ok is expected only for 200, the body is kept
// for error statuses too, and the error text is empty exactly when Ok. One connection per case
// shows that a 302 is not followed to its Location and that nothing is retried.
TEST(WinHttpRequestClientTest, ReportsEachKindOfReply) {
    struct Case {
        const char* Name;
        std::string Reply;
        bool Ok;
        long Status;
        std::string Body;
    };
    const Case cases[] = {
        {"200 with length", Http_Reply_Text(200, "OK", "VER. 2.000"), true, 200, "VER. 2.000"},
        {"200 ended by the close", Http_Reply_Text(200, "OK", "VER. 2.000", "", false), true, 200,
         "VER. 2.000"},
        {"empty body", Http_Reply_Text(200, "OK", ""), true, 200, ""},
        {"404", Http_Reply_Text(404, "Not Found", "gone"), false, 404, "gone"},
        {"redirect not followed",
         Http_Reply_Text(302, "Found", "moved", "Location: http://127.0.0.1:1/elsewhere\r\n"), false, 302,
         "moved"},
        {"500", Http_Reply_Text(500, "Internal Server Error", "oops"), false, 500, "oops"},
    };
    for (const Case& c : cases) {
        LocalHttpServer server(c.Reply);
        WinHttpRequestClient client;
        const HttpReply reply = client.Get(Local_Version_Request(server.Port()), [] {});
        EXPECT_EQ(reply.Ok, c.Ok) << c.Name << ": " << reply.Error;
        EXPECT_EQ(reply.Status, c.Status) << c.Name;
        EXPECT_EQ(reply.Body, c.Body) << c.Name;
        EXPECT_EQ(reply.Error.empty(), c.Ok) << c.Name;
        EXPECT_EQ(server.Connections(), 1) << c.Name;
    }
}

// RefusingPort gives a port where connecting fails: no status is reported (0) and the error text
// is not empty.
TEST(WinHttpRequestClientTest, ReportsARefusedConnection) {
    RefusingPort port;
    WinHttpRequestClient client;
    const HttpReply reply = client.Get(Local_Version_Request(port.Port()), [] {});
    EXPECT_FALSE(reply.Ok);
    EXPECT_EQ(reply.Status, 0);
    EXPECT_FALSE(reply.Error.empty());
}

// The server never answers. With Timeout_Ms at 300, Get must return a failed reply well within ten
// seconds and must keep calling the keep-alive callback while it waits.
TEST(WinHttpRequestClientTest, GivesUpOnASilentServerAndKeepsTheCallerAlive) {
    LocalHttpServer server(std::nullopt);
    WinHttpRequestClient client;
    HttpRequest request = Local_Version_Request(server.Port());
    request.Timeout_Ms = 300;
    int keep_alive_calls = 0;
    const auto start = std::chrono::steady_clock::now();
    const HttpReply reply = client.Get(request, [&] { ++keep_alive_calls; });
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(reply.Ok);
    EXPECT_FALSE(reply.Error.empty());
    // Every 10 ms for 300 ms: far more than a handful, whatever the machine's load.
    EXPECT_GE(keep_alive_calls, 5);
    EXPECT_LT(waited, std::chrono::seconds(10));
    server.Stop();
}

// The exception thrown by the keep-alive callback must not leave Get; its message becomes
// reply.Error word for word.
TEST(WinHttpRequestClientTest, TurnsAFailingKeepAliveIntoAnError) {
    LocalHttpServer server(std::nullopt);
    WinHttpRequestClient client;
    HttpReply reply;
    EXPECT_NO_THROW(reply = client.Get(Local_Version_Request(server.Port()),
                                       [] { throw std::runtime_error("the window went away"); }));
    EXPECT_FALSE(reply.Ok);
    EXPECT_EQ(reply.Error, "the window went away");
    server.Stop();
}

// Closing a request's handle is how WinHTTP ends a request in progress. Wine 8 ends it only between two
// reads: a read running when the handle closes (a header that trickles or never ends) goes on until the
// server stops. Under Wine the connection is then checked only where the transfer ends between two reads.
bool Closing_Ends_A_Read() {
    // Wine is recognised by the wine_get_version export that its ntdll provides.
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    const bool wine = ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
    if (wine)
        std::cout << "Under Wine: a connection given up on while a read runs is not checked\n";
    return !wine;
}

// An endless body, a trickle, an endless header: the reply ends with the bound or the time-out, keeps at
// most the bound, and the connection is closed. Before, the reader left behind at the time-out kept
// reading and appending for as long as the server sent.
TEST(WinHttpRequestClientTest, StopsReadingPastTheBoundOrTheTimeOut) {
    // Computed once, so the Wine notice prints once for the whole loop.
    const bool closing_ends_a_read = Closing_Ends_A_Read();
    // Each case gets a new client; Expect_Bounded_Reply serves the case and builds the request
    // with Local_Version_Request.
    for (const http_test::BoundedReplyCase& c : http_test::Bounded_Reply_Cases()) {
        WinHttpRequestClient client;
        http_test::Expect_Bounded_Reply(client, c, Local_Version_Request, closing_ends_a_read);
    }
}

TEST(WinHttpRequestClientTest, AFailingKeepAliveClosesTheConnectionAtOnce) {
    WinHttpRequestClient client;
    // The keep-alive callback cancels the request. The shared check is told whether closing a
    // handle ends a running read.
    http_test::Expect_Cancel_Closes_The_Connection(client, Local_Version_Request, Closing_Ends_A_Read());
}

// A reply exactly at the bound is still whole.
TEST(WinHttpRequestClientTest, AReplyAtTheBoundIsKept) {
    // The body is exactly Http_Reply_Limit_Bytes long: 10 bytes of "VER. 1.001" plus
    // Http_Reply_Limit_Bytes minus 10 spaces.
    const std::string body = "VER. 1.001" + std::string(Http_Reply_Limit_Bytes - 10, ' ');
    // true sends a Content-Length; false ends the body when the server closes the connection.
    for (const bool with_length : {true, false}) {
        SCOPED_TRACE(with_length);
        LocalHttpServer server(Http_Reply_Text(200, "OK", body, "", with_length));
        WinHttpRequestClient client;
        const HttpReply reply = client.Get(Local_Version_Request(server.Port()), [] {});
        EXPECT_TRUE(reply.Ok) << reply.Error;
        EXPECT_EQ(reply.Body, body);
    }
}

TEST(WinHttpRequestClientTest, RefusesSchemesOtherThanHttpAndSplitHeaders) {
    WinHttpRequestClient client;
    // None of these URLs is http. Each must fail with an error text, and no server exists yet.
    for (const char* url : {"ftp://127.0.0.1/file", "file:///C:/Windows/win.ini", "not an address"}) {
        HttpRequest request;
        request.Url = url;
        const HttpReply reply = client.Get(request, [] {});
        EXPECT_FALSE(reply.Ok) << url;
        EXPECT_FALSE(reply.Error.empty()) << url;
    }
    LocalHttpServer server(Http_Reply_Text(200, "OK", "VER. 1.001"));
    HttpRequest request = Local_Version_Request(server.Port());
    // A header value holding CRLF would inject a second header line. The client must refuse the
    // request before connecting, so the server counts no connection.
    request.Headers.push_back("X-One: 1\r\nX-Two: 2");
    const HttpReply reply = client.Get(request, [] {});
    EXPECT_FALSE(reply.Ok);
    EXPECT_EQ(server.Connections(), 0);
}

TEST(WinHttpRequestClientTest, ItsReplyDrivesTheVersionDecision) {
    // The body ends in CRLF as the server sends it. Is_Newer_Version must still read it as newer
    // than 1.000 and not newer than itself.
    LocalHttpServer server(Http_Reply_Text(200, "OK", "VER. 9.999\r\n"));
    WinHttpRequestClient client;
    const HttpReply reply = client.Get(Local_Version_Request(server.Port()), [] {});
    ASSERT_TRUE(reply.Ok) << reply.Error;
    EXPECT_TRUE(Is_Newer_Version(reply.Body, "VER. 1.000"));
    EXPECT_FALSE(Is_Newer_Version(reply.Body, "VER. 9.999"));
}

} // namespace
} // namespace ordinor
