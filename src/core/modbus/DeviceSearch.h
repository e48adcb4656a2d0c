#pragma once
// The device search: every address of a range is asked by echo request and by a Modbus TCP connection
// on the port, a bounded number at a time and no faster than a set rate.
#include "core/modbus/ModbusClient.h"
#include "core/modbus/ScanRange.h"
#include "core/update/EchoCheck.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ordinor {

struct SearchHit {
    std::uint32_t Address = 0;
    std::optional<int> Echo_Ms; // round trip of the echo reply, none when it did not answer
    bool Modbus_Open = false;   // a Modbus TCP connection to the port was accepted
};

struct SearchOptions {
    int Port = Modbus_Default_Port;
    int Parallel = 64;          // addresses asked at the same time
    int Rate_Per_Second = 400;  // addresses started per second
    int Echo_Timeout_Ms = 400;
    int Connect_Timeout_Ms = 500;
};

// What each worker thread is given: its own clients, made by these.
struct SearchClients {
    std::function<std::unique_ptr<EchoClient>()> Make_Echo;
    std::function<std::unique_ptr<ModbusClient>()> Make_Modbus;
};

// Progress: addresses done, of all. Called from worker threads, so it must be thread-safe and quick.
using SearchProgress = std::function<void(int done, int total)>;
// Called from worker threads for every address that answered one way or the other, as soon as known.
using SearchFound = std::function<void(const SearchHit& hit)>;

// Called from a worker thread once per search, the first time an echo request cannot be sent at all
// (no echo socket, the system's refusal, no echo client): why, in the system's words. Without it every
// row's "no echo" would look like a silent network.
using SearchEchoUnusable = std::function<void(const std::string& reason)>;

// Walks `hosts`; returns the addresses that answered, lowest first. Returns early (with what it has)
// once `cancel` is set. Echo requests that cannot be sent at all (no echo socket) leave Echo_Ms empty,
// are reported through `echo_unusable`, and the search carries on with the connections.
std::vector<SearchHit> Search_Devices(const std::vector<std::uint32_t>& hosts, const SearchOptions& options,
                                      const SearchClients& clients, const std::atomic<bool>& cancel,
                                      const SearchProgress& progress = {}, const SearchFound& found = {},
                                      const SearchEchoUnusable& echo_unusable = {});

} // namespace ordinor
