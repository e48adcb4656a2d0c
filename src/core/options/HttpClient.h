#pragma once
// One plain HTTP GET, as the version check needs it.
#include <functional>
#include <string>
#include <vector>

namespace ordinor {

struct HttpRequest {
    std::string Url;
    std::vector<std::string> Headers; // "Name: value"
    int Timeout_Ms = 10000;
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
    // time-out, calling `keep_alive` at least every 10 ms meanwhile. Never throws.
    virtual HttpReply Get(const HttpRequest& request, const std::function<void()>& keep_alive) = 0;
};

} // namespace ordinor
