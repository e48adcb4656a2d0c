/*
 * Tests Search_Devices against a fake network in which each address may answer an echo, accept a
 * Modbus connection on port 1502, do both, or do neither. Every client comes from the factories in
 * SearchClients, and all of them share one FakeNetwork. That network records each address asked
 * and the largest number of echoes running at the same moment. The tests check the hits and their
 * address order, the progress and hit callbacks, the Parallel limit and cancellation. They also
 * check that a missing echo socket or echo client leaves the Modbus half working and is reported
 * once.
 */
#include "core/modbus/DeviceSearch.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>

using namespace ordinor;

namespace {

// Which addresses answer which way, shared by every worker's clients.
struct FakeNetwork {
    // Listed hosts echo the full payload back. Every other host returns 0 bytes, and the search
    // does not count that host as an echo answer.
    std::set<std::string> Echo_Answers;
    std::set<std::string> Modbus_Open;
    // When set, every Echo call throws a No_Socket EchoError before it counts itself or records
    // the host.
    bool Echo_Unavailable = false;
    std::mutex Mutex;
    // Asked is written from several worker threads, so Mutex guards it. Running and Most_Running
    // are atomics and need no lock.
    std::set<std::string> Asked;
    std::atomic<int> Running{0};
    std::atomic<int> Most_Running{0};
};

class FakeEcho : public EchoClient {
public:
    explicit FakeEcho(FakeNetwork& network) : network_(network) {}
    std::size_t Echo(const std::string& host, std::string_view payload, int, const std::function<void()>&) override {
        if (network_.Echo_Unavailable)
            throw EchoError("no socket", EchoFailure::No_Socket, "Operation not permitted");
        // Raises Most_Running to this call's count with a compare-exchange loop. On failure,
        // `most` is reloaded with the current maximum, and the loop ends once that maximum is at
        // least `running`. If calls counting 3 and 4 race, the result is 4, never 3.
        const int running = ++network_.Running;
        int most = network_.Most_Running.load();
        while (running > most && !network_.Most_Running.compare_exchange_weak(most, running)) {
        }
        {
            std::lock_guard lock(network_.Mutex);
            network_.Asked.insert(host);
        }
        // The sleep keeps calls overlapping, so Most_Running shows how many workers really run at
        // once.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        --network_.Running;
        return network_.Echo_Answers.count(host) ? payload.size() : 0;
    }

private:
    FakeNetwork& network_;
};

class FakeModbus : public ModbusClient {
public:
    explicit FakeModbus(FakeNetwork& network) : network_(network) {}
    void Connect(const std::string& host, int port, int) override {
        // Only port 1502, which Options sets, and hosts in Modbus_Open connect. Anything else is
        // refused.
        if (port != 1502 || !network_.Modbus_Open.count(host))
            throw ModbusError(ModbusFailure::Refused, "refused");
        connected_ = true;
    }
    void Close() override { connected_ = false; }
    bool Is_Connected() const override { return connected_; }
    // No test reads registers, so an empty result is enough.
    std::vector<std::uint16_t> Read_Registers(RegisterKind, int, int) override { return {}; }
    void Write_Register(int, std::uint16_t) override {}
    void Write_Registers(int, const std::vector<std::uint16_t>&) override {}

private:
    FakeNetwork& network_;
    bool connected_ = false;
};

// Both factories capture the network by reference, so the network must outlive the search.
SearchClients Clients(FakeNetwork& network) {
    return {[&network] { return std::make_unique<FakeEcho>(network); },
            [&network] { return std::make_unique<FakeModbus>(network); }};
}

SearchOptions Options() {
    SearchOptions options;
    options.Port = 1502;
    options.Parallel = 8;
    // A rate this high keeps pacing from slowing these tests.
    options.Rate_Per_Second = 100000;
    return options;
}

std::vector<std::uint32_t> Hosts_10_0_0(int count) {
    std::vector<std::uint32_t> hosts;
    for (int i = 1; i <= count; ++i)
        hosts.push_back(0x0A000000u + static_cast<std::uint32_t>(i));
    return hosts;
}

} // namespace

