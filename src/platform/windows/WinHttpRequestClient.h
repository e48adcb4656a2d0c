#pragma once
// The version check's HTTP GET over WinHTTP.
#include "core/options/HttpClient.h"

namespace ordinor {

// Sends the request's headers (WinHTTP adds Host, and to an HTTP/1.0 request "Connection: Keep-Alive";
// it adds no User-Agent of its own), never uses a proxy or cookies, never follows a redirect (a 3xx comes
// back as a failure with its status and body) and speaks only http and https. The transfer runs in
// WinHTTP's asynchronous mode while the caller's thread waits in 10 ms steps; a time-out of zero or less
// counts as 1 ms. When the wait ends (the reply, the time-out, an exception from the keep-alive) the
// request's handles are closed, which ends the transfer: nothing reads on after the caller has gone.
// (Wine 8 ends a read already running only when that read completes; Windows ends it at once.)
class WinHttpRequestClient final : public HttpClient {
public:
    HttpReply Get(const HttpRequest& request, const std::function<void()>& keep_alive) override;
};

} // namespace ordinor
