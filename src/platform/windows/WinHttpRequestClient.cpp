#include "WinHttpRequestClient.h"

#include "core/common/windows/WinText.h"

#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

namespace ordinor {

namespace {

constexpr int Slice_Ms = 10;

class Internet_Handle {
public:
    explicit Internet_Handle(HINTERNET handle) : handle_(handle) {}
    ~Internet_Handle() {
        if (handle_ != nullptr)
            ::WinHttpCloseHandle(handle_);
    }
    Internet_Handle(const Internet_Handle&) = delete;
    Internet_Handle& operator=(const Internet_Handle&) = delete;
    HINTERNET Get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

private:
    HINTERNET handle_;
};

// WinHTTP's own codes (12xxx) have their texts in winhttp.dll, the others in the system's table.
std::string Last_Error_Text() {
    const DWORD error = ::GetLastError();
    if (error >= WINHTTP_ERROR_BASE && error <= WINHTTP_ERROR_LAST)
        return System_Message(error, ::GetModuleHandleW(L"winhttp.dll"));
    return System_Message(error);
}

struct Url_Parts {
    bool Secure = false;
    std::wstring Host;
    INTERNET_PORT Port = 0;
    std::wstring Path; // with the query
};

// Only http and https: WinHTTP itself knows no other scheme, but the error text is clearer this way.
bool Crack_Url(const std::wstring& url, Url_Parts& parts, std::string& error) {
    URL_COMPONENTS components{};
    components.dwStructSize = sizeof components;
    components.dwSchemeLength = static_cast<DWORD>(-1);
    components.dwHostNameLength = static_cast<DWORD>(-1);
    components.dwUrlPathLength = static_cast<DWORD>(-1);
    components.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (url.empty() || !::WinHttpCrackUrl(url.c_str(), static_cast<DWORD>(url.size()), 0, &components)) {
        error = "The address cannot be requested: " + Utf8_Text(url);
        return false;
    }
    if (components.nScheme != INTERNET_SCHEME_HTTP && components.nScheme != INTERNET_SCHEME_HTTPS) {
        error = "Only http and https addresses are requested: " + Utf8_Text(url);
        return false;
    }
    parts.Secure = components.nScheme == INTERNET_SCHEME_HTTPS;
    parts.Host.assign(components.lpszHostName, components.dwHostNameLength);
    parts.Port = components.nPort;
    parts.Path.assign(components.lpszUrlPath, components.dwUrlPathLength);
    if (components.lpszExtraInfo != nullptr)
        parts.Path.append(components.lpszExtraInfo, components.dwExtraInfoLength);
    if (parts.Path.empty())
        parts.Path = L"/";
    return true;
}

HttpReply Transfer(const HttpRequest& request, const Url_Parts& url) {
    const int timeout_ms = std::max(1, request.Timeout_Ms);
    // No agent: the request's own User-Agent header is the only one sent. No proxy, not even the
    // system's.
    const Internet_Handle session(::WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                                WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session)
        return Failed_Reply(Last_Error_Text());
    ::WinHttpSetTimeouts(session.Get(), timeout_ms, timeout_ms, timeout_ms, timeout_ms);
    const Internet_Handle connection(::WinHttpConnect(session.Get(), url.Host.c_str(), url.Port, 0));
    if (!connection)
        return Failed_Reply(Last_Error_Text());
    const Internet_Handle handle(::WinHttpOpenRequest(connection.Get(), L"GET", url.Path.c_str(), L"HTTP/1.0",
                                                      WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                                      url.Secure ? WINHTTP_FLAG_SECURE : 0));
    if (!handle)
        return Failed_Reply(Last_Error_Text());

    DWORD features = WINHTTP_DISABLE_COOKIES | WINHTTP_DISABLE_REDIRECTS | WINHTTP_DISABLE_AUTHENTICATION;
    ::WinHttpSetOption(handle.Get(), WINHTTP_OPTION_DISABLE_FEATURE, &features, sizeof features);

    std::wstring headers;
    for (const std::string& header : request.Headers)
        headers += Wide_Text(header) + L"\r\n";
    if (!headers.empty() &&
        !::WinHttpAddRequestHeaders(handle.Get(), headers.c_str(), static_cast<DWORD>(headers.size()),
                                    WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE))
        return Failed_Reply(Last_Error_Text());

    if (!::WinHttpSendRequest(handle.Get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0,
                              0) ||
        !::WinHttpReceiveResponse(handle.Get(), nullptr))
        return Failed_Reply(Last_Error_Text());

    DWORD status = 0;
    DWORD status_size = sizeof status;
    if (!::WinHttpQueryHeaders(handle.Get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                               WINHTTP_HEADER_NAME_BY_INDEX, &status, &status_size, WINHTTP_NO_HEADER_INDEX))
        status = 0;

    HttpReply reply;
    reply.Status = static_cast<long>(status);
    char buffer[16384];
    for (;;) {
        DWORD got = 0;
        if (!::WinHttpReadData(handle.Get(), buffer, sizeof buffer, &got)) {
            reply.Error = Last_Error_Text();
            return reply;
        }
        if (got == 0)
            break;
        reply.Body.append(buffer, got);
    }
    if (status < 200 || status > 299)
        reply.Error = "HTTP status " + std::to_string(status);
    reply.Ok = reply.Error.empty();
    return reply;
}

// What the transfer thread and the waiting caller share; the thread may outlive the caller's wait.
struct Shared_Transfer {
    std::mutex Lock;
    bool Done = false;
    HttpReply Reply;
};

HttpReply Run_Get(const HttpRequest& request, const std::function<void()>& keep_alive) {
    if (Has_Header_Line_Break(request))
        return Failed_Reply("A request header holds a line break");
    Url_Parts url;
    std::string error;
    if (!Crack_Url(Wide_Text(request.Url), url, error))
        return Failed_Reply(error);

    auto shared = std::make_shared<Shared_Transfer>();
    std::thread worker([shared, request, url] {
        HttpReply reply;
        try {
            reply = Transfer(request, url);
        } catch (const std::bad_alloc&) {
            reply = Failed_Reply("Out of memory while receiving the reply");
        }
        const std::lock_guard lock(shared->Lock);
        shared->Reply = std::move(reply);
        shared->Done = true;
    });
    // Left to end by WinHTTP's time-outs when the wait gives up; it holds only what it shares.
    worker.detach();

    using namespace std::chrono;
    const auto deadline = steady_clock::now() + milliseconds(std::max(1, request.Timeout_Ms));
    for (;;) {
        {
            const std::lock_guard lock(shared->Lock);
            if (shared->Done)
                return std::move(shared->Reply);
        }
        if (steady_clock::now() >= deadline)
            return Failed_Reply("No reply within " + std::to_string(std::max(1, request.Timeout_Ms)) + " ms");
        if (keep_alive)
            keep_alive();
        std::this_thread::sleep_for(milliseconds(Slice_Ms));
    }
}

} // namespace

HttpReply WinHttpRequestClient::Get(const HttpRequest& request, const std::function<void()>& keep_alive) {
    try {
        return Run_Get(request, keep_alive);
    } catch (const std::bad_alloc&) {
        return Failed_Reply("Out of memory");
    } catch (const std::exception& error) {
        // Only `keep_alive` can raise anything else; the caller still gets a reply, never an exception.
        return Failed_Reply(error.what());
    }
}

} // namespace ordinor
