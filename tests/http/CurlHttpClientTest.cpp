#include "platform/posix/CurlHttpClient.h"

#include "core/options/VersionCheck.h"
#include "http/BoundedReplyCases.h"
#include "http/LocalHttpServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <future>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace ordinor {
namespace {

using http_test::Http_Reply_Text;
using http_test::LocalHttpServer;
using http_test::RefusingPort;

// The request line must match byte for byte. Its path and query come from Version_Request through
// Local_Version_Request, so a change to that URL must be made here as well.
const std::string Expected_Request_Line = "GET /home/download/GetversionSW.asp?nomesw=QT812-V350 HTTP/1.0";
// Header lines are compared as whole strings, so any change of spacing or wording in the value
// makes the counts in SendsTheVersionRequestWithOnlyItsOwnHeaders drop to zero.
const std::string Expected_Accept = "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
const std::string Expected_User_Agent = "User-Agent: Mozilla/3.0 (compatible; Indy Library)";
// An upper bound on waits that should finish far sooner. It only keeps a faulty client from
// hanging the run and does not measure speed.
constexpr auto Generous_Bound = std::chrono::seconds(10);

// The version request, sent to the local server instead of the maker's host.
HttpRequest Local_Version_Request(int port) {
    // Needs a URL with "://" and a path after the host. The path and query are kept, and the
    // scheme and host are replaced.
    HttpRequest request = Version_Request();
    const std::size_t scheme_end = request.Url.find("://");
    const std::size_t path_start = request.Url.find('/', scheme_end + 3);
    request.Url = "http://127.0.0.1:" + std::to_string(port) + request.Url.substr(path_start);
    return request;
}

// Only 'A' to 'Z' change. Every other byte, including bytes above 127, passes through as is,
// whatever the locale.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return text;
}

struct RequestHead {
    std::string Request_Line;
    std::vector<std::string> Header_Lines;
};

// Splits on CRLF. The first line becomes the request line, and later lines become headers until
// the first empty line. Text after the last CRLF is dropped, and a head with no CRLF gives an
// empty RequestHead. Example: "GET / HTTP/1.0\r\nHost: a\r\n\r\n" gives "GET / HTTP/1.0" and one
// header, "Host: a".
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
        // Cleared after any line, so an empty first line is taken as the request line rather than
        // as the end of the head.
        first = false;
    }
    return parsed;
}

// How often each header name (lower case) occurs.
std::map<std::string, int> Header_Name_Counts(const RequestHead& head) {
    std::map<std::string, int> counts;
    for (const std::string& line : head.Header_Lines)
        ++counts[Lower(line.substr(0, line.find(':')))];
    return counts;
}

