#pragma once
// An IPv4 address or mask as the venue rules see it: four octets, also as one 32-bit number.
#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ordinor {

struct Ipv4 {
    std::array<std::uint8_t, 4> Octets{};

    std::uint32_t Value() const;
    static Ipv4 From_Value(std::uint32_t value);
    auto operator<=>(const Ipv4&) const = default;
};

// "192.168.2.10"
std::string Ipv4_Text(const Ipv4& address);

// Exactly four decimal numbers from 0 to 255 joined by dots, blanks around the whole allowed; a number
// with a leading zero ("010") is refused, since other tools read it as octal.
std::optional<Ipv4> Parse_Ipv4(std::string_view text);

// A run of ones followed by zeros, not all zeros.
bool Is_Valid_Mask(const Ipv4& mask);

// Masks /31 and /32 leave no room for a network or broadcast address.
bool Has_Network_And_Broadcast(const Ipv4& mask);

// 0/8, 127/8, 224/4 (multicast) and 240/4 can never be a converter's own address.
bool Is_Unicast_Host(const Ipv4& address);

} // namespace ordinor
