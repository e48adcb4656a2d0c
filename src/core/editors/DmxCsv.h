#pragma once
#include "DmxRow.h"
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ordinor {

// Why an imported line was refused.
enum class CsvProblem {
    Field_Count,       // not exactly three fields
    Channel,           // Channel not an integer from 1 to the channel count
    Default_Value,     // Default Value not an integer from 0 to 255
    Duplicate_Channel, // the channel was already given on an earlier line
    Open_Quote,        // a quoted field is not closed at the end of the file (or other quoting error)
    Not_Utf8,          // the line's bytes are not valid UTF-8
};

struct CsvImportError {
    int Line; // physical line (1-based) where the refused record starts
    CsvProblem Problem;
};

struct CsvImport {
    // Channel number (1-based) and its new texts, in file order. Empty when Error is set.
    std::vector<std::pair<int, DmxRow>> Rows;
    std::optional<CsvImportError> Error;
};

// UTF-8 with a byte-order mark (so spreadsheet programs detect the encoding), the header line
// "Channel,Default Value,Mnemonic", then one record per row: channel number, Default_Value, Mnemonic;
// CRLF line ends (RFC 4180). Fields are quoted by libcsv as needed/always.
std::string Dmx_Rows_To_Csv(const std::vector<DmxRow>& rows);

// Reads what Dmx_Rows_To_Csv writes, and what a spreadsheet saves as CSV: comma separated, RFC 4180
// quoting (fields may hold commas, doubled quotes and line breaks), LF or CRLF line ends, an optional
// UTF-8 byte-order mark, an optional first line that is the header (the three column names above,
// compared ignoring ASCII case and surrounding blanks), blank lines ignored. The first bad record stops
// the import with its start line and problem; nothing is returned then.
CsvImport Dmx_Rows_From_Csv(std::string_view text, int channel_count);

} // namespace ordinor
