#pragma once
// CSV as spreadsheets save it (RFC 4180: comma separated, fields may hold commas, doubled quotes and
// line breaks inside quotes; LF, CRLF or a lone CR ends a line; an optional UTF-8 byte-order mark), and
// the one field writer. Every CSV of the program reads and writes through here.
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ordinor {

// Written first, so spreadsheet programs detect the encoding.
inline constexpr std::string_view Csv_Byte_Order_Mark = "\xEF\xBB\xBF";

// Whether a record is the header line `names`: the same columns in the same order, ASCII case and
// blanks around a name ignored.
bool Is_Csv_Header(const std::vector<std::string>& fields, std::span<const std::string_view> names);

// Appends `text` as one field, quoted where the reader would otherwise change it.
void Append_Csv_Field(std::string& out, std::string_view text);

struct CsvRecord {
    int Line = 0; // physical line (1-based) where the record starts
    std::vector<std::string> Fields;
};

// Hands each record to `take` in file order, a leading byte-order mark skipped; `take` returns false to
// stop. Strict: a stray quote, or a file that ends inside quotes, stops the reading, and the line where
// that record started is returned. An exception from `take` passes through once the parser is freed.
std::optional<int> Read_Csv_Records(std::string_view text, const std::function<bool(CsvRecord&)>& take);

} // namespace ordinor
