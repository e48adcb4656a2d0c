#include "core/modbus/DeviceSearch.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <system_error>
#include <thread>

namespace ordinor {

namespace {

using Steady = std::chrono::steady_clock;

// The echo data: a reply carrying it back is an answer to this search.
constexpr std::string_view Echo_Payload = "Ordinor device search";
// How long a waiting worker sleeps between looks at the cancel flag.
constexpr auto Cancel_Look = std::chrono::milliseconds(20);

// `failure` gets why the request could not leave, when it could not.
std::optional<int> Echo_Time(EchoClient& echo, const std::string& host, int timeout_ms,
                             std::string& failure) {
    const Steady::time_point sent = Steady::now();
    try {
        if (echo.Echo(host, Echo_Payload, timeout_ms, [] {}) == 0)
            return std::nullopt;
    } catch (const std::exception& error) {
        // No echo socket, or the request could not leave: the connection attempt still tells.
        failure = error.what();
        return std::nullopt;
    }
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - sent);
    return static_cast<int>(elapsed.count());
}

bool Modbus_Port_Open(ModbusClient& modbus, const std::string& host, int port, int timeout_ms) {
    try {
        modbus.Connect(host, port, timeout_ms);
        modbus.Close();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

class Search {
public:
    Search(const std::vector<std::uint32_t>& hosts, const SearchOptions& options,
           const SearchClients& clients, const std::atomic<bool>& cancel, const SearchProgress& progress,
           const SearchFound& found, const SearchEchoUnusable& echo_unusable)
        : hosts_(hosts), options_(options), clients_(clients), cancel_(cancel), progress_(progress),
          found_(found), echo_unusable_(echo_unusable), start_(Steady::now()) {}

    std::vector<SearchHit> Run() {
        const std::size_t wanted =
            std::min(hosts_.size(), static_cast<std::size_t>(std::max(options_.Parallel, 1)));
        std::vector<std::thread> workers;
        workers.reserve(wanted);
        try {
            while (workers.size() < wanted)
                workers.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            // Fewer threads than asked for only make the search slower.
            if (workers.empty())
                throw;
        }
        for (std::thread& worker : workers)
            worker.join();
        std::sort(hits_.begin(), hits_.end(),
                  [](const SearchHit& a, const SearchHit& b) { return a.Address < b.Address; });
        return std::move(hits_);
    }

private:
    // The moment the index-th address may be started, so no more than the rate start per second.
    Steady::time_point Start_Time(std::size_t index) const {
        const int rate = std::max(options_.Rate_Per_Second, 1);
        return start_ + std::chrono::microseconds(static_cast<std::int64_t>(index) * 1'000'000 / rate);
    }

    bool Wait_Until(Steady::time_point when) const {
        while (Steady::now() < when) {
            if (cancel_.load())
                return false;
            std::this_thread::sleep_for(std::min<Steady::duration>(when - Steady::now(), Cancel_Look));
        }
        return !cancel_.load();
    }

    // A client that cannot be made leaves its half of the answer out; nothing may escape a thread.
    template <typename Client>
    static std::unique_ptr<Client> Make(const std::function<std::unique_ptr<Client>()>& make,
                                        std::string& failure) {
        try {
            return make ? make() : nullptr;
        } catch (const std::exception& error) {
            failure = error.what();
            return nullptr;
        }
    }

    // Only the first reason is told: every worker would meet the same one.
    void Echo_Unusable(const std::string& reason) {
        if (reason.empty() || echo_told_.exchange(true))
            return;
        if (echo_unusable_) {
            try {
                echo_unusable_(reason);
            } catch (const std::exception&) {
                // Nothing may escape a worker thread; the rows still show "no echo".
            }
        }
    }

    void Work() {
        std::string echo_failure;
        std::string modbus_failure;
        const std::unique_ptr<EchoClient> echo = Make(clients_.Make_Echo, echo_failure);
        const std::unique_ptr<ModbusClient> modbus = Make(clients_.Make_Modbus, modbus_failure);
        Echo_Unusable(echo_failure);
        for (;;) {
            const std::size_t index = next_.fetch_add(1);
            if (index >= hosts_.size() || !Wait_Until(Start_Time(index)))
                return;
            SearchHit hit;
            hit.Address = hosts_[index];
            const std::string host = Format_Address(hit.Address);
            if (echo) {
                hit.Echo_Ms = Echo_Time(*echo, host, options_.Echo_Timeout_Ms, echo_failure);
                Echo_Unusable(echo_failure);
            }
            if (modbus)
                hit.Modbus_Open = Modbus_Port_Open(*modbus, host, options_.Port, options_.Connect_Timeout_Ms);
            Record(hit);
        }
    }

    void Record(const SearchHit& hit) {
        const bool answered = hit.Echo_Ms.has_value() || hit.Modbus_Open;
        int done = 0;
        {
            std::lock_guard lock(mutex_);
            if (answered)
                hits_.push_back(hit);
            done = ++done_;
        }
        if (answered && found_)
            found_(hit);
        if (progress_)
            progress_(done, static_cast<int>(hosts_.size()));
    }

    const std::vector<std::uint32_t>& hosts_;
    const SearchOptions& options_;
    const SearchClients& clients_;
    const std::atomic<bool>& cancel_;
    const SearchProgress& progress_;
    const SearchFound& found_;
    const SearchEchoUnusable& echo_unusable_;
    const Steady::time_point start_;
    std::atomic<bool> echo_told_{false};
    std::atomic<std::size_t> next_{0};
    std::mutex mutex_;
    std::vector<SearchHit> hits_;
    int done_ = 0;
};

} // namespace

std::vector<SearchHit> Search_Devices(const std::vector<std::uint32_t>& hosts, const SearchOptions& options,
                                      const SearchClients& clients, const std::atomic<bool>& cancel,
                                      const SearchProgress& progress, const SearchFound& found,
                                      const SearchEchoUnusable& echo_unusable) {
    if (hosts.empty())
        return {};
    return Search(hosts, options, clients, cancel, progress, found, echo_unusable).Run();
}

} // namespace ordinor
