#pragma once
// The checks of a whole venue, on the values the images carry. Each rule has a fixed name, used as it
// stands in the command line's JSON; the texts people read come from the string table.
#include "VenueSheet.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ordinor {

class StringTable;

enum class Severity { Error, Warning };

enum class VenueRule {
    Same_Address,
    Network_Address,
    Broadcast_Address,
    Not_Unicast,
    Bad_Mask,
    Address_Is_Gateway,
    Port_Reserved,
    Invalid_Setting,
    Unreadable,
    Gateway_Outside_Subnet,
    Image_Missing,
    Image_Outdated,
    Not_Configured,
};

// "same-address", "gateway-outside-subnet", ...
std::string_view Rule_Name(VenueRule rule);
Severity Rule_Severity(VenueRule rule);

struct VenueProblem {
    VenueRule Rule;
    std::vector<std::string> Projects; // sorted
    std::string Address;               // the address concerned, where the rule is about one
    std::optional<ParGenEdit> Field;   // invalid-setting: the field that fails
    std::string Reason;                // unreadable: why
    bool operator==(const VenueProblem&) const = default;
};

// Every problem of the sheet: first the errors, then the warnings, each in rule order, then by the
// first project named.
std::vector<VenueProblem> Check_Venue(std::span<const VenueRow> rows);

bool Has_Errors(std::span<const VenueProblem> problems);

// The problem as a sentence in the table's language (the command line passes the English defaults).
std::string Problem_Text(const VenueProblem& problem, const StringTable& strings);

// The name of a setting in the table's language ("Port", "Address", ...), as the sheet's columns show it.
std::string Field_Text(ParGenEdit field, const StringTable& strings);

} // namespace ordinor
