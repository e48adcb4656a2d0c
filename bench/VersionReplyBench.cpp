// The version request with the system's HTTP client against a local server: a normal reply, an endless
// body and an endless header line. Each measured request runs in a child process of its own, after one
// request that loads the HTTP library, so the peak resident growth it reports belongs to that request
// alone; an endless reply must leave it where the normal reply does.
#include "core/options/VersionCheck.h"
#include "http/LocalHttpServer.h"
#include "platform/Services.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>

namespace ordinor {
namespace {

using http_test::EndlessReply;
using http_test::LocalHttpServer;

long Peak_Resident_Kib() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The version request, sent to the local server instead of the maker's host.
HttpRequest Local_Version_Request(int port) {
    HttpRequest request = Version_Request();
    const std::size_t path_start = request.Url.find('/', request.Url.find("://") + 3);
    request.Url = "http://127.0.0.1:" + std::to_string(port) + request.Url.substr(path_start);
    return request;
}

struct ChildReport {
    long Growth_Kib = -1;
    long Body_Bytes = -1;
};

// One measured request in a child; Growth_Kib -1 when the child failed.
ChildReport Child_Request(int warm_port, int port) {
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe_ends[0]);
        const std::unique_ptr<HttpClient> client = Make_Http_Client();
        const HttpReply warm = client->Get(Local_Version_Request(warm_port), {});
        ChildReport report;
        if (warm.Ok) {
            const long before = Peak_Resident_Kib();
            const HttpReply reply = client->Get(Local_Version_Request(port), {});
            report.Growth_Kib = Peak_Resident_Kib() - before;
            report.Body_Bytes = static_cast<long>(reply.Body.size());
        }
        (void)!::write(pipe_ends[1], &report, sizeof report);
        ::_exit(0);
    }
    ::close(pipe_ends[1]);
    ChildReport report;
    if (::read(pipe_ends[0], &report, sizeof report) != sizeof report)
        report = {};
    ::close(pipe_ends[0]);
    ::waitpid(child, nullptr, 0);
    return report;
}

void Version_Request_Peak(benchmark::State& state, const std::optional<EndlessReply>& endless) {
    LocalHttpServer warm(http_test::Http_Reply_Text(200, "OK", "VER. 1.001"));
    std::optional<LocalHttpServer> normal;
    std::optional<LocalHttpServer> endless_server;
    if (endless)
        endless_server.emplace(*endless);
    else
        normal.emplace(http_test::Http_Reply_Text(200, "OK", "VER. 1.001"));
    const int port = endless ? endless_server->Port() : normal->Port();
    long worst_growth = 0;
    long body = 0;
    for (auto _ : state) {
        const ChildReport report = Child_Request(warm.Port(), port);
        if (report.Growth_Kib < 0) {
            state.SkipWithError("the HTTP client could not be used");
            return;
        }
        worst_growth = std::max(worst_growth, report.Growth_Kib);
        body = report.Body_Bytes;
    }
    state.counters["peak_rss_growth_kib"] = static_cast<double>(worst_growth);
    state.counters["body_bytes_kept"] = static_cast<double>(body);
    if (endless_server)
        state.counters["server_bytes_sent"] = static_cast<double>(endless_server->Bytes_Sent());
}

const std::string Ok_Head = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n";

BENCHMARK_CAPTURE(Version_Request_Peak, normal_reply, std::nullopt)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(Version_Request_Peak, endless_body,
                  std::optional<EndlessReply>(EndlessReply{Ok_Head + "\r\n", std::string(65536, 'x'), 0}))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(Version_Request_Peak, endless_header_line,
                  std::optional<EndlessReply>(EndlessReply{Ok_Head + "X-Long: ", std::string(65536, 'a'), 0}))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace
} // namespace ordinor

BENCHMARK_MAIN();
