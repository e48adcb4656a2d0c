#include "DmxCsv.h"

#include "DmxDefaults.h"

#include "core/common/TextConv.h"

#include <algorithm>
#include <array>
#include <csv.h>
#include <exception>
#include <new>
#include <stdexcept>

namespace ordinor {

namespace {

constexpr std::string_view Byte_Order_Mark = "\xEF\xBB\xBF";
constexpr std::array<std::string_view, 3> Column_Names = {"Channel", "Default Value", "Mnemonic"};

// libcsv strips blanks around unquoted fields, so a text with blanks at either end is quoted to come
// back unchanged.
bool Is_Csv_Blank(char c) {
    return c == ' ' || c == '\t';
}

bool Needs_Quotes(std::string_view text) {
    if (text.find_first_of(",\"\r\n") != std::string_view::npos)
        return true;
    return !text.empty() && (Is_Csv_Blank(text.front()) || Is_Csv_Blank(text.back()));
}

void Append_Field(std::string& out, std::string_view text) {
    if (!Needs_Quotes(text)) {
        out += text;
        return;
    }
    const std::size_t size = csv_write(nullptr, 0, text.data(), text.size());
    const std::size_t at = out.size();
    out.resize(at + size);
    csv_write(out.data() + at, size, text.data(), text.size());
}

// Owns the parser so that every way out, exceptions included, frees its buffer.
class CsvParser {
public:
    explicit CsvParser(unsigned char options) {
        if (csv_init(&Parser, options) != 0)
            throw std::bad_alloc();
    }
    ~CsvParser() { csv_free(&Parser); }
    CsvParser(const CsvParser&) = delete;
    CsvParser& operator=(const CsvParser&) = delete;

    csv_parser* Get() { return &Parser; }

private:
    csv_parser Parser{};
};

bool Is_Header(const std::vector<std::string>& fields) {
    if (fields.size() != Column_Names.size())
        return false;
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (!Equal_Ignoring_Ascii_Case(Trim_Text(fields[i]), Column_Names[i]))
            return false;
    return true;
}

// Collects the fields libcsv reports and checks each record as it ends.
class RecordReader {
public:
    explicit RecordReader(int channel_count)
        : Channel_Count(channel_count), Seen(static_cast<std::size_t>(std::max(channel_count, 0)) + 1) {}

    int Record_Line = 0; // where the record being read started
    bool Any_Event = false;
    bool Last_Was_Record_End = false;
    // libcsv is C: nothing may unwind through it, so a failure waits here until it has returned.
    std::exception_ptr Failure;
    CsvImport Result;

    void Refuse(CsvProblem problem) {
        if (!Result.Error)
            Result.Error = CsvImportError{Record_Line, problem};
    }

    void Add_Field(const void* data, std::size_t size) {
        Any_Event = true;
        Last_Was_Record_End = false;
        if (Result.Error || Failure)
            return;
        try {
            Fields.emplace_back(data ? static_cast<const char*>(data) : "", data ? size : 0);
        } catch (...) {
            Failure = std::current_exception();
        }
    }

    void End_Record() {
        Any_Event = true;
        Last_Was_Record_End = true;
        if (Result.Error || Failure)
            return;
        try {
            Check_Record();
        } catch (...) {
            Failure = std::current_exception();
        }
        Fields.clear();
    }

private:
    int Channel_Count;
    std::vector<bool> Seen;
    std::vector<std::string> Fields;
    bool Header_Possible = true;

