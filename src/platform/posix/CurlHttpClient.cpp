#include "CurlHttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <new>
#include <string_view>

namespace ordinor {

namespace {

// The longest single wait, so that `keep_alive` runs at least this often.
constexpr int Slice_Ms = 10;

struct Easy_Deleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct Multi_Deleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct Slist_Deleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Easy_Handle = std::unique_ptr<CURL, Easy_Deleter>;
using Multi_Handle = std::unique_ptr<CURLM, Multi_Deleter>;
using Header_List = std::unique_ptr<curl_slist, Slist_Deleter>;

// Takes the easy handle out of the multi handle before either is cleaned up, on every way out.
class Attached_Transfer {
public:
    Attached_Transfer(CURLM* multi, CURL* easy) : multi_(multi), easy_(easy) {}
    ~Attached_Transfer() { curl_multi_remove_handle(multi_, easy_); }
    Attached_Transfer(const Attached_Transfer&) = delete;
    Attached_Transfer& operator=(const Attached_Transfer&) = delete;

private:
    CURLM* multi_;
    CURL* easy_;
};

struct Body_Sink {
    std::string Body;
    bool Out_Of_Memory = false;
};

// No exception may cross libcurl's C frames: running out of memory aborts the transfer instead.
size_t Append_Body(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Body_Sink*>(user);
    const size_t bytes = size * count;
    try {
        sink->Body.append(data, bytes);
    } catch (const std::bad_alloc&) {
        sink->Out_Of_Memory = true;
        return 0;
    }
    return bytes;
}

// Once per process and thread-safe: libcurl's global set-up must not run twice at the same time.
CURLcode Global_Init() {
    static const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT);
    return result;
}

HttpReply Failure(std::string error, long status = 0) {
    HttpReply reply;
    reply.Status = status;
    reply.Error = std::move(error);
    return reply;
}

// A line break inside a header would smuggle further headers into the request.
bool Has_Line_Break(std::string_view header) {
    return header.find_first_of("\r\n") != std::string_view::npos;
}

// Every option set here is one libcurl would otherwise decide from its defaults or the environment.
CURLcode Configure(CURL* easy, const HttpRequest& request, curl_slist* headers, Body_Sink& sink,
                   char* error_buffer) {
    const long timeout_ms = std::max(1, request.Timeout_Ms);
    const CURLcode results[] = {
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error_buffer),
        curl_easy_setopt(easy, CURLOPT_URL, request.Url.c_str()),
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L),
        curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0)),
        // Our own "Accept:" replaces libcurl's "Accept: */*"; no User-Agent is added unless given here.
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers),
        // An empty proxy turns off every proxy, those of the environment too; "*" backs that up.
        curl_easy_setopt(easy, CURLOPT_PROXY, ""),
        curl_easy_setopt(easy, CURLOPT_NOPROXY, "*"),
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L),
#if LIBCURL_VERSION_NUM >= 0x075500
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https"),
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"),
#else
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS)),
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS)),
#endif
        // The wait runs on the caller's thread: signals would disturb its event loop.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L),
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeout_ms),
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, timeout_ms),
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Append_Body),
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink),
    };
    for (const CURLcode result : results)
        if (result != CURLE_OK)
            return result;
    return CURLE_OK;
}

HttpReply Run_Get(const HttpRequest& request, const std::function<void()>& keep_alive) {
    if (const CURLcode init = Global_Init(); init != CURLE_OK)
        return Failure(curl_easy_strerror(init));

    Header_List headers;
    for (const std::string& header : request.Headers) {
        if (Has_Line_Break(header))
            return Failure("A request header holds a line break");
        curl_slist* longer = curl_slist_append(headers.get(), header.c_str());
        if (longer == nullptr)
            throw std::bad_alloc();
        // The list keeps its first node; only an empty list gets a new one.
        (void)headers.release();
        headers.reset(longer);
    }

    // Declared before the handles: libcurl writes into both until the easy handle is gone.
    Body_Sink sink;
    char error_buffer[CURL_ERROR_SIZE] = {};

    const Multi_Handle multi(curl_multi_init());
    const Easy_Handle easy(curl_easy_init());
    if (!multi || !easy)
        return Failure("libcurl could not be started");

    if (const CURLcode set = Configure(easy.get(), request, headers.get(), sink, error_buffer);
        set != CURLE_OK)
        return Failure(curl_easy_strerror(set));

    if (const CURLMcode added = curl_multi_add_handle(multi.get(), easy.get()); added != CURLM_OK)
        return Failure(curl_multi_strerror(added));
    const Attached_Transfer attached(multi.get(), easy.get());

    int running = 1;
    CURLMcode state = curl_multi_perform(multi.get(), &running);
    while (state == CURLM_OK && running > 0) {
        if (keep_alive)
            keep_alive();
        state = curl_multi_poll(multi.get(), nullptr, 0, Slice_Ms, nullptr);
        if (state == CURLM_OK)
            state = curl_multi_perform(multi.get(), &running);
    }
    if (state != CURLM_OK)
        return Failure(curl_multi_strerror(state));

    CURLcode result = CURLE_OK;
    bool done = false;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi.get(), &left)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy.get()) {
            result = message->data.result;
            done = true;
        }
    }

    long status = 0;
    if (curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &status) != CURLE_OK)
        status = 0;

    HttpReply reply;
    reply.Status = status;
    reply.Body = std::move(sink.Body);
    if (sink.Out_Of_Memory)
        reply.Error = "Out of memory while receiving the reply";
    else if (!done)
        reply.Error = "The transfer ended without a result";
    else if (result != CURLE_OK)
        reply.Error = error_buffer[0] != '\0' ? std::string(error_buffer) : curl_easy_strerror(result);
    else if (status < 200 || status > 299)
        reply.Error = "HTTP status " + std::to_string(status);
    reply.Ok = reply.Error.empty();
    return reply;
}

} // namespace

HttpReply CurlHttpClient::Get(const HttpRequest& request, const std::function<void()>& keep_alive) {
    try {
        return Run_Get(request, keep_alive);
    } catch (const std::bad_alloc&) {
        return Failure("Out of memory");
    } catch (const std::exception& error) {
        // Only `keep_alive` can raise anything else; the caller still gets a reply, never an exception.
        return Failure(error.what());
    }
}

} // namespace ordinor
