/*
 * Turns spreadsheet-style operations on the DMX table into cell edits. Copy reads a rectangle
 * through Cell_Text into tab-separated text. Paste parses such text with Parse_Tab_Block and maps
 * the block onto cells with Paste_Changes. Fill pairs one text with each editable selected cell.
 * Paste and fill only return lists of changes and leave the rows untouched.
 */
#include "DmxTableEdits.h"

namespace ordinor {

bool Is_Editable(int column) {
    return column == Default_Value_Column || column == Mnemonic_Column;
}

std::string Cell_Text(const std::vector<DmxRow>& rows, DmxCell cell) {
    // at() throws std::out_of_range for a row outside the table, here and in Set_Cell_Text, and so
    // also for Tab_Block_Text.
    const DmxRow& row = rows.at(static_cast<std::size_t>(cell.Row));
    switch (cell.Column) {
    case Default_Value_Column:
        return row.Default_Value;
    case Mnemonic_Column:
        return row.Mnemonic;
    default:
        // Any column other than the two data columns shows the channel number, e.g. row 0 shows
        // "1".
        return std::to_string(cell.Row + 1);
    }
}

void Set_Cell_Text(std::vector<DmxRow>& rows, DmxCell cell, std::string text) {
    DmxRow& row = rows.at(static_cast<std::size_t>(cell.Row));
    if (cell.Column == Default_Value_Column)
        row.Default_Value = std::move(text);
    else if (cell.Column == Mnemonic_Column)
        row.Mnemonic = std::move(text);
}

std::vector<std::vector<std::string>> Parse_Tab_Block(std::string_view text) {
    std::vector<std::vector<std::string>> block;
    // The loop stops once the text is used up, so "1\t2\n" gives a single line, while an empty
    // line in the middle gives a line of one empty cell.
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        std::vector<std::string>& cells = block.emplace_back();
        for (std::size_t start = 0;;) {
            const std::size_t tab = line.find('\t', start);
            // When no tab is left, tab - start exceeds the remaining length and substr takes the
            // rest of the line; "a\t\tb" gives "a", "", "b".
            cells.emplace_back(line.substr(start, tab - start));
            if (tab == std::string_view::npos)
                break;
            start = tab + 1;
        }
    }
    return block;
}

std::string Tab_Block_Text(const std::vector<DmxRow>& rows, DmxCell first, DmxCell last) {
    std::string text;
    for (int row = first.Row; row <= last.Row; ++row) {
        for (int column = first.Column; column <= last.Column; ++column) {
            if (column != first.Column)
                text += '\t';
            text += Cell_Text(rows, {row, column});
        }
        text += '\n';
    }
    return text;
}

std::vector<DmxCellChange> Paste_Changes(std::size_t row_count, DmxCell at,
                                         const std::vector<std::vector<std::string>>& block) {
    std::vector<DmxCellChange> changes;
    for (std::size_t line = 0; line < block.size(); ++line) {
        const int row = at.Row + static_cast<int>(line);
        // The first line landing outside the table stops the paste, since every later line would
        // land further down.
        if (row < 0 || static_cast<std::size_t>(row) >= row_count)
            break;
        for (std::size_t cell = 0; cell < block[line].size(); ++cell) {
            const int column = at.Column + static_cast<int>(cell);
            // Pasting the line "5","50","Dim" at column 0 skips "5" on the channel column and
            // changes columns 1 and 2.
            if (Is_Editable(column))
                changes.push_back({{row, column}, block[line][cell]});
        }
    }
    return changes;
}

std::vector<DmxCellChange> Fill_Changes(const std::vector<DmxCell>& cells, const std::string& text) {
    std::vector<DmxCellChange> changes;
    for (const DmxCell& cell : cells) {
        if (Is_Editable(cell.Column))
            changes.push_back({cell, text});
    }
    return changes;
}

} // namespace ordinor
