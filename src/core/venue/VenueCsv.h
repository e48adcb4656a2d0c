#pragma once
// The venue sheet as CSV, with the conventions of the DMX default values' CSV: UTF-8 with a byte-order
// mark, CRLF, RFC 4180 quoting; read back from what spreadsheets save (BOM or none, CRLF or LF, quoted
// fields). Columns: Name,Address,Mask,Gateway,Port,Direction,Channels,Map.
#include "VenueRules.h"
#include "VenueSheet.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ordinor {

class StringTable;

// One line of an import: the communication settings a project is to get, as texts ready for ParGen.xml.
struct VenueCsvEntry {
    int Line = 0; // physical line (1-based) where the record starts
    std::string Name;
    Ipv4 Address;
    Ipv4 Mask;
    std::optional<Ipv4> Gateway; // empty column: no gateway
    std::string Port;            // as written, trimmed; checked as Set Communication checks it
    bool Direction_In = false;
    std::string Channels;        // as written, trimmed; checked as Set Communication checks it
    bool Map = false;
};

// Why a line was refused: a string table entry, what it is about, and where.
struct VenueRefusal {
    int Line = 0;        // 0 when the refusal is not about one line of a file
    int Message = 0;     // StringTable index
    std::string Detail;  // appended to the message: a name, a field's value, a reason
    std::optional<VenueProblem> Problem; // an error of the sheet the change would make, appended
};
std::string Refusal_Text(const VenueRefusal& refusal, const StringTable& strings);

struct VenueCsvImport {
    std::vector<VenueCsvEntry> Entries;
    std::optional<VenueRefusal> Refusal; // when set, Entries is empty
};

// The readable rows, one record each, after the header line; unreadable rows are left out.
std::string Venue_To_Csv(std::span<const VenueRow> rows);

// The header line is required, with exactly these columns in this order (ASCII case and blanks around
// a name ignored). At most 1000 projects. Every field is checked on its own (name, address, mask, gateway, direction, map, and
// Set Communication's checks of port and channel count); the first bad line stops the import.
VenueCsvImport Venue_From_Csv(std::string_view text);

} // namespace ordinor
