// CSV import of the DMX table: any text gives rows or one error; rows written back out and imported
// again are the same when they are texts the writer can carry (UTF-8, values 0..255).
#include "FuzzSupport.h"
#include "core/common/TextConv.h"
#include "core/editors/DmxCsv.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ordinor;
    if (size < 2)
        return 0;
    // Small counts keep the table and its export cheap; the first byte also reaches 0.
    const int count = data[0] | ((data[1] & 0x03) << 8);
    const std::string_view text = fuzz::As_Text(data + 2, size - 2);
    const CsvImport imported = Dmx_Rows_From_Csv(text, count);
    if (imported.Error) {
        fuzz::Check(imported.Rows.empty(), "rows returned with an error");
        fuzz::Check(imported.Error->Line >= 1, "error line before the first line");
        return 0;
    }
    std::vector<DmxRow> table(static_cast<std::size_t>(count));
    for (const auto& [channel, row] : imported.Rows) {
        fuzz::Check(channel >= 1 && channel <= count, "channel outside the table");
        table[static_cast<std::size_t>(channel - 1)] = row;
    }
    const bool carried = std::all_of(table.begin(), table.end(), [](const DmxRow& row) {
        const int value = Text_To_Int(row.Default_Value, -1);
        return Is_Valid_Utf8(row.Default_Value) && Is_Valid_Utf8(row.Mnemonic) && value >= 0 && value <= 255;
    });
    if (!carried)
        return 0;
    const CsvImport again = Dmx_Rows_From_Csv(Dmx_Rows_To_Csv(table), count);
    fuzz::Check(!again.Error, "exported CSV is refused on import");
    fuzz::Check(again.Rows.size() == table.size(), "exported CSV lost rows");
    for (const auto& [channel, row] : again.Rows)
        fuzz::Check(table[static_cast<std::size_t>(channel - 1)] == row, "row changed by export and import");
    return 0;
}
