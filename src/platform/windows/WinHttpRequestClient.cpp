#include "WinHttpRequestClient.h"

#include "core/common/windows/WinText.h"

#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <utility>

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

// One request in WinHTTP's asynchronous mode. WinHTTP's own threads run it and call Status_Callback;
// the caller's thread only waits, and ends it by closing its handles, the one way WinHTTP offers to stop
// a request in progress. A synchronous request could only be left to run on a thread of its own.
class Transfer {
public:
    Transfer() = default;
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    // Opens the handles and sends; false with `error` when that fails (nothing then runs).
    bool Start(const std::shared_ptr<Transfer>& self, const HttpRequest& request, const Url_Parts& url,
               std::string& error);

    bool Done() {
        const std::lock_guard lock(lock_);
        return done_;
    }
    HttpReply Take_Reply() {
        const std::lock_guard lock(lock_);
        return std::move(reply_);
    }

    // Ends the request, done or not; no callback calls WinHTTP afterwards. Never while holding lock_:
    // closing may wait for a callback running on another thread.
    void Close() {
        HINTERNET request = nullptr;
        HINTERNET connection = nullptr;
        HINTERNET session = nullptr;
        {
            const std::lock_guard lock(lock_);
            closed_ = true;
            std::swap(request, request_);
            std::swap(connection, connection_);
            std::swap(session, session_);
        }
        for (HINTERNET handle : {request, connection, session})
            if (handle != nullptr)
                ::WinHttpCloseHandle(handle);
    }

private:
    static void CALLBACK Status_Callback(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info,
                                         DWORD length) {
        auto* transfer = reinterpret_cast<Transfer*>(context);
        if (transfer == nullptr)
            return;
        if (status == WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING) {
            // The last call for the request handle: WinHTTP's hold on the transfer ends here.
            const std::shared_ptr<Transfer> last = std::move(transfer->self_);
            return;
        }
        try {
            transfer->On_Status(status, info, length);
        } catch (const std::bad_alloc&) {
            transfer->Finish("Out of memory while receiving the reply");
        }
    }

    void On_Status(DWORD status, LPVOID info, DWORD length) {
        // Recursive: WinHTTP may call back from inside a call made here, on the same thread.
        const std::lock_guard lock(lock_);
        if (closed_ || done_)
            return;
        switch (status) {
        case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
            if (!::WinHttpReceiveResponse(request_, nullptr))
                Finish_Locked(Last_Error_Text());
            break;
        case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE: {
            DWORD code = 0;
            DWORD size = sizeof code;
            if (!::WinHttpQueryHeaders(request_, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                                       WINHTTP_HEADER_NAME_BY_INDEX, &code, &size, WINHTTP_NO_HEADER_INDEX))
                code = 0;
            reply_.Status = static_cast<long>(code);
            Ask_For_Data();
            break;
        }
        case WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE: {
            const DWORD available = length >= sizeof(DWORD) ? *static_cast<const DWORD*>(info) : 0;
            if (available == 0) {
                Finish_Locked(reply_.Status < 200 || reply_.Status > 299
                                  ? "HTTP status " + std::to_string(reply_.Status)
                                  : std::string());
            } else if (available > Http_Reply_Limit_Bytes - reply_.Body.size()) {
                // An endless reply is neither kept nor read on.
                Finish_Locked("The reply is longer than " + std::to_string(Http_Reply_Limit_Bytes) +
                              " bytes");
            } else if (!::WinHttpReadData(request_, buffer_, std::min<DWORD>(available, sizeof buffer_),
                                          nullptr)) {
                Finish_Locked(Last_Error_Text());
            }
            break;
        }
        case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
            reply_.Body.append(static_cast<const char*>(info), std::min<std::size_t>(length, sizeof buffer_));
            Ask_For_Data();
            break;
        case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR: {
            const auto* result = static_cast<const WINHTTP_ASYNC_RESULT*>(info);
            ::SetLastError(result != nullptr ? result->dwError : ERROR_WINHTTP_INTERNAL_ERROR);
            Finish_Locked(Last_Error_Text());
            break;
        }
        default:
            break;
        }
    }

    // Only what has arrived is read: a read of a fixed size could wait for bytes a trickle never sends,
    // and only between reads does closing the handle end the transfer everywhere (Wine too).
    void Ask_For_Data() {
        if (!::WinHttpQueryDataAvailable(request_, nullptr))
            Finish_Locked(Last_Error_Text());
    }

    void Finish(const std::string& error) {
        const std::lock_guard lock(lock_);
        Finish_Locked(error);
    }
    void Finish_Locked(const std::string& error) {
        if (done_)
            return;
        reply_.Error = error;
        reply_.Ok = error.empty();
        done_ = true;
    }

