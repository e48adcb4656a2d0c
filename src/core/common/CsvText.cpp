#include "CsvText.h"

#include "TextConv.h"

#include <csv.h>
#include <exception>
#include <new>
#include <stdexcept>

namespace ordinor {

namespace {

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

// Collects the fields libcsv reports and hands each record on as it ends.
class RecordCollector {
public:
    explicit RecordCollector(const std::function<bool(CsvRecord&)>& take) : take_(take) {}

    int Record_Line = 0;
    bool Any_Event = false;
    bool Last_Was_Record_End = false;
    bool Stopped = false;
    // libcsv is C: nothing may unwind through it, so a failure waits here until it has returned.
    std::exception_ptr Failure;

    void Add_Field(const void* data, std::size_t size) {
        Any_Event = true;
        Last_Was_Record_End = false;
        if (Stopped || Failure)
            return;
        try {
            record_.Fields.emplace_back(data ? static_cast<const char*>(data) : "", data ? size : 0);
        } catch (...) {
            Failure = std::current_exception();
        }
    }

    void End_Record() {
        Any_Event = true;
        Last_Was_Record_End = true;
        if (Stopped || Failure)
            return;
        try {
            record_.Line = Record_Line;
            Stopped = !take_(record_);
        } catch (...) {
            Failure = std::current_exception();
        }
        record_.Fields.clear();
    }

private:
    const std::function<bool(CsvRecord&)>& take_;
    CsvRecord record_;
};

void On_Field(void* data, std::size_t size, void* collector) {
    static_cast<RecordCollector*>(collector)->Add_Field(data, size);
}

void On_Record_End(int, void* collector) {
    static_cast<RecordCollector*>(collector)->End_Record();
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

bool Is_Csv_Header(const std::vector<std::string>& fields, std::span<const std::string_view> names) {
    if (fields.size() != names.size())
        return false;
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (!Equal_Ignoring_Ascii_Case(Trim_Text(fields[i]), names[i]))
            return false;
    return true;
}

void Append_Csv_Field(std::string& out, std::string_view text) {
    if (!Needs_Quotes(text)) {
        out += text;
        return;
    }
    const std::size_t size = csv_write(nullptr, 0, text.data(), text.size());
    const std::size_t at = out.size();
    out.resize(at + size);
    csv_write(out.data() + at, size, text.data(), text.size());
}

std::optional<int> Read_Csv_Records(std::string_view text, const std::function<bool(CsvRecord&)>& take) {
    if (text.starts_with(Csv_Byte_Order_Mark))
        text.remove_prefix(Csv_Byte_Order_Mark.size());
    // Strict: a stray quote is refused instead of guessed at, also when the file ends inside a quote.
    CsvParser parser(CSV_STRICT | CSV_STRICT_FINI);
    RecordCollector collector(take);
    // Fed one physical line at a time, so that a record's start line is known even after a quoted
    // field that spans several lines.
    bool record_open = false;
    int line_number = 0;
    for (std::size_t at = 0; at < text.size() && !collector.Stopped;) {
        const std::size_t next = Next_Line_Start(text, at);
        const std::string_view line = text.substr(at, next - at);
        at = next;
        ++line_number;
        if (!record_open)
            collector.Record_Line = line_number;
        collector.Any_Event = false;
        collector.Last_Was_Record_End = false;
        const std::size_t parsed =
            csv_parse(parser.Get(), line.data(), line.size(), On_Field, On_Record_End, &collector);
        if (collector.Failure)
            std::rethrow_exception(collector.Failure);
        if (parsed != line.size()) {
            const int error = csv_error(parser.Get());
            if (error != CSV_EPARSE)
                Throw_Resource_Error(error);
            return collector.Record_Line;
        }
        // A line that ends without ending a record leaves the record open: it ended inside quotes.
        record_open =
            !collector.Last_Was_Record_End && (record_open || collector.Any_Event || Has_Content(line));
    }
    if (collector.Stopped)
        return std::nullopt;
    if (csv_fini(parser.Get(), On_Field, On_Record_End, &collector) != 0)
        return collector.Record_Line;
    if (collector.Failure)
        std::rethrow_exception(collector.Failure);
    return std::nullopt;
}

} // namespace ordinor
