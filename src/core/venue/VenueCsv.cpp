/*
 * Reads and writes the venue sheet as CSV. Venue_From_Csv passes each record from Read_Csv_Records
 * to an EntryReader, which expects the header first and then turns each line into a checked
 * VenueCsvEntry; the first refusal ends the import and clears the entries. Venue_To_Csv writes the
 * same columns in the forms the reader accepts, so an exported sheet reads back in. Refusal_Text
 * turns a refusal into the sentence shown.
 */
#include "VenueCsv.h"

#include "VenueChanges.h"
#include "core/common/CsvText.h"
#include "core/common/TextConv.h"
#include "core/lang/StringTable.h"

#include <algorithm>
#include <array>

namespace ordinor {

namespace {

// The order matters: Check reads fields by index (0 is Name, 7 is Map), and both the header check
// and the export use this list.
constexpr std::array<std::string_view, 8> Column_Names = {"Name",      "Address",  "Mask",     "Gateway",
                                                          "Port",      "Direction", "Channels", "Map"};

constexpr int Str_Line = 1330;
constexpr int Str_Header = 1331;
constexpr int Str_Field_Count = 1332;
constexpr int Str_Name = 1333;
constexpr int Str_Not_Address = 1335;
constexpr int Str_Not_Mask = 1336;
constexpr int Str_Direction = 1337;
constexpr int Str_Map = 1338;
constexpr int Str_Open_Quote = 1339;
constexpr int Str_Not_Utf8 = 1340;
constexpr int Str_No_Projects = 1349;
constexpr int Str_Too_Many = 1329;

// A venue has 5 to 50 converters; a sheet far beyond that is a mistake, and would make as many folders.
constexpr std::size_t Max_Entries = 1000;

// "Gateway "1.2.3"": which column, and what it holds, so the engineer finds the cell.
std::string Cell(std::size_t column, const std::string& text) {
    // For example, Cell(3, "1.2.3") gives Gateway "1.2.3".
    return std::string(Column_Names[column]) + " \"" + text + "\"";
}

class EntryReader {
public:
    VenueCsvImport Result;

    // Returns false once a line is refused, with the refusal kept in Result, so reading can stop
    // at the first bad line.
    bool Take(CsvRecord& record) {
        if (auto refusal = Check(record)) {
            Result.Refusal = std::move(refusal);
            return false;
        }
        return true;
    }

private:
    bool Header_Seen = false;