    void Check_Record() {
        if (!std::ranges::all_of(Fields, [](const std::string& field) { return Is_Valid_Utf8(field); }))
            return Refuse(CsvProblem::Not_Utf8);
        // Spreadsheets save empty rows inside the data as ",,".
        if (std::ranges::all_of(Fields, [](const std::string& field) { return field.empty(); }))
            return;
        const bool may_be_header = Header_Possible;
        Header_Possible = false;
        if (may_be_header && Is_Header(Fields))
            return;
        if (Fields.size() != Column_Names.size())
            return Refuse(CsvProblem::Field_Count);
        const int channel = Text_To_Int(Fields[0], 0);
        if (channel < 1 || channel > Channel_Count)
            return Refuse(CsvProblem::Channel);
        const int value = Dmx_Default_Value(Fields[1], -1);
        if (value < 0 || value > 255)
            return Refuse(CsvProblem::Default_Value);
        if (Seen[static_cast<std::size_t>(channel)])
            return Refuse(CsvProblem::Duplicate_Channel);
        Seen[static_cast<std::size_t>(channel)] = true;
        Result.Rows.emplace_back(channel, DmxRow{std::move(Fields[1]), std::move(Fields[2])});
    }
};

void On_Field(void* data, std::size_t size, void* reader) {
    static_cast<RecordReader*>(reader)->Add_Field(data, size);
}

void On_Record_End(int, void* reader) {
    static_cast<RecordReader*>(reader)->End_Record();
}

// Lines end at LF, CRLF or a lone CR, the same characters libcsv ends a record at.
std::size_t Next_Line_Start(std::string_view text, std::size_t from) {
    const std::size_t end = text.find_first_of("\r\n", from);
    if (end == std::string_view::npos)
        return text.size();
    if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
        return end + 2;
    return end + 1;
}

bool Has_Content(std::string_view line) {
    return line.find_first_not_of(" \t\r\n") != std::string_view::npos;
}

void Throw_Resource_Error(int error) {
    if (error == CSV_ENOMEM)
        throw std::bad_alloc();
    throw std::length_error(csv_strerror(error));
}

} // namespace

std::string Dmx_Rows_To_Csv(const std::vector<DmxRow>& rows) {
    std::string out(Byte_Order_Mark);
    for (std::size_t i = 0; i < Column_Names.size(); ++i) {
        if (i > 0)
            out += ',';
        out += Column_Names[i];
    }
    out += "\r\n";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        out += std::to_string(i + 1);
        out += ',';
        Append_Field(out, rows[i].Default_Value);
        out += ',';
        Append_Field(out, rows[i].Mnemonic);
        out += "\r\n";
    }
    return out;
}

CsvImport Dmx_Rows_From_Csv(std::string_view text, int channel_count) {
    if (text.starts_with(Byte_Order_Mark))
        text.remove_prefix(Byte_Order_Mark.size());
    // Strict: a stray quote is refused instead of guessed at, also when the file ends inside a quote.
    CsvParser parser(CSV_STRICT | CSV_STRICT_FINI);
    RecordReader reader(channel_count);
    // Fed one physical line at a time, so that a record's start line is known even after a quoted
    // field that spans several lines.
    bool record_open = false;
    int line_number = 0;
    for (std::size_t at = 0; at < text.size() && !reader.Result.Error;) {
        const std::size_t next = Next_Line_Start(text, at);
        const std::string_view line = text.substr(at, next - at);
        at = next;
        ++line_number;
        if (!record_open)
            reader.Record_Line = line_number;
        reader.Any_Event = false;
        reader.Last_Was_Record_End = false;
        const std::size_t parsed =
            csv_parse(parser.Get(), line.data(), line.size(), On_Field, On_Record_End, &reader);
        if (reader.Failure)
            std::rethrow_exception(reader.Failure);
        if (parsed != line.size()) {
            const int error = csv_error(parser.Get());
            if (error != CSV_EPARSE)
                Throw_Resource_Error(error);
            reader.Refuse(CsvProblem::Open_Quote);
            break;
        }
        // A line that ends without ending a record leaves the record open: it ended inside quotes.
        record_open = !reader.Last_Was_Record_End && (record_open || reader.Any_Event || Has_Content(line));
    }
    if (!reader.Result.Error && csv_fini(parser.Get(), On_Field, On_Record_End, &reader) != 0)
        reader.Refuse(CsvProblem::Open_Quote);
    if (reader.Failure)
        std::rethrow_exception(reader.Failure);
    if (reader.Result.Error)
        reader.Result.Rows.clear();
    return std::move(reader.Result);
}

} // namespace ordinor
