#pragma once
// Bulk edits of the DMX default values table, as a spreadsheet does them: fill a selection with one
// value, paste a tab-separated block copied from a spreadsheet, copy a range out the same way.
#include "DmxRow.h"

#include <string>
#include <string_view>
#include <vector>

namespace ordinor {

// Columns of the table; the channel number is not data and cannot be edited.
enum DmxColumn : int {
    Channel_Column = 0,
    Default_Value_Column = 1,
    Mnemonic_Column = 2,
    Dmx_Column_Count = 3
};

struct DmxCell {
    int Row; // 0-based: channel Row + 1
    int Column;
    bool operator==(const DmxCell&) const = default;
};

struct DmxCellChange {
    DmxCell Cell;
    std::string Text;
    bool operator==(const DmxCellChange&) const = default;
};

bool Is_Editable(int column);

// The text of one cell; the channel column shows the channel number.
std::string Cell_Text(const std::vector<DmxRow>& rows, DmxCell cell);
void Set_Cell_Text(std::vector<DmxRow>& rows, DmxCell cell, std::string text);

// Lines split at line ends (LF or CRLF; a final line end ends the block), cells at tabs.
std::vector<std::vector<std::string>> Parse_Tab_Block(std::string_view text);

// The cells of the rectangle as tab-separated lines, each ended by a line end.
std::string Tab_Block_Text(const std::vector<DmxRow>& rows, DmxCell first, DmxCell last);

// The block laid over the table with its first cell at `at`; what falls outside the table or on the
// channel column is left out.
std::vector<DmxCellChange> Paste_Changes(std::size_t row_count, DmxCell at,
                                         const std::vector<std::vector<std::string>>& block);

// `text` into every editable cell of `cells`.
std::vector<DmxCellChange> Fill_Changes(const std::vector<DmxCell>& cells, const std::string& text);

} // namespace ordinor
