/*
 * Checks Gateway_Outside_Subnet on settings built from dotted address, mask and gateway text. The
 * cases cover networks of several widths, a zero mask, an unticked gateway, values the range check
 * refuses, and octets with leading zeros.
 */
#include "core/editors/GatewayRule.h"

#include <gtest/gtest.h>

namespace ordinor {
namespace {

ParGenSettings Settings(const std::string& address, const std::string& mask, const std::string& gateway,
                        bool enabled = true) {
    ParGenSettings settings = Default_ParGen_Settings();
    // Splits `dotted` at its dots into four parts, written to four consecutive edits starting at
    // `first`; the fourth part takes the rest of the text because find returns npos there, so
    // "255.255.255." gives an empty fourth octet.
    const auto put = [&settings](ParGenEdit first, const std::string& dotted) {
        std::size_t start = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            const std::size_t dot = dotted.find('.', start);
            // The cast relies on IP1, SM1 and GAT1 each being followed in ParGenEdit by the next
            // three octets of the same value.
            settings.Edit(static_cast<ParGenEdit>(static_cast<std::size_t>(first) + i)) =
                dotted.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
            start = dot + 1;
        }
    };
    put(ParGenEdit::IP1, address);
    put(ParGenEdit::SM1, mask);
    put(ParGenEdit::GAT1, gateway);
    settings.EN_GAT = enabled;
    return settings;
}

TEST(GatewayRule, OutsideTheSubnet) {
    struct Case {
        ParGenSettings Settings;
        bool Outside;
        const char* Why;
    };
    const Case cases[] = {
        {Settings("10.0.0.7", "255.255.255.0", "192.168.1.1"), true, "another network"},
        {Settings("10.0.0.7", "255.255.255.0", "10.0.0.1"), false, "same /24"},
        {Settings("10.0.0.7", "255.255.255.0", "10.0.1.1"), true, "next /24"},
        {Settings("10.0.0.7", "255.255.0.0", "10.0.1.1"), false, "same /16"},
        {Settings("192.168.0.5", "255.255.255.252", "192.168.0.6"), false, "same /30"},
        {Settings("192.168.0.5", "255.255.255.252", "192.168.0.9"), true, "next /30"},
        {Settings("10.0.0.7", "0.0.0.0", "192.168.1.1"), false, "a zero mask holds everything"},
        {Settings("10.0.0.7", "255.255.255.0", "192.168.1.1", false), false, "gateway not ticked"},
        {Settings("10.0.0.7", "255.255.255.0", "192.168.1.300"), false, "the range check speaks first"},
        {Settings("10.0.0.abc", "255.255.255.0", "192.168.1.1"), false, "the range check speaks first"},
        {Settings("10.0.0.7", "255.255.255.", "192.168.1.1"), false, "the range check speaks first"},
        {Settings("010.0.0.7", "255.255.255.000", "10.0.0.1"), false, "octets read as decimal"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Gateway_Outside_Subnet(c.Settings), c.Outside) << c.Why;
}

} // namespace
} // namespace ordinor
