#pragma once
// The addresses a device search walks: one IPv4 network written ADDRESS/PREFIX, no larger than a /22.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ordinor {

inline constexpr int Scan_Min_Prefix = 22;

struct ScanRange {
    std::uint32_t Network = 0; // host order, host bits cleared
    int Prefix = 24;           // Scan_Min_Prefix..32
};

// A network the workstation is on (an interface's address and prefix length), as the system lists it.
struct LocalNetwork {
    std::uint32_t Address = 0; // host order
    int Prefix = 0;
};

struct ScanRangeParse {
    std::optional<ScanRange> Range;
    // StringTable entry saying what is wrong when there is no range: 1280 not an IPv4 address (or not
    // one of unicast hosts: 0/8, 224/4 multicast, 240/4 and the broadcast address),
    // 1281 no "/PREFIX" or a prefix that is no number from 0 to 32, 1282 a range wider than a /22.
    int Error_Text = 0;
};

// "192.168.2.0/24" (host bits may be set: "192.168.2.17/24" is the same range). Decimal only, like every
// address here.
ScanRangeParse Parse_Scan_Range(const std::string& text);
std::string Format_Scan_Range(const ScanRange& range);
std::string Format_Address(std::uint32_t address);

// The addresses to ask, lowest first: without the network and broadcast addresses up to a /30.
std::vector<std::uint32_t> Scan_Hosts(const ScanRange& range);

// The ranges to offer first: each local network other than loopback, narrowed to the /22 around the
// workstation's address when wider; no duplicates, in the system's order.
std::vector<ScanRange> Default_Scan_Ranges(const std::vector<LocalNetwork>& networks);

} // namespace ordinor
