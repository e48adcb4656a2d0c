#pragma once
#include <array>
#include <string>
#include <string_view>

namespace ordinor {

struct SplitAddress {
    bool Accepted = false;
    std::array<std::string, 4> Parts; // trimmed, as written
};

// Splits a dotted address into four trimmed parts at its first three "."s (the fourth part keeps
// anything after a fourth "."). Accepted when there are four parts and each is a decimal 0 to 255.
SplitAddress Split_IP_Address(std::string_view text);

} // namespace ordinor
