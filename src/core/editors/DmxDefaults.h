#pragma once
// The DMX default values of a project: one row per channel, kept in DMX_Default_Values.xml; the number
// of channels comes from the project's ParGen.xml.
#include "DmxRow.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ordinor {

inline constexpr int Default_Channel_Count = 512;
// The image stores the channel count in 16 bits; a hand-edited count beyond it must not make the editor
// allocate without bound.
inline constexpr int Max_Channel_Count = 65535;

// DMX_Num_Channels of ParGen.xml, limited to 0..65535; 512 when the file, the element or a number is
// missing. A file that cannot be read or parsed raises FileError.
int Read_Channel_Count(const std::filesystem::path& pargen_file);

// `count` rows of "0" with empty mnemonics.
std::vector<DmxRow> Blank_Dmx_Rows(int count);

// The rows of `count` channels: the first child nodes of the file's first top-level node, one per
// channel in document order; rows beyond the file stay blank, children beyond `count` are ignored.
// A missing file gives blank rows; one that cannot be read or parsed raises FileError.
std::vector<DmxRow> Read_Dmx_Defaults(const std::filesystem::path& file, int count);

// A Default Value read as a number: blanks in front of it are allowed, since the value is saved as
// typed, then the program's one integer conversion; `fallback` when it does not convert. The check, the
// CSV import and the image all read a value through this, so what passes the check is what the image
// holds.
int Dmx_Default_Value(std::string_view text, int fallback);

// The 1-based number of the first row whose Default_Value is not an integer from 0 to 255.
std::optional<int> Controllo_dati(const std::vector<DmxRow>& rows);

// Root DMX_Default_Values with one Row per channel, then the version comment.
std::string Dmx_Defaults_Xml_Text(const std::vector<DmxRow>& rows);

// Replaces the file whole; with `keep_old_as_bad` a file found there is first kept as "<file>.bad".
void Save_Dmx_Defaults(const std::filesystem::path& file, const std::vector<DmxRow>& rows,
                       bool keep_old_as_bad);

} // namespace ordinor