// Sets environment variables for one test and puts the old values back afterwards.
class EnvironmentGuard {
public:
    // Restores in the reverse order of Set, so a name set twice ends with the value it had before
    // its first Set.
    ~EnvironmentGuard() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
        }
    }
    void Set(const std::string& name, const std::optional<std::string>& value) {
        const char* old = std::getenv(name.c_str());
        // An unset variable is saved as nullopt, so the destructor unsets it again instead of
        // setting it to an empty string.
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The server records every request head, so a retry or a second request fails the size check
// below.
TEST(CurlHttpClientTest, SendsTheVersionRequestWithOnlyItsOwnHeaders) {
    LocalHttpServer server(Http_Reply_Text(200, "OK", "VER. 1.001"));
    CurlHttpClient client;

    const HttpReply reply = client.Get(Local_Version_Request(server.Port()), [] {});

    EXPECT_TRUE(reply.Ok) << reply.Error;
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const RequestHead head = Parse_Head(requests[0]);
    EXPECT_EQ(head.Request_Line, Expected_Request_Line);
    EXPECT_EQ(std::count(head.Header_Lines.begin(), head.Header_Lines.end(), Expected_Accept), 1);
    EXPECT_EQ(std::count(head.Header_Lines.begin(), head.Header_Lines.end(), Expected_User_Agent), 1);
    EXPECT_EQ(std::count(head.Header_Lines.begin(), head.Header_Lines.end(),
                         "Host: 127.0.0.1:" + std::to_string(server.Port())),
              1);
    // Nothing beyond the given headers and the Host line HTTP needs: no second Accept, no cookies, no
    // proxy headers, no encodings.
    const std::map<std::string, int> expected_names{{"accept", 1}, {"host", 1}, {"user-agent", 1}};
    // Comparing the whole map catches both extra names and repeats. For example, a second Accept
    // line maps "accept" to 2, and the maps differ.
    EXPECT_EQ(Header_Name_Counts(head), expected_names) << requests[0];
    for (const std::string& line : head.Header_Lines) {
        // Lowering first makes the prefix checks ignore case, as header names do.
        EXPECT_FALSE(Lower(line).starts_with("cookie")) << line;
        EXPECT_FALSE(Lower(line).starts_with("proxy-")) << line;
    }
}

// Every common spelling of the proxy variables points at the second server, and the no_proxy pair
// is cleared, so no exception list lets the loopback address bypass them.
TEST(CurlHttpClientTest, IgnoresTheProxiesOfTheEnvironment) {
    LocalHttpServer server(Http_Reply_Text(200, "OK", "VER. 1.001"));
    // A proxy that would answer differently, so that any use of it shows.
    LocalHttpServer proxy(Http_Reply_Text(200, "OK", "VER. 9.999"));
    const std::string proxy_url = "http://127.0.0.1:" + std::to_string(proxy.Port());
    EnvironmentGuard environment;
    for (const char* name :
         {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        environment.Set(name, proxy_url);
    environment.Set("no_proxy", std::nullopt);
    environment.Set("NO_PROXY", std::nullopt);
    CurlHttpClient client;

    const HttpReply reply = client.Get(Local_Version_Request(server.Port()), [] {});

    EXPECT_TRUE(reply.Ok) << reply.Error;
    EXPECT_EQ(reply.Body, "VER. 1.001");
    // A count of zero shows the proxy was never contacted at all, not only that the right body
    // came back.
    EXPECT_EQ(proxy.Connections(), 0);
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(Parse_Head(requests[0]).Request_Line, Expected_Request_Line);
}

// Sets how each case's Error is checked. None needs an empty string, Http_Status needs exactly
// "HTTP status " followed by the number, and Transfer needs any other non-empty text.
enum class ErrorKind { None, Http_Status, Transfer };

struct ReplyCase {
    std::string Name;
    std::optional<std::string> Server_Reply; // none: nothing listens on the port
    bool Ok;
    // Zero when no status line arrived, as with the refused connection.
    long Status;
    std::string Body;
    ErrorKind Error;
};

TEST(CurlHttpClientTest, ReportsEachKindOfReply) {
    using namespace std::string_literals;
    // The s suffix keeps the embedded NUL. A plain literal would end the string at the NUL, and
    // the every-byte case would test a shorter body.
    const std::string odd_bytes = "VER. 1.001\r\n\0\xff tail"s;
    // In "200 cut short", Content-Length promises 99 bytes but only the ten of "VER. 1.001" arrive
    // before the close. The partial body and status 200 come back, but Ok is false.
    const std::vector<ReplyCase> cases{
        {"200 with the version", Http_Reply_Text(200, "OK", "VER. 1.001"), true, 200, "VER. 1.001",
         ErrorKind::None},
        {"200 keeps every byte", Http_Reply_Text(200, "OK", odd_bytes), true, 200, odd_bytes,
         ErrorKind::None},
        {"200 whose body ends with the connection", Http_Reply_Text(200, "OK", "VER. 1.001", "", false), true,
         200, "VER. 1.001", ErrorKind::None},
        {"204 without a body", Http_Reply_Text(204, "No Content", ""), true, 204, "", ErrorKind::None},
        {"404 with a body", Http_Reply_Text(404, "Not Found", "<html>missing</html>"), false, 404,
         "<html>missing</html>", ErrorKind::Http_Status},
        {"500", Http_Reply_Text(500, "Internal Server Error", "broken"), false, 500, "broken",
         ErrorKind::Http_Status},
        // Redirects are not followed: the 302 itself comes back, as a failure.
        {"302 to another local path", Http_Reply_Text(302, "Found", "moved", "Location: /elsewhere\r\n"),
         false, 302, "moved", ErrorKind::Http_Status},
        {"200 cut short", "HTTP/1.0 200 OK\r\nContent-Length: 99\r\n\r\nVER. 1.001", false, 200, "VER. 1.001",
         ErrorKind::Transfer},
        {"connection refused", std::nullopt, false, 0, "", ErrorKind::Transfer},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Exactly one of these is engaged in each case. Both live until the end of the iteration,
        // after the request is done.
        std::optional<LocalHttpServer> server;
        std::optional<RefusingPort> refusing;
        int port = 0;
        if (c.Server_Reply) {
            // Server_Reply is an optional string, which selects the constructor taking a scripted
            // reply. When that optional is empty, the server is silent instead.
            server.emplace(c.Server_Reply);
            port = server->Port();
        } else {
            refusing.emplace();
            port = refusing->Port();
        }
        CurlHttpClient client;

        const HttpReply reply = client.Get(Local_Version_Request(port), [] {});

        EXPECT_EQ(reply.Ok, c.Ok) << reply.Error;
        EXPECT_EQ(reply.Status, c.Status);
        EXPECT_EQ(reply.Body, c.Body);
        switch (c.Error) {
        case ErrorKind::None:
            EXPECT_EQ(reply.Error, "");
            break;
        case ErrorKind::Http_Status:
            // For example, a 404 must give exactly "HTTP status 404".
            EXPECT_EQ(reply.Error, "HTTP status " + std::to_string(c.Status));
            break;
        case ErrorKind::Transfer:
            EXPECT_FALSE(reply.Error.empty());
            EXPECT_FALSE(reply.Error.starts_with("HTTP status")) << reply.Error;
            break;
        }
        // One request each, so the redirect was not followed either.
        if (server) {
            EXPECT_EQ(server->Requests().size(), 1u);
        }
    }
}

// The server takes the request and never answers, so only the 300 ms time-out can end the call.
// Meanwhile the keep-alive must run at least three times.
TEST(CurlHttpClientTest, GivesUpOnASilentServerAndKeepsTheCallerAlive) {
    LocalHttpServer server(std::nullopt);
    CurlHttpClient client;
    HttpRequest request = Local_Version_Request(server.Port());
    request.Timeout_Ms = 300;
    int keep_alive_calls = 0;

    const auto start = std::chrono::steady_clock::now();
    const HttpReply reply = client.Get(request, [&] { ++keep_alive_calls; });
    const auto elapsed = std::chrono::steady_clock::now() - start;

    EXPECT_FALSE(reply.Ok);
    EXPECT_EQ(reply.Status, 0);
    EXPECT_NE(Lower(reply.Error).find("timed out"), std::string::npos) << reply.Error;
    EXPECT_GE(keep_alive_calls, 3);
    EXPECT_LT(elapsed, Generous_Bound);
    // The request did go out: the wait was for the reply, not for the connection.
    EXPECT_EQ(server.Requests().size(), 1u);
}

// A zero or negative time-out must still give a bounded call: it must end within Generous_Bound
// with an error.
TEST(CurlHttpClientTest, TreatsATimeOutOfZeroOrLessAsShortNotEndless) {
    for (const int timeout_ms : {0, -1}) {
        SCOPED_TRACE(timeout_ms);
        LocalHttpServer server(std::nullopt);
        CurlHttpClient client;
        HttpRequest request = Local_Version_Request(server.Port());
        request.Timeout_Ms = timeout_ms;

        std::future<HttpReply> pending =
            std::async(std::launch::async, [&] { return client.Get(request, {}); });
        const bool returned = pending.wait_for(Generous_Bound) == std::future_status::ready;
        // Closing the silent connections ends even an endless wait, so a fault fails here instead of hanging.
        server.Stop();
        const HttpReply reply = pending.get();

        EXPECT_TRUE(returned);
        EXPECT_FALSE(reply.Ok);
        EXPECT_FALSE(reply.Error.empty());
    }
}

// The short time-out against a silent server makes the call end by time-out. The check is that the
// empty keep-alive causes no throw.
TEST(CurlHttpClientTest, AcceptsAnEmptyKeepAlive) {
    LocalHttpServer server(std::nullopt);
    CurlHttpClient client;
    HttpRequest request = Local_Version_Request(server.Port());
    request.Timeout_Ms = 100;

    HttpReply reply;
    EXPECT_NO_THROW(reply = client.Get(request, {}));
    EXPECT_FALSE(reply.Ok);
    EXPECT_FALSE(reply.Error.empty());
}

// The silent server never answers, so the throwing keep-alive ends the call. Its what() text must
// come back unchanged as reply.Error.
TEST(CurlHttpClientTest, TurnsAFailingKeepAliveIntoAnError) {
    LocalHttpServer server(std::nullopt);
    CurlHttpClient client;

    HttpReply reply;
    EXPECT_NO_THROW(reply = client.Get(Local_Version_Request(server.Port()),
                                       [] { throw std::runtime_error("window closed"); }));
    EXPECT_FALSE(reply.Ok);
    EXPECT_EQ(reply.Error, "window closed");
}

// An endless body, a trickle, an endless header: the reply ends with the bound or the time-out, keeps at
// most the bound, and the connection is closed. Before, an endless body was kept whole until the time-out.
TEST(CurlHttpClientTest, StopsReadingPastTheBoundOrTheTimeOut) {
    // Each case gets a new client. Expect_Bounded_Reply builds the server from the case and sets a
    // 1000 ms time-out.
    for (const http_test::BoundedReplyCase& c : http_test::Bounded_Reply_Cases()) {
        CurlHttpClient client;
        http_test::Expect_Bounded_Reply(client, c, Local_Version_Request);
    }
}

TEST(CurlHttpClientTest, AFailingKeepAliveClosesTheConnectionAtOnce) {
    CurlHttpClient client;
    // Keeps the default closing_ends_a_read, so the server-side check that the client closed is
    // always made for curl.
    http_test::Expect_Cancel_Closes_The_Connection(client, Local_Version_Request);
}

// A reply exactly at the bound is still whole.
TEST(CurlHttpClientTest, AReplyAtTheBoundIsKept) {
    // The body is exactly Http_Reply_Limit_Bytes long: ten bytes of "VER. 1.001" plus the limit
    // minus ten spaces. It is sent both with and without Content-Length, so it must be kept whole
    // both when the size is announced and when the body ends at the close.
    const std::string body = "VER. 1.001" + std::string(Http_Reply_Limit_Bytes - 10, ' ');
    for (const bool with_length : {true, false}) {
        SCOPED_TRACE(with_length);
        LocalHttpServer server(Http_Reply_Text(200, "OK", body, "", with_length));
        CurlHttpClient client;
        const HttpReply reply = client.Get(Local_Version_Request(server.Port()), [] {});
        EXPECT_TRUE(reply.Ok) << reply.Error;
        EXPECT_EQ(reply.Body, body);
    }
}

TEST(CurlHttpClientTest, RefusesSchemesOtherThanHttp) {
    LocalHttpServer server(std::nullopt);
    const std::string local = "127.0.0.1:" + std::to_string(server.Port());
    // The ftp, dict and telnet URLs point at the live local server. A zero connection count then
    // shows they were refused before any connect, not that they failed afterwards.
    for (const std::string& url : {std::string("file:///etc/passwd"), "ftp://" + local + "/",
                                   "dict://" + local + "/", "telnet://" + local + "/"}) {
        SCOPED_TRACE(url);
        CurlHttpClient client;
        HttpRequest request = Version_Request();
        request.Url = url;
        request.Timeout_Ms = 2000;

        const HttpReply reply = client.Get(request, [] {});

        EXPECT_FALSE(reply.Ok);
        EXPECT_FALSE(reply.Error.empty());
        EXPECT_EQ(reply.Body, "");
    }
    EXPECT_EQ(server.Connections(), 0);
}

TEST(CurlHttpClientTest, RefusesAHeaderThatWouldSplitIntoTwo) {
    LocalHttpServer server(Http_Reply_Text(200, "OK", "VER. 1.001"));
    CurlHttpClient client;
    HttpRequest request = Local_Version_Request(server.Port());
    // The CRLF inside the value would start a second, Cookie line. The request must fail before
    // any connection, as the zero count checks.
    request.Headers.push_back("X-Note: a\r\nCookie: smuggled=1");

    const HttpReply reply = client.Get(request, [] {});

    EXPECT_FALSE(reply.Ok);
    EXPECT_FALSE(reply.Error.empty());
    EXPECT_EQ(server.Connections(), 0);
}

// The library is loaded at the first request; when none of the names gives a usable one, the reply says
// which file and why, and no connection is attempted.
TEST(CurlHttpClientTest, SaysWhichHttpLibraryCouldNotBeLoaded) {
    // Reason_Parts are substrings reply.Error must contain. With two failing names, both appear;
    // with an empty list, the text says there was no library.
    struct LibraryCase {
        std::vector<std::string> Names;
        bool Usable;
        std::vector<std::string> Reason_Parts;
    };
    const std::vector<LibraryCase> cases{
        {{"libordinor-absent-curl.so.4"}, false, {"libordinor-absent-curl.so.4", "cannot open"}},
        // A library that loads but is not libcurl.
        {{"libz.so.1"}, false, {"libz.so.1", "curl_global_init"}},
        {{"libordinor-absent-curl.so.4", "libz.so.1"}, false, {"libordinor-absent-curl.so.4", "libz.so.1"}},
        {{}, false, {"no library"}},
        {{"libordinor-absent-curl.so.4", "libcurl.so.4"}, true, {}},
    };
    for (const LibraryCase& c : cases) {
        // An empty name list is traced as "(none)", since calling front() on an empty vector is
        // not allowed.
        SCOPED_TRACE(c.Names.empty() ? "(none)" : c.Names.front());
        LocalHttpServer server(Http_Reply_Text(200, "OK", "VER. 1.001"));
        CurlHttpClient client(c.Names);

        const HttpReply reply = client.Get(Local_Version_Request(server.Port()), [] {});

        EXPECT_EQ(reply.Ok, c.Usable) << reply.Error;
        // Client_Unavailable must be true exactly when no name gave a usable library, setting that
        // failure apart from network errors.
        EXPECT_EQ(reply.Client_Unavailable, !c.Usable);
        for (const std::string& part : c.Reason_Parts)
            EXPECT_NE(reply.Error.find(part), std::string::npos) << reply.Error;
        // One connection when loading works and none otherwise, so nothing is sent without a
        // usable library.
        EXPECT_EQ(server.Connections(), c.Usable ? 1 : 0);
    }
}

// The timed check runs on a worker thread while the user may ask from the options dialog.
TEST(CurlHttpClientTest, LoadsTheLibraryOnceWhenThreadsAskTogether) {
    LocalHttpServer server(Http_Reply_Text(200, "OK", "VER. 1.001"));
    // A list of its own, so that no earlier test has loaded it yet.
    CurlHttpClient client({"libcurl.so.4", "libordinor-absent-curl.so.4"});
    std::vector<std::future<HttpReply>> replies;
    // All four calls share the one client, so they race to load the library. Every reply must
    // still succeed.
    for (int i = 0; i < 4; ++i)
        replies.push_back(std::async(
            std::launch::async, [&] { return client.Get(Local_Version_Request(server.Port()), [] {}); }));
    for (std::future<HttpReply>& reply : replies) {
        // ASSERT leaves the test at the first reply that is not ready within Generous_Bound.
        ASSERT_EQ(reply.wait_for(Generous_Bound), std::future_status::ready);
        const HttpReply got = reply.get();
        EXPECT_TRUE(got.Ok) << got.Error;
        EXPECT_EQ(got.Body, "VER. 1.001");
    }
}

TEST(CurlHttpClientTest, ItsReplyDrivesTheVersionDecision) {
    struct DecisionCase {
        std::string Service_Body;
        bool Newer;
    };
    const std::vector<DecisionCase> cases{
        {"VER. 1.001", true}, {"VER. 1.000", false}, {"VER. 0.000", false}, {"VER. 2.000\r\n", true}};
    for (const DecisionCase& c : cases) {
        SCOPED_TRACE(c.Service_Body);
        LocalHttpServer server(Http_Reply_Text(200, "OK", c.Service_Body));
        CurlHttpClient client;

        const HttpReply reply = client.Get(Local_Version_Request(server.Port()), [] {});

        ASSERT_TRUE(reply.Ok) << reply.Error;
        // The body goes to Is_Newer_Version as the client returned it, so any byte the client adds
        // or drops changes the decision.
        EXPECT_EQ(Is_Newer_Version(reply.Body, "1.000"), c.Newer);
    }
}

} // namespace
} // namespace ordinor
