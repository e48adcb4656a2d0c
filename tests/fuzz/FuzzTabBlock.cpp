// A pasted tab-separated block: parsed and laid over a table at a place taken from the first bytes;
// every change must land on an editable cell inside the table.
#include "FuzzSupport.h"
#include "core/editors/DmxTableEdits.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ordinor;
    if (size < 4)
        return 0;
    const std::size_t row_count = data[0] | (data[1] << 8);
    // Rows and columns reach a little past the table so the edges are tried.
    const DmxCell at{static_cast<int>(data[2]) * 260 / 255 - 2, static_cast<int>(data[3] % 6) - 1};
    const auto block = Parse_Tab_Block(fuzz::As_Text(data + 4, size - 4));
    for (const auto& line : block)
        for (const std::string& cell : line)
            fuzz::Check(cell.find_first_of("\t\n") == std::string::npos, "cell holds a separator");
    const auto changes = Paste_Changes(row_count, at, block);
    for (const DmxCellChange& change : changes) {
        fuzz::Check(change.Cell.Row >= 0 && static_cast<std::size_t>(change.Cell.Row) < row_count,
                    "change outside the rows");
        fuzz::Check(Is_Editable(change.Cell.Column), "change on a column that is not editable");
    }
    // Only the rows the changes reach are built: a whole 65535-row table per input would make the
    // target too slow to explore the parser.
    std::size_t rows_reached = 0;
    for (const DmxCellChange& change : changes)
        rows_reached = std::max(rows_reached, static_cast<std::size_t>(change.Cell.Row) + 1);
    std::vector<DmxRow> rows(rows_reached);
    for (const DmxCellChange& change : changes)
        Set_Cell_Text(rows, change.Cell, change.Text);
    return 0;
}