    std::optional<VenueRefusal> Check(CsvRecord& record) {
        const auto refuse = [&](int message, std::string detail = {}) {
            return VenueRefusal{record.Line, message, std::move(detail), std::nullopt};
        };
        std::vector<std::string>& fields = record.Fields;
        // Encoding is checked before anything else, so a row that only looks blank but has bad
        // bytes is still refused.
        if (!std::ranges::all_of(fields, [](const std::string& field) { return Is_Valid_Utf8(field); }))
            return refuse(Str_Not_Utf8);
        // Spreadsheets save empty rows inside the data as ",,,,,,,".
        if (std::ranges::all_of(fields, [](const std::string& field) { return Trim_Text(field).empty(); }))
            return std::nullopt;
        // Blank rows are skipped before this point, so blank lines above the header are allowed.
        // The first non-blank record must be the header; anything else is refused on its own line.
        if (!Header_Seen) {
            Header_Seen = true;
            if (Is_Csv_Header(fields, Column_Names))
                return std::nullopt;
            return refuse(Str_Header);
        }
        // The field count is checked on the raw record, before trimming.
        if (fields.size() != Column_Names.size())
            return refuse(Str_Field_Count, std::to_string(fields.size()));
        // Fields are trimmed in place, so both the entry and the Cell details carry the trimmed
        // text.
        for (std::string& field : fields)
            field = Trim_Text(field);

        VenueCsvEntry entry;
        entry.Line = record.Line;
        entry.Name = fields[0];
        if (!Is_Portable_Project_Name(entry.Name))
            return refuse(Str_Name, Cell(0, fields[0]));
        const auto address = Parse_Ipv4(fields[1]);
        if (!address)
            return refuse(Str_Not_Address, Cell(1, fields[1]));
        entry.Address = *address;
        const auto mask = Parse_Ipv4(fields[2]);
        if (!mask || !Is_Valid_Mask(*mask))
            return refuse(Str_Not_Mask, Cell(2, fields[2]));
        entry.Mask = *mask;
        // An empty Gateway column leaves Gateway empty, meaning no gateway.
        if (!fields[3].empty()) {
            entry.Gateway = Parse_Ipv4(fields[3]);
            if (!entry.Gateway)
                return refuse(Str_Not_Address, Cell(3, fields[3]));
        }
        entry.Port = fields[4];
        if (const auto message = Check_ParGen_Edit(ParGenEdit::Port, entry.Port, false))
            return refuse(*message, Cell(4, fields[4]));
        // IN or OUT is accepted in any ASCII case; any other text is refused.
        if (Equal_Ignoring_Ascii_Case(fields[5], "IN"))
            entry.Direction_In = true;
        else if (!Equal_Ignoring_Ascii_Case(fields[5], "OUT"))
            return refuse(Str_Direction, Cell(5, fields[5]));
        entry.Channels = fields[6];
        if (const auto message = Check_ParGen_Edit(ParGenEdit::DMX_Num_Channels, entry.Channels, false))
            return refuse(*message, Cell(6, fields[6]));
        // Only the exact texts 0 and 1 are accepted.
        if (fields[7] != "0" && fields[7] != "1")
            return refuse(Str_Map, Cell(7, fields[7]));
        entry.Map = fields[7] == "1";
        // The limit is checked when a further valid line arrives. So 1000 entries pass, and the
        // next valid line is refused with its line number.
        if (Result.Entries.size() == Max_Entries)
            return refuse(Str_Too_Many);
        Result.Entries.push_back(std::move(entry));
        return std::nullopt;
    }
};

} // namespace

std::string Refusal_Text(const VenueRefusal& refusal, const StringTable& strings) {
    std::string text;
    // A line of 0 marks a refusal about the whole file, so it gets no line prefix.
    if (refusal.Line > 0)
        text = strings[Str_Line] + std::to_string(refusal.Line) + ": ";
    text += strings[refusal.Message];
    if (!refusal.Detail.empty())
        text += (text.ends_with(' ') ? "" : ": ") + refusal.Detail;
    if (refusal.Problem)
        text += Problem_Text(*refusal.Problem, strings);
    return text;
}

std::string Venue_To_Csv(std::span<const VenueRow> rows) {
    std::string out(Csv_Byte_Order_Mark);
    for (std::size_t i = 0; i < Column_Names.size(); ++i) {
        if (i > 0)
            out += ',';
        out += Column_Names[i];
    }
    out += "\r\n";
    for (const VenueRow& row : rows) {
        // Unreadable rows are skipped, so the file can hold fewer lines than the sheet has rows.
        if (!row.Is_Readable())
            continue;
        const VenueValues& v = row.Values;
        Append_Csv_Field(out, row.Name);
        // A missing gateway becomes an empty field, which the import reads back as no gateway.
        for (const std::string& field :
             {Ipv4_Text(v.Address), Ipv4_Text(v.Mask), v.Gateway ? Ipv4_Text(*v.Gateway) : std::string(),
              std::to_string(v.Port), std::string(v.Direction_In ? "IN" : "OUT"), std::to_string(v.Channels),
              std::string(v.Map ? "1" : "0")}) {
            out += ',';
            Append_Csv_Field(out, field);
        }
        out += "\r\n";
    }
    return out;
}

VenueCsvImport Venue_From_Csv(std::string_view text) {
    EntryReader reader;
    const auto quote_error = Read_Csv_Records(text, [&reader](CsvRecord& record) { return reader.Take(record); });
    // A refusal of a line takes precedence over an unclosed quote.
    if (quote_error && !reader.Result.Refusal)
        reader.Result.Refusal = VenueRefusal{*quote_error, Str_Open_Quote, {}, std::nullopt};
    if (!reader.Result.Refusal && reader.Result.Entries.empty())
        reader.Result.Refusal = VenueRefusal{0, Str_No_Projects, {}, std::nullopt};
    // Clearing here keeps the rule that a refused import carries no entries.
    if (reader.Result.Refusal)
        reader.Result.Entries.clear();
    return std::move(reader.Result);
}

} // namespace ordinor
