#include "GatewayRule.h"

#include "core/common/TextConv.h"

#include <cstdint>
#include <optional>

namespace ordinor {

namespace {

// The four octets from `first` on as one 32-bit address, or nothing when one fails its range check.
std::optional<std::uint32_t> Address_Of(const ParGenSettings& settings, ParGenEdit first) {
    std::uint32_t address = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const auto edit = static_cast<ParGenEdit>(static_cast<std::size_t>(first) + i);
        if (Check_ParGen_Edit(edit, settings.Edit(edit), true))
            return std::nullopt;
        address = (address << 8) | static_cast<std::uint32_t>(Text_To_Int(settings.Edit(edit), 0));
    }
    return address;
}

} // namespace

bool Gateway_Outside_Subnet(const ParGenSettings& settings) {
    if (!settings.EN_GAT)
        return false;
    const auto address = Address_Of(settings, ParGenEdit::IP1);
    const auto mask = Address_Of(settings, ParGenEdit::SM1);
    const auto gateway = Address_Of(settings, ParGenEdit::GAT1);
    if (!address || !mask || !gateway)
        return false;
    return (*address & *mask) != (*gateway & *mask);
}

} // namespace ordinor
