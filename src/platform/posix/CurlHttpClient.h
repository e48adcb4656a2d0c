#pragma once
// The version check's HTTP GET over libcurl.
#include "core/options/HttpClient.h"

namespace ordinor {

// Sends exactly the request's headers (libcurl adds only Host), never uses a proxy or cookies, never
// follows a redirect (a 3xx comes back as a failure with its status and body) and speaks only http and
// https. A time-out of zero or less counts as 1 ms, so that it can never mean "wait forever".
class CurlHttpClient final : public HttpClient {
public:
    HttpReply Get(const HttpRequest& request, const std::function<void()>& keep_alive) override;
};

} // namespace ordinor
