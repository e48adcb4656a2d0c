#pragma once
// The version check's HTTP GET over libcurl, loaded when the first request is made: the library and the
// dozens it pulls in (TLS, Kerberos, LDAP, SSH...) cost nothing at start-up, and the program still starts
// where libcurl is missing.
#include "core/options/HttpClient.h"

#include <string>
#include <vector>

namespace ordinor {

// Sends exactly the request's headers (libcurl adds only Host), never uses a proxy or cookies, never
// follows a redirect (a 3xx comes back as a failure with its status and body) and speaks only http and
// https. A time-out of zero or less counts as 1 ms, so that it can never mean "wait forever". Safe to use
// from several threads at once.
class CurlHttpClient final : public HttpClient {
public:
    // The library files tried in turn; the first that loads with every function needed is used.
    explicit CurlHttpClient(std::vector<std::string> library_names = Default_Library_Names());

    HttpReply Get(const HttpRequest& request, const std::function<void()>& keep_alive) override;

    // libcurl's own build first; the GnuTLS build has the same interface under another name.
    static std::vector<std::string> Default_Library_Names() {
        return {"libcurl.so.4", "libcurl-gnutls.so.4"};
    }

private:
    std::vector<std::string> library_names_;
};

} // namespace ordinor
