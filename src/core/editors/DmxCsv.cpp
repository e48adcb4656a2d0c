/*
 * Writes the DMX default rows as CSV and reads such CSV back into channel-numbered rows. Reading
 * hands each record from Read_Csv_Records to a RecordChecker. The checker validates the record,
 * records the first refusal and returns false to stop the reader. Dmx_Rows_From_Csv then adds any
 * quoting error and clears the rows whenever an error is set.
 */
#include "DmxCsv.h"

#include "DmxDefaults.h"
#include "core/common/CsvText.h"
#include "core/common/TextConv.h"

#include <algorithm>
#include <array>

namespace ordinor {

namespace {

constexpr std::array<std::string_view, 3> Column_Names = {"Channel", "Default Value", "Mnemonic"};

// Checks each record as it ends; the first refusal stops the reading.
class RecordChecker {
public:
    explicit RecordChecker(int channel_count)
        : Channel_Count(channel_count), Seen(static_cast<std::size_t>(std::max(channel_count, 0)) + 1) {}

    CsvImport Result;

    bool Take(CsvRecord& record) {
        Check_Record(record);
        return !Result.Error;
    }

private:
    int Channel_Count;
    std::vector<bool> Seen;
    // Only the first non-blank record may be the header; blank records before it leave that chance
    // open.
    bool Header_Possible = true;

    void Refuse(const CsvRecord& record, CsvProblem problem) { Result.Error = CsvImportError{record.Line, problem}; }

    void Check_Record(CsvRecord& record) {
        std::vector<std::string>& fields = record.Fields;
        if (!std::ranges::all_of(fields, [](const std::string& field) { return Is_Valid_Utf8(field); }))
            return Refuse(record, CsvProblem::Not_Utf8);
        // Spreadsheets save empty rows inside the data as ",,".
        if (std::ranges::all_of(fields, [](const std::string& field) { return field.empty(); }))
            return;
        const bool may_be_header = Header_Possible;
        Header_Possible = false;
        if (may_be_header && Is_Csv_Header(fields, Column_Names))
            return;
        if (fields.size() != Column_Names.size())
            return Refuse(record, CsvProblem::Field_Count);
        // A field that is not a number gives 0, so it is refused as a bad channel.
        const int channel = Text_To_Int(fields[0], 0);
        if (channel < 1 || channel > Channel_Count)
            return Refuse(record, CsvProblem::Channel);
        // The cell check of OK, so an import never brings in a value that OK would then refuse.
        if (!Is_Valid_Default_Value(fields[1]))
            return Refuse(record, CsvProblem::Default_Value);
        // A second line for channel 5 is refused here, even when its values are identical.
        if (Seen[static_cast<std::size_t>(channel)])
            return Refuse(record, CsvProblem::Duplicate_Channel);
        Seen[static_cast<std::size_t>(channel)] = true;
        Result.Rows.emplace_back(channel, DmxRow{std::move(fields[1]), std::move(fields[2])});
    }
};

} // namespace

std::string Dmx_Rows_To_Csv(const std::vector<DmxRow>& rows) {
    std::string out(Csv_Byte_Order_Mark);
    for (std::size_t i = 0; i < Column_Names.size(); ++i) {
        if (i > 0)
            out += ',';
        out += Column_Names[i];
    }
    out += "\r\n";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The channel number is the row's position plus one, so the first row written is channel
        // 1.
        out += std::to_string(i + 1);
        out += ',';
        Append_Csv_Field(out, rows[i].Default_Value);
        out += ',';
        Append_Csv_Field(out, rows[i].Mnemonic);
        out += "\r\n";
    }
    return out;
}

CsvImport Dmx_Rows_From_Csv(std::string_view text, int channel_count) {
    RecordChecker checker(channel_count);
    const auto quote_error =
        Read_Csv_Records(text, [&checker](CsvRecord& record) { return checker.Take(record); });
    // When the checker has already refused a record, its error is kept and the quoting error is
    // dropped.
    if (quote_error && !checker.Result.Error)
        checker.Result.Error = CsvImportError{*quote_error, CsvProblem::Open_Quote};
    if (checker.Result.Error)
        checker.Result.Rows.clear();
    return std::move(checker.Result);
}

} // namespace ordinor