TEST(DeviceSearchTest, ListsEveryAddressThatAnsweredEitherWay) {
    FakeNetwork network;
    network.Echo_Answers = {"10.0.0.3", "10.0.0.40"};
    network.Modbus_Open = {"10.0.0.40", "10.0.0.17"};
    std::atomic<bool> cancel{false};
    std::mutex mutex;
    std::set<std::uint32_t> reported;
    int last_done = 0;
    const std::vector<SearchHit> hits = Search_Devices(
        Hosts_10_0_0(62), Options(), Clients(network), cancel,
        [&](int done, int total) {
            // Callbacks may run on several workers, so both take a lock. Progress may arrive out
            // of order, so the largest value seen is kept.
            std::lock_guard lock(mutex);
            EXPECT_EQ(total, 62);
            last_done = std::max(last_done, done);
        },
        [&](const SearchHit& hit) {
            std::lock_guard lock(mutex);
            reported.insert(hit.Address);
        });

    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].Address, 0x0A000003u);
    EXPECT_TRUE(hits[0].Echo_Ms.has_value());
    EXPECT_FALSE(hits[0].Modbus_Open);
    EXPECT_EQ(hits[1].Address, 0x0A000011u);
    EXPECT_FALSE(hits[1].Echo_Ms.has_value());
    EXPECT_TRUE(hits[1].Modbus_Open);
    EXPECT_EQ(hits[2].Address, 0x0A000028u);
    EXPECT_TRUE(hits[2].Echo_Ms.has_value() && hits[2].Modbus_Open);
    EXPECT_EQ(reported, (std::set<std::uint32_t>{0x0A000003u, 0x0A000011u, 0x0A000028u}));
    EXPECT_EQ(last_done, 62);
    // Asked is a set, so this shows that each of the 62 addresses was asked at least once.
    EXPECT_EQ(network.Asked.size(), 62u);
    EXPECT_LE(network.Most_Running.load(), 8);
}

TEST(DeviceSearchTest, WithoutAnEchoSocketTheConnectionsStillTell) {
    FakeNetwork network;
    network.Echo_Unavailable = true;
    network.Modbus_Open = {"10.0.0.5"};
    std::atomic<bool> cancel{false};
    const std::vector<SearchHit> hits = Search_Devices(Hosts_10_0_0(10), Options(), Clients(network), cancel);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].Address, 0x0A000005u);
    EXPECT_FALSE(hits[0].Echo_Ms.has_value());
}

// The reason echo could not be used is told once, whichever way it failed; a network that simply does
// not answer tells nothing.
TEST(DeviceSearchTest, SaysOnceWhyEchoRequestsCouldNotBeSent) {
    struct Case {
        const char* Name;
        bool Echo_Unavailable;
        bool Client_Fails;
        std::vector<std::string> Told;
    };
    // The reason told is the message of what failed: the EchoError text, the factory's exception
    // text, or nothing when hosts merely stay silent.
    const Case cases[] = {
        {"no echo socket", true, false, {"no socket"}},
        {"no echo client", false, true, {"no echo here"}},
        {"a silent network", false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        FakeNetwork network;
        network.Echo_Unavailable = c.Echo_Unavailable;
        network.Modbus_Open = {"10.0.0.5"};
        SearchClients clients = Clients(network);
        if (c.Client_Fails)
            clients.Make_Echo = []() -> std::unique_ptr<EchoClient> {
                throw std::runtime_error("no echo here");
            };
        std::atomic<bool> cancel{false};
        std::mutex mutex;
        std::vector<std::string> told;
        const auto tell = [&](const std::string& reason) {
            std::lock_guard lock(mutex);
            told.push_back(reason);
        };
        const std::vector<SearchHit> hits =
            Search_Devices(Hosts_10_0_0(20), Options(), clients, cancel, {}, {}, tell);
        // Twenty hosts, yet at most one reason, whichever way echo failed.
        EXPECT_EQ(told, c.Told);
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_TRUE(hits[0].Modbus_Open);
    }
}

TEST(DeviceSearchTest, ACancelledSearchAsksNoMoreAddresses) {
    FakeNetwork network;
    network.Echo_Answers = {"10.0.0.1"};
    std::atomic<bool> cancel{false};
    SearchOptions options = Options();
    options.Parallel = 2;
    options.Rate_Per_Second = 50; // slow enough that the cancel comes early
    const std::vector<SearchHit> hits =
        Search_Devices(Hosts_10_0_0(200), options, Clients(network), cancel,
                       [&](int done, int) {
                           // Cancels after three addresses are done. With two workers at 50 per
                           // second, fewer than ten addresses get asked.
                           if (done >= 3)
                               cancel = true;
                       });
    EXPECT_LT(network.Asked.size(), 10u);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].Address, 0x0A000001u);
}

TEST(DeviceSearchTest, ClientsThatCannotBeMadeLeaveTheirHalfOut) {
    FakeNetwork network;
    network.Modbus_Open = {"10.0.0.2"};
    SearchClients clients = Clients(network);
    // The throwing echo factory leaves only the Modbus half, which still finds 10.0.0.2.
    clients.Make_Echo = []() -> std::unique_ptr<EchoClient> { throw std::runtime_error("no echo here"); };
    std::atomic<bool> cancel{false};
    const std::vector<SearchHit> hits = Search_Devices(Hosts_10_0_0(4), Options(), clients, cancel);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_TRUE(hits[0].Modbus_Open);
}
