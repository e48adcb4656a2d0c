#pragma once
// Language files: plain text files in the LANGUAGE folder that override single StringTable entries by
// index ("STR15 = New Configuration"). Nothing here ever reports an error: a line or file that cannot be
// used is skipped, so a broken translation never stops the program.
#include "StringTable.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ordinor {

// The language used when the chosen one has no file; its file is optional.
constexpr std::string_view Fallback_Language = "English";
constexpr std::string_view Language_File_Extension = ".lng";

// Turns the bytes of a language file into UTF-8. A UTF-8 or UTF-16 (LE/BE) byte-order mark selects that
// encoding and is dropped. Without a mark, text that is valid UTF-8 and holds non-ASCII bytes is UTF-8
// (as Linux editors save it); anything else is Windows-1252, where the pilcrow is byte 0xB6. Bytes that
// do not decode become U+FFFD.
std::string Decode_Language_Text(std::string_view bytes);

// CR LF, LF and CR each end a line; a line end at the very end does not start another, empty line.
std::vector<std::string> Split_Lines(std::string_view text);

// Calls `line` with each line of `text` (without its line end), by the rules of Split_Lines, without
// copying the text.
void For_Each_Line(std::string_view text, const std::function<void(std::string_view)>& line);

// `language_folder/<language>.lng`.
std::filesystem::path Language_File(const std::filesystem::path& language_folder,
                                    const std::string& language);

// Whether the program uses the file of `language`: a plain name, and a regular file (not a symbolic link)
// it may read whose owner may write it. The options dialog lists exactly the languages the loader loads.
bool Is_Usable_Language_File(const std::filesystem::path& language_folder, const std::string& language);

// Applies one language file to the table: entry lines replace their entry, the first version line sets
// Language_Version. A file that cannot be read leaves the table as it is.
void Read_Language_File(StringTable& table, const std::filesystem::path& file);

// Rebuilds the defaults and applies `language_folder/<language>.lng`. When that file is missing or not
// usable (Is_Usable_Language_File) `language` becomes the fallback language and its file is applied if
// usable.
void Load_Language(StringTable& table, std::string& language, const std::filesystem::path& language_folder);

} // namespace ordinor
