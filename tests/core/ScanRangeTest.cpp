/*
 * Tests parsing, formatting and expansion of IPv4 scan ranges written as address/prefix. Addresses
 * are 32-bit integers with the first octet in the top byte, which the Address helper builds for
 * the expected values. Parse_Scan_Range returns a range together with an Error_Text code; in every
 * case below, a parsed range comes with code 0 and a missing range with a nonzero code.
 * Format_Scan_Range gives the text used to compare results, Scan_Hosts lists the addresses to
 * probe, and Default_Scan_Ranges derives starting ranges from the machine's interfaces.
 */
#include "core/modbus/ScanRange.h"

#include <gtest/gtest.h>

using namespace ordinor;

namespace {

// Packs four octets with the first in the top byte: Address(192, 168, 2, 0) is 0xC0A80200.
constexpr std::uint32_t Address(int a, int b, int c, int d) {
    return static_cast<std::uint32_t>(a) << 24 | static_cast<std::uint32_t>(b) << 16 |
           static_cast<std::uint32_t>(c) << 8 | static_cast<std::uint32_t>(d);
}

} // namespace

TEST(ScanRangeTest, ParsesRangesAndSaysWhatIsWrong) {
    struct Case {
        const char* Text;
        const char* Range; // as formatted, or nullptr
        int Error;
    };
    const Case cases[] = {
        {"192.168.2.0/24", "192.168.2.0/24", 0},
        {" 192.168.2.17 / 24 ", "192.168.2.0/24", 0}, // host bits and blanks do not matter
        {"10.1.7.9/22", "10.1.4.0/22", 0},
        {"010.001.002.003/32", "10.1.2.3/32", 0},     // decimal, never octal
        {"192.168.2.0", nullptr, 1281},
        {"192.168.2.0/", nullptr, 1281},
        {"192.168.2.0/33", nullptr, 1281},
        {"192.168.2.0/2x", nullptr, 1281},
        {"192.168.2.0/-1", nullptr, 1281},
        {"192.168.2.0/021", nullptr, 1281},
        {"192.168.2.0/21", nullptr, 1282},
        {"0.0.0.0/0", nullptr, 1282},
        {"192.168.2/24", nullptr, 1280},
        {"192.168.256.0/24", nullptr, 1280},
        {"converter.local/24", nullptr, 1280},
        {"", nullptr, 1280},
        // No unicast hosts: "this network", multicast, reserved and the broadcast address.
        {"0.0.0.0/22", nullptr, 1280},
        {"0.255.255.255/32", nullptr, 1280},
        {"224.0.0.0/24", nullptr, 1280},
        {"239.255.255.0/24", nullptr, 1280},
        {"240.0.0.0/30", nullptr, 1280},
        {"255.255.255.255/32", nullptr, 1280},
        {"1.0.0.0/24", "1.0.0.0/24", 0},
        {"127.0.0.0/28", "127.0.0.0/28", 0}, // loopback stays searchable
        {"223.255.255.0/24", "223.255.255.0/24", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        const ScanRangeParse parsed = Parse_Scan_Range(c.Text);
        EXPECT_EQ(parsed.Error_Text, c.Error);
        // ASSERT ends the case when presence differs, so the dereference below only runs on a
        // parsed range.
        ASSERT_EQ(parsed.Range.has_value(), c.Range != nullptr);
        if (parsed.Range) {
            EXPECT_EQ(Format_Scan_Range(*parsed.Range), c.Range);
        }
    }
}

TEST(ScanRangeTest, HostsLeaveOutNetworkAndBroadcast) {
    struct Case {
        ScanRange Range;
        std::size_t Count;
        std::uint32_t First;
        std::uint32_t Last;
    };
    const Case cases[] = {
        {{Address(192, 168, 2, 0), 24}, 254, Address(192, 168, 2, 1), Address(192, 168, 2, 254)},
        {{Address(10, 0, 4, 0), 22}, 1022, Address(10, 0, 4, 1), Address(10, 0, 7, 254)},
        {{Address(127, 0, 0, 0), 28}, 14, Address(127, 0, 0, 1), Address(127, 0, 0, 14)},
        {{Address(10, 0, 0, 4), 30}, 2, Address(10, 0, 0, 5), Address(10, 0, 0, 6)},
        {{Address(10, 0, 0, 4), 31}, 2, Address(10, 0, 0, 4), Address(10, 0, 0, 5)},
        {{Address(10, 0, 0, 9), 32}, 1, Address(10, 0, 0, 9), Address(10, 0, 0, 9)},
        {{Address(255, 255, 255, 0), 24}, 254, Address(255, 255, 255, 1), Address(255, 255, 255, 254)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Format_Scan_Range(c.Range));
        const std::vector<std::uint32_t> hosts = Scan_Hosts(c.Range);
        ASSERT_EQ(hosts.size(), c.Count);
        EXPECT_EQ(hosts.front(), c.First);
        EXPECT_EQ(hosts.back(), c.Last);
        // Hosts must come out in ascending numeric order.
        EXPECT_TRUE(std::is_sorted(hosts.begin(), hosts.end()));
    }
}

TEST(ScanRangeTest, DefaultsAreTheLocalNetworksNarrowedToASlash22) {
    const std::vector<LocalNetwork> networks = {
        {Address(127, 0, 0, 1), 8},      // loopback is never offered
        {Address(192, 168, 2, 50), 24},
        {Address(10, 20, 30, 40), 8},    // too wide: the /22 around the workstation
        {Address(192, 168, 2, 99), 24},  // the same network on a second interface
        {Address(172, 16, 0, 1), 40},    // a prefix no system gives
    };
    const std::vector<ScanRange> ranges = Default_Scan_Ranges(networks);
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(Format_Scan_Range(ranges[0]), "192.168.2.0/24");
    EXPECT_EQ(Format_Scan_Range(ranges[1]), "10.20.28.0/22");
}
