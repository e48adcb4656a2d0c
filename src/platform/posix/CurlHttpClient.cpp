#include "CurlHttpClient.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string_view>
#include <utility>

namespace ordinor {

namespace {

// The longest single wait, so that `keep_alive` runs at least this often.
constexpr int Slice_Ms = 10;

// The functions of libcurl this client calls, found in the loaded library. The types come from libcurl's
// own declarations, so a change there cannot slip past the compiler.
struct Curl_Api {
    decltype(&curl_global_init) Global_Init = nullptr;
    decltype(&curl_easy_init) Easy_Init = nullptr;
    decltype(&curl_easy_cleanup) Easy_Cleanup = nullptr;
    decltype(&curl_easy_setopt) Easy_Setopt = nullptr;
    decltype(&curl_easy_getinfo) Easy_Getinfo = nullptr;
    decltype(&curl_easy_strerror) Easy_Strerror = nullptr;
    decltype(&curl_multi_init) Multi_Init = nullptr;
    decltype(&curl_multi_cleanup) Multi_Cleanup = nullptr;
    decltype(&curl_multi_add_handle) Multi_Add_Handle = nullptr;
    decltype(&curl_multi_remove_handle) Multi_Remove_Handle = nullptr;
    decltype(&curl_multi_perform) Multi_Perform = nullptr;
    decltype(&curl_multi_poll) Multi_Poll = nullptr;
    decltype(&curl_multi_info_read) Multi_Info_Read = nullptr;
    decltype(&curl_multi_strerror) Multi_Strerror = nullptr;
    decltype(&curl_slist_append) Slist_Append = nullptr;
    decltype(&curl_slist_free_all) Slist_Free_All = nullptr;
};

template <typename Function>
bool Find_Function(void* library, const char* name, Function& slot, std::string& error) {
    dlerror();
    void* found = dlsym(library, name);
    if (found == nullptr) {
        const char* reason = dlerror();
        error = reason != nullptr ? reason : std::string(name) + " is missing";
        return false;
    }
    slot = reinterpret_cast<Function>(found);
    return true;
}

bool Find_Functions(void* library, Curl_Api& api, std::string& error) {
    return Find_Function(library, "curl_global_init", api.Global_Init, error) &&
           Find_Function(library, "curl_easy_init", api.Easy_Init, error) &&
           Find_Function(library, "curl_easy_cleanup", api.Easy_Cleanup, error) &&
           Find_Function(library, "curl_easy_setopt", api.Easy_Setopt, error) &&
           Find_Function(library, "curl_easy_getinfo", api.Easy_Getinfo, error) &&
           Find_Function(library, "curl_easy_strerror", api.Easy_Strerror, error) &&
           Find_Function(library, "curl_multi_init", api.Multi_Init, error) &&
           Find_Function(library, "curl_multi_cleanup", api.Multi_Cleanup, error) &&
           Find_Function(library, "curl_multi_add_handle", api.Multi_Add_Handle, error) &&
           Find_Function(library, "curl_multi_remove_handle", api.Multi_Remove_Handle, error) &&
           Find_Function(library, "curl_multi_perform", api.Multi_Perform, error) &&
           Find_Function(library, "curl_multi_poll", api.Multi_Poll, error) &&
           Find_Function(library, "curl_multi_info_read", api.Multi_Info_Read, error) &&
           Find_Function(library, "curl_multi_strerror", api.Multi_Strerror, error) &&
           Find_Function(library, "curl_slist_append", api.Slist_Append, error) &&
           Find_Function(library, "curl_slist_free_all", api.Slist_Free_All, error);
}

// What loading gave: the functions, or why there are none.
struct Loaded_Curl {
    const Curl_Api* Api = nullptr;
    std::string Missing_Reason; // the HTTP library could not be loaded (file, function)
    std::string Init_Error;     // it loaded, but its global set-up failed
};

// Loads the first of `names` that has every function, once per process, and runs libcurl's global set-up
// once (it must never run twice at the same time). A library once loaded stays: libcurl and its TLS
// libraries are not made to be unloaded. A failure is not kept, so a library installed later is found.
Loaded_Curl Load_Curl(const std::vector<std::string>& names) {
    static std::mutex guard;
    static std::map<std::vector<std::string>, std::unique_ptr<Curl_Api>> loaded;
    const std::lock_guard lock(guard);
    if (const auto known = loaded.find(names); known != loaded.end())
        return {known->second.get(), {}, {}};

    std::string reasons;
    for (const std::string& name : names) {
        // Every reference resolved now, so that a broken library fails here and not in mid-request.
        void* library = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
        std::string error;
        if (library == nullptr) {
            const char* reason = dlerror();
            error = reason != nullptr ? reason : name;
        } else {
            auto api = std::make_unique<Curl_Api>();
            if (Find_Functions(library, *api, error)) {
                if (const CURLcode init = api->Global_Init(CURL_GLOBAL_DEFAULT); init != CURLE_OK)
                    return {nullptr, {}, api->Easy_Strerror(init)};
                return {loaded.emplace(names, std::move(api)).first->second.get(), {}, {}};
            }
            dlclose(library);
        }
        reasons += (reasons.empty() ? "" : "; ") + error;
    }
    if (names.empty())
        reasons = "no library named";
    return {nullptr, std::move(reasons), {}};
}

using Easy_Handle = std::unique_ptr<CURL, std::function<void(CURL*)>>;
using Multi_Handle = std::unique_ptr<CURLM, std::function<void(CURLM*)>>;
using Header_List = std::unique_ptr<curl_slist, std::function<void(curl_slist*)>>;

// Takes the easy handle out of the multi handle before either is cleaned up, on every way out.
class Attached_Transfer {
public:
    Attached_Transfer(const Curl_Api& api, CURLM* multi, CURL* easy)
        : api_(api), multi_(multi), easy_(easy) {}
    ~Attached_Transfer() { api_.Multi_Remove_Handle(multi_, easy_); }
    Attached_Transfer(const Attached_Transfer&) = delete;
    Attached_Transfer& operator=(const Attached_Transfer&) = delete;

private:
    const Curl_Api& api_;
    CURLM* multi_;
    CURL* easy_;
};

struct Body_Sink {
    std::string Body;
    std::size_t Header_Bytes = 0;
    bool Out_Of_Memory = false;
    bool Too_Long = false; // the body or the header lines passed Http_Reply_Limit_Bytes
};

// No exception may cross libcurl's C frames: running out of memory aborts the transfer instead. A body
// past the bound aborts it too, so that an endless reply is neither kept nor read on.
size_t Append_Body(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Body_Sink*>(user);
    const size_t bytes = size * count;
    if (bytes > Http_Reply_Limit_Bytes - sink->Body.size()) {
        sink->Too_Long = true;
        return 0;
    }
    try {
        sink->Body.append(data, bytes);
    } catch (const std::bad_alloc&) {
        sink->Out_Of_Memory = true;
        return 0;
    }
    return bytes;
}

// libcurl itself refuses a single header line past 100 KiB; this bounds the lines together.
size_t Count_Header(char*, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Body_Sink*>(user);
    const size_t bytes = size * count;
    sink->Header_Bytes += bytes;
    if (sink->Header_Bytes > Http_Reply_Limit_Bytes) {
        sink->Too_Long = true;
        return 0;
    }
    return bytes;
}

// Every option set here is one libcurl would otherwise decide from its defaults or the environment.
CURLcode Configure(const Curl_Api& api, CURL* easy, const HttpRequest& request, curl_slist* headers,
                   Body_Sink& sink, char* error_buffer) {
    const long timeout_ms = std::max(1, request.Timeout_Ms);
    const CURLcode results[] = {
        api.Easy_Setopt(easy, CURLOPT_ERRORBUFFER, error_buffer),
        api.Easy_Setopt(easy, CURLOPT_URL, request.Url.c_str()),
        api.Easy_Setopt(easy, CURLOPT_HTTPGET, 1L),
        api.Easy_Setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0)),
        // Our own "Accept:" replaces libcurl's "Accept: */*"; no User-Agent is added unless given here.
        api.Easy_Setopt(easy, CURLOPT_HTTPHEADER, headers),
        // An empty proxy turns off every proxy, those of the environment too; "*" backs that up.
        api.Easy_Setopt(easy, CURLOPT_PROXY, ""),
        api.Easy_Setopt(easy, CURLOPT_NOPROXY, "*"),
        api.Easy_Setopt(easy, CURLOPT_FOLLOWLOCATION, 0L),
#if LIBCURL_VERSION_NUM >= 0x075500
        api.Easy_Setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https"),
        api.Easy_Setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"),
#else
        api.Easy_Setopt(easy, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS)),
        api.Easy_Setopt(easy, CURLOPT_REDIR_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS)),