    std::recursive_mutex lock_;
    HINTERNET session_ = nullptr;
    HINTERNET connection_ = nullptr;
    HINTERNET request_ = nullptr;
    bool closed_ = false;
    bool done_ = false;
    HttpReply reply_;
    char buffer_[8192];
    // Held for WinHTTP from the first callback it may make until its last (HANDLE_CLOSING).
    std::shared_ptr<Transfer> self_;
};

bool Transfer::Start(const std::shared_ptr<Transfer>& self, const HttpRequest& request, const Url_Parts& url,
                     std::string& error) {
    const int timeout_ms = std::max(1, request.Timeout_Ms);
    const std::lock_guard lock(lock_);
    // No agent: the request's own User-Agent header is the only one sent. No proxy, not even the
    // system's.
    session_ = ::WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                             WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC);
    if (session_ == nullptr) {
        error = Last_Error_Text();
        return false;
    }
    ::WinHttpSetTimeouts(session_, timeout_ms, timeout_ms, timeout_ms, timeout_ms);
    connection_ = ::WinHttpConnect(session_, url.Host.c_str(), url.Port, 0);
    if (connection_ == nullptr) {
        error = Last_Error_Text();
        return false;
    }
    request_ = ::WinHttpOpenRequest(connection_, L"GET", url.Path.c_str(), L"HTTP/1.0", WINHTTP_NO_REFERER,
                                    WINHTTP_DEFAULT_ACCEPT_TYPES, url.Secure ? WINHTTP_FLAG_SECURE : 0);
    if (request_ == nullptr) {
        error = Last_Error_Text();
        return false;
    }

    DWORD features = WINHTTP_DISABLE_COOKIES | WINHTTP_DISABLE_REDIRECTS | WINHTTP_DISABLE_AUTHENTICATION;
    ::WinHttpSetOption(request_, WINHTTP_OPTION_DISABLE_FEATURE, &features, sizeof features);
    // WinHTTP's own bound on the header lines together (64 KiB unless told).
    DWORD header_limit = static_cast<DWORD>(Http_Reply_Limit_Bytes);
    ::WinHttpSetOption(request_, WINHTTP_OPTION_MAX_RESPONSE_HEADER_SIZE, &header_limit, sizeof header_limit);

    std::wstring headers;
    for (const std::string& header : request.Headers)
        headers += Wide_Text(header) + L"\r\n";
    if (!headers.empty() &&
        !::WinHttpAddRequestHeaders(request_, headers.c_str(), static_cast<DWORD>(headers.size()),
                                    WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE)) {
        error = Last_Error_Text();
        return false;
    }

    // The context every callback of the request handle gets, its closing included.
    DWORD_PTR context = reinterpret_cast<DWORD_PTR>(this);
    if (!::WinHttpSetOption(request_, WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof context)) {
        error = Last_Error_Text();
        return false;
    }
    if (::WinHttpSetStatusCallback(request_, &Transfer::Status_Callback,
                                   WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS | WINHTTP_CALLBACK_FLAG_HANDLES,
                                   0) == WINHTTP_INVALID_STATUS_CALLBACK) {
        error = Last_Error_Text();
        return false;
    }
    // From here WinHTTP may call back, and does so until the request handle closes.
    self_ = self;
    if (!::WinHttpSendRequest(request_, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0,
                              context)) {
        error = Last_Error_Text();
        return false;
    }
    return true;
}

// Closes the transfer's handles on every way out of the wait, an exception from `keep_alive` included.
class Closing {
public:
    explicit Closing(Transfer& transfer) : transfer_(transfer) {}
    ~Closing() { transfer_.Close(); }
    Closing(const Closing&) = delete;
    Closing& operator=(const Closing&) = delete;

private:
    Transfer& transfer_;
};

HttpReply Run_Get(const HttpRequest& request, const std::function<void()>& keep_alive) {
    if (Has_Header_Line_Break(request))
        return Failed_Reply("A request header holds a line break");
    Url_Parts url;
    std::string error;
    if (!Crack_Url(Wide_Text(request.Url), url, error))
        return Failed_Reply(error);

    auto transfer = std::make_shared<Transfer>();
    const Closing closing(*transfer);
    if (!transfer->Start(transfer, request, url, error))
        return Failed_Reply(error);

    // The whole request, however the server sends, ends with the time-out: WinHTTP's own time-outs bound
    // each wait for the network only, which a trickle of bytes keeps resetting.
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + milliseconds(std::max(1, request.Timeout_Ms));
    for (;;) {
        if (transfer->Done())
            return transfer->Take_Reply();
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
