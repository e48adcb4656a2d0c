#pragma once
// A cell of the venue sheet typed in, checked as Set Communication checks the same fields and written
// into the row's settings texts.
#include "core/editors/ParGenSettings.h"

#include <optional>
#include <string>

namespace ordinor {

// What a cell edit sets. Direction is "IN" or "OUT"; the map takes its own check box.
enum class VenueField { Address, Mask, Gateway, Port, Direction, Channels };

// The message (StringTable index) the first failing part of `text` gives, as Set Communication would
// show it; `settings` changes only when the whole text passes. An address, mask or gateway is four
// octets with dots (each checked by Check_ParGen_Edit, then the whole by Parse_Ipv4); an empty gateway
// turns the gateway off and keeps its stored octets.
std::optional<int> Apply_Venue_Edit(ParGenSettings& settings, VenueField field, const std::string& text);

// The message for a dotted text that is no IPv4 address although each of its numbers passes.
inline constexpr int Venue_Not_Address_Text = 1376;

} // namespace ordinor
