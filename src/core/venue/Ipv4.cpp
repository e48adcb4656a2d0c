/*
 * Converts IPv4 addresses between text, four octets and one 32-bit number, and answers the venue
 * rules' questions about masks and host addresses.
 */
#include "Ipv4.h"

#include "core/common/TextConv.h"

namespace ordinor {

std::uint32_t Ipv4::Value() const {
    return static_cast<std::uint32_t>(Octets[0]) << 24 | static_cast<std::uint32_t>(Octets[1]) << 16 |
           static_cast<std::uint32_t>(Octets[2]) << 8 | Octets[3];
}

// Each cast keeps the low eight bits of the shifted value, so 0xC0A8020A gives 192.168.2.10.
Ipv4 Ipv4::From_Value(std::uint32_t value) {
    return Ipv4{{static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
                 static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)}};
}

std::string Ipv4_Text(const Ipv4& address) {
    std::string text;
    for (std::size_t i = 0; i < address.Octets.size(); ++i) {
        if (i > 0)
            text += '.';
        text += std::to_string(address.Octets[i]);
    }
    return text;
}

std::optional<Ipv4> Parse_Ipv4(std::string_view text) {
    const std::string trimmed = Trim_Text(text);
    std::string_view rest = trimmed;
    Ipv4 address;
    for (std::size_t i = 0; i < 4; ++i) {
        // The fourth part runs to the end of the text, so "1.2.3.4.5" leaves "4.5", which the
        // digit check refuses.
        const std::size_t dot = i < 3 ? rest.find('.') : rest.size();
        if (dot == std::string_view::npos)
            return std::nullopt;
        const std::string_view part = rest.substr(0, dot);
        // At most three digits keeps the value below 1000 before the 255 check; a lone "0" is
        // still allowed.
        if (part.empty() || part.size() > 3 || (part.size() > 1 && part[0] == '0'))
            return std::nullopt;
        int value = 0;
        for (const char c : part) {
            if (c < '0' || c > '9')
                return std::nullopt;
            value = value * 10 + (c - '0');
        }
        if (value > 255)
            return std::nullopt;
        address.Octets[i] = static_cast<std::uint8_t>(value);
        rest.remove_prefix(i < 3 ? dot + 1 : dot);
    }
    return address;
}

bool Is_Valid_Mask(const Ipv4& mask) {
    const std::uint32_t value = mask.Value();
    // Ones then zeros: the inverted mask plus one is a power of two.
    return value != 0 && ((~value + 1) & ~value) == 0;
}

bool Has_Network_And_Broadcast(const Ipv4& mask) {
    return mask.Value() < 0xFFFFFFFEu;
}

bool Is_Unicast_Host(const Ipv4& address) {
    const std::uint8_t first = address.Octets[0];
    return first != 0 && first != 127 && first < 224;
}

} // namespace ordinor
