/*
 * Parses, formats and expands the IPv4 ranges a device search walks. Parse_Scan_Range runs its
 * checks in a fixed order: address, prefix, width, then unicast. The first check that fails
 * becomes the result's StringTable entry, and an accepted range has its host bits cleared.
 * Scan_Hosts expands a range into host addresses. Default_Scan_Ranges derives ranges from the
 * workstation's networks. Both narrow wide prefixes to Scan_Min_Prefix with Prefix_Mask.
 */
#include "core/modbus/ScanRange.h"

#include "core/common/TextConv.h"
#include "core/update/EchoCheck.h"

#include <algorithm>

namespace ordinor {

namespace {

constexpr int Text_Not_An_Address = 1280;
constexpr int Text_Bad_Prefix = 1281;
constexpr int Text_Range_Too_Wide = 1282;

// Prefix 0 is handled on its own because shifting a 32-bit value by 32 is undefined. For example,
// 24 gives 0xFFFFFF00 and 22 gives 0xFFFFFC00.
std::uint32_t Prefix_Mask(int prefix) {
    return prefix == 0 ? 0u : ~std::uint32_t{0} << (32 - prefix);
}

bool Is_Loopback(std::uint32_t address) {
    return (address >> 24) == 127;
}

// "This network" (0/8), multicast (224/4) and the reserved block with the broadcast address (240/4) name
// no single host: an echo to a multicast address is answered by every host that listens.
bool Is_Unicast_Network(std::uint32_t network) {
    const std::uint32_t first = network >> 24;
    return first != 0 && first < 224;
}

// At most two digits, so std::stoi cannot overflow: "32" passes, while "33" and "032" are refused.
std::optional<int> Prefix_Number(std::string_view text) {
    if (text.empty() || text.size() > 2 || !std::all_of(text.begin(), text.end(), [](char c) {
            return c >= '0' && c <= '9';
        }))
        return std::nullopt;
    const int prefix = std::stoi(std::string(text));
    return prefix <= 32 ? std::optional<int>(prefix) : std::nullopt;
}

} // namespace

ScanRangeParse Parse_Scan_Range(const std::string& text) {
    ScanRangeParse result;
    const std::string trimmed = Trim_Text(text);
    // Without a slash, substr(0, npos) takes the whole text. The address is therefore checked
    // first, and a bare valid address is then reported as lacking its prefix.
    const std::size_t slash = trimmed.find('/');
    std::uint32_t address = 0;
    try {
        address = Echo_Address(trimmed.substr(0, slash));
    } catch (const EchoError&) {
        result.Error_Text = Text_Not_An_Address;
        return result;
    }
    if (slash == std::string::npos) {
        result.Error_Text = Text_Bad_Prefix;
        return result;
    }
    const std::optional<int> prefix = Prefix_Number(Trim_Text(trimmed.substr(slash + 1)));
    if (!prefix) {
        result.Error_Text = Text_Bad_Prefix;
        return result;
    }
    // A /16, for example, is refused as too wide.
    if (*prefix < Scan_Min_Prefix) {
        result.Error_Text = Text_Range_Too_Wide;
        return result;
    }
    // A range of at least a /22 lies inside one /8, so its first octet decides.
    if (!Is_Unicast_Network(address)) {
        result.Error_Text = Text_Not_An_Address;
        return result;
    }
    result.Range = ScanRange{address & Prefix_Mask(*prefix), *prefix};
    return result;
}

std::string Format_Address(std::uint32_t address) {
    return std::to_string(address >> 24) + '.' + std::to_string((address >> 16) & 0xFF) + '.' +
           std::to_string((address >> 8) & 0xFF) + '.' + std::to_string(address & 0xFF);
}

std::string Format_Scan_Range(const ScanRange& range) {
    return Format_Address(range.Network) + '/' + std::to_string(range.Prefix);
}

std::vector<std::uint32_t> Scan_Hosts(const ScanRange& range) {
    // The clamp also holds for ranges not made by Parse_Scan_Range, so at most 1024 addresses are
    // produced.
    const int prefix = std::clamp(range.Prefix, Scan_Min_Prefix, 32);
    const std::uint32_t first = range.Network & Prefix_Mask(prefix);
    const std::uint32_t size = std::uint32_t{1} << (32 - prefix);
    // A /31 or /32 has no network and broadcast address to leave out.
    const std::uint32_t skip = size > 2 ? 1 : 0;
    std::vector<std::uint32_t> hosts;
    hosts.reserve(size);
    for (std::uint32_t offset = skip; offset < size - skip; ++offset)
        hosts.push_back(first + offset);
    return hosts;
}

std::vector<ScanRange> Default_Scan_Ranges(const std::vector<LocalNetwork>& networks) {
    std::vector<ScanRange> ranges;
    for (const LocalNetwork& network : networks) {
        // Loopback interfaces and prefixes outside 0..32 give no range.
        if (Is_Loopback(network.Address) || network.Prefix < 0 || network.Prefix > 32)
            continue;
        // A /16 interface becomes the /22 holding the interface's own address.
        const int prefix = std::max(network.Prefix, Scan_Min_Prefix);
        const ScanRange range{network.Address & Prefix_Mask(prefix), prefix};
        // Two interfaces in the same /22 give one range; the first one listed keeps its place.
        const bool known = std::any_of(ranges.begin(), ranges.end(), [&](const ScanRange& other) {
            return other.Network == range.Network && other.Prefix == range.Prefix;
        });
        if (!known)
            ranges.push_back(range);
    }
    return ranges;
}

} // namespace ordinor
