#pragma once
// One plain HTTP GET, as the version check needs it.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace ordinor {

// The most a reply's body may hold, and its header lines together: the version reply is a few bytes, so
// whatever a server sends beyond this (an endless body, an endless header) is refused, not kept.
inline constexpr std::size_t Http_Reply_Limit_Bytes = 16 * 1024;

struct HttpRequest {
    std::string Url;
    std::vector<std::string> Headers; // "Name: value"
    int Timeout_Ms = 10000;           // the whole request, from connecting to the reply's last byte
};

struct HttpReply {
    bool Ok = false; // the transfer completed with a 2xx status
    long Status = 0; // the HTTP status, 0 when no reply came
    std::string Body;
    std::string Error; // why not, when not Ok
    // No request could be made at all: the client's own library is missing or broken (Error says which
    // and why). Unlike a network failure, this one only an installation can mend.
    bool Client_Unavailable = false;
};

// A reply for a request that could not be made or did not complete.
inline HttpReply Failed_Reply(std::string error) {
    HttpReply reply;
    reply.Error = std::move(error);
    return reply;
}

// A line break inside a header would smuggle further headers into the request.
inline bool Has_Header_Line_Break(const HttpRequest& request) {
    for (const std::string& header : request.Headers)
        if (header.find_first_of("\r\n") != std::string::npos)
            return true;
    return false;
}

class HttpClient {
public:
    virtual ~HttpClient() = default;
    // Sends the request as HTTP/1.0 without cookies or proxy and waits for the reply for at most its
    // time-out, calling `keep_alive` at least every 10 ms meanwhile. A reply longer than
    // Http_Reply_Limit_Bytes is a failure, whose Body holds at most that much. An exception from
    // `keep_alive` cancels the request at once (its text is the reply's Error). Never throws, and leaves
    // nothing running when it returns.
    virtual HttpReply Get(const HttpRequest& request, const std::function<void()>& keep_alive) = 0;
};

} // namespace ordinor