#endif
        // The wait runs on the caller's thread: signals would disturb its event loop.
        api.Easy_Setopt(easy, CURLOPT_NOSIGNAL, 1L),
        api.Easy_Setopt(easy, CURLOPT_TIMEOUT_MS, timeout_ms),
        api.Easy_Setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, timeout_ms),
        api.Easy_Setopt(easy, CURLOPT_WRITEFUNCTION, Append_Body),
        api.Easy_Setopt(easy, CURLOPT_WRITEDATA, &sink),
        api.Easy_Setopt(easy, CURLOPT_HEADERFUNCTION, Count_Header),
        api.Easy_Setopt(easy, CURLOPT_HEADERDATA, &sink),
        // A reply that announces more than the bound is refused before its body comes.
        api.Easy_Setopt(easy, CURLOPT_MAXFILESIZE, static_cast<long>(Http_Reply_Limit_Bytes)),
    };
    for (const CURLcode result : results)
        if (result != CURLE_OK)
            return result;
    return CURLE_OK;
}

HttpReply Run_Get(const std::vector<std::string>& library_names, const HttpRequest& request,
                  const std::function<void()>& keep_alive) {
    const Loaded_Curl curl = Load_Curl(library_names);
    if (!curl.Missing_Reason.empty()) {
        HttpReply reply = Failed_Reply(curl.Missing_Reason);
        reply.Client_Unavailable = true;
        return reply;
    }
    if (curl.Api == nullptr)
        return Failed_Reply(curl.Init_Error);
    const Curl_Api& api = *curl.Api;

    Header_List headers(nullptr, api.Slist_Free_All);
    if (Has_Header_Line_Break(request))
        return Failed_Reply("A request header holds a line break");
    for (const std::string& header : request.Headers) {
        curl_slist* longer = api.Slist_Append(headers.get(), header.c_str());
        if (longer == nullptr)
            throw std::bad_alloc();
        // The list keeps its first node; only an empty list gets a new one.
        (void)headers.release();
        headers.reset(longer);
    }

    // Declared before the handles: libcurl writes into both until the easy handle is gone.
    Body_Sink sink;
    char error_buffer[CURL_ERROR_SIZE] = {};

    const Multi_Handle multi(api.Multi_Init(), api.Multi_Cleanup);
    const Easy_Handle easy(api.Easy_Init(), api.Easy_Cleanup);
    if (!multi || !easy)
        return Failed_Reply("libcurl could not be started");

    if (const CURLcode set = Configure(api, easy.get(), request, headers.get(), sink, error_buffer);
        set != CURLE_OK)
        return Failed_Reply(api.Easy_Strerror(set));

    if (const CURLMcode added = api.Multi_Add_Handle(multi.get(), easy.get()); added != CURLM_OK)
        return Failed_Reply(api.Multi_Strerror(added));
    const Attached_Transfer attached(api, multi.get(), easy.get());

    int running = 1;
    CURLMcode state = api.Multi_Perform(multi.get(), &running);
    while (state == CURLM_OK && running > 0) {
        if (keep_alive)
            keep_alive();
        state = api.Multi_Poll(multi.get(), nullptr, 0, Slice_Ms, nullptr);
        if (state == CURLM_OK)
            state = api.Multi_Perform(multi.get(), &running);
    }
    if (state != CURLM_OK)
        return Failed_Reply(api.Multi_Strerror(state));

    CURLcode result = CURLE_OK;
    bool done = false;
    int left = 0;
    while (CURLMsg* message = api.Multi_Info_Read(multi.get(), &left)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy.get()) {
            result = message->data.result;
            done = true;
        }
    }

    long status = 0;
    if (api.Easy_Getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &status) != CURLE_OK)
        status = 0;

    HttpReply reply;
    reply.Status = status;
    reply.Body = std::move(sink.Body);
    if (sink.Out_Of_Memory)
        reply.Error = "Out of memory while receiving the reply";
    else if (sink.Too_Long || (done && result == CURLE_FILESIZE_EXCEEDED))
        reply.Error = "The reply is longer than " + std::to_string(Http_Reply_Limit_Bytes) + " bytes";
    else if (!done)
        reply.Error = "The transfer ended without a result";
    else if (result != CURLE_OK)
        reply.Error = error_buffer[0] != '\0' ? std::string(error_buffer) : api.Easy_Strerror(result);
    else if (status < 200 || status > 299)
        reply.Error = "HTTP status " + std::to_string(status);
    reply.Ok = reply.Error.empty();
    return reply;
}

} // namespace

CurlHttpClient::CurlHttpClient(std::vector<std::string> library_names)
    : library_names_(std::move(library_names)) {}

HttpReply CurlHttpClient::Get(const HttpRequest& request, const std::function<void()>& keep_alive) {
    try {
        return Run_Get(library_names_, request, keep_alive);
    } catch (const std::bad_alloc&) {
        return Failed_Reply("Out of memory");
    } catch (const std::exception& error) {
        // Only `keep_alive` can raise anything else; the caller still gets a reply, never an exception.
        return Failed_Reply(error.what());
    }
}

} // namespace ordinor
