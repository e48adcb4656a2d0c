#include "LanguageFile.h"

#include "core/common/FileError.h"
#include "core/common/PathText.h"
#include "core/common/PlainName.h"
#include "core/common/TextConv.h"
#include "core/common/WholeFile.h"

#include <algorithm>
#include <array>
#include <new>
#include <optional>
#include <system_error>

namespace ordinor {

namespace {

constexpr std::string_view Utf8_Bom = "\xEF\xBB\xBF";
constexpr std::string_view Utf16_Le_Bom = "\xFF\xFE";
constexpr std::string_view Utf16_Be_Bom = "\xFE\xFF";
constexpr std::string_view Pilcrow = "\xC2\xB6"; // U+00B6 in UTF-8
constexpr std::string_view Comment_Marker = "/#/";
constexpr std::string_view Version_Marker = "//VERSION";
constexpr char32_t Replacement_Character = 0xFFFD;

void Append_Utf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

bool Is_Continuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Copies valid UTF-8 and replaces every broken sequence (stray continuation byte, truncated, overlong,
// surrogate or beyond U+10FFFF) with U+FFFD. The line rules below step back over whole characters, which
// is only safe on valid UTF-8.
std::string Repair_Utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    size_t at = 0;
    while (at < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[at]);
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++at;
            continue;
        }
        size_t length = 0;
        char32_t code = 0;
        char32_t minimum = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2, code = lead & 0x1F, minimum = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3, code = lead & 0x0F, minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4, code = lead & 0x07, minimum = 0x10000;
        }
        size_t taken = 1;
        while (length != 0 && taken < length && at + taken < bytes.size() &&
               Is_Continuation(static_cast<unsigned char>(bytes[at + taken]))) {
            code = (code << 6) | (static_cast<unsigned char>(bytes[at + taken]) & 0x3F);
            ++taken;
        }
        const bool valid = length != 0 && taken == length && code >= minimum && code <= 0x10FFFF &&
                           !(code >= 0xD800 && code <= 0xDFFF);
        if (valid) {
            out.append(bytes.substr(at, length));
        } else {
            Append_Utf8(out, Replacement_Character);
        }
        at += taken;
    }
    return out;
}

std::string Utf16_To_Utf8(std::string_view bytes, bool little_endian) {
    const auto unit_at = [&](size_t at) -> char32_t {
        const auto first = static_cast<unsigned char>(bytes[at]);
        const auto second = static_cast<unsigned char>(bytes[at + 1]);
        return little_endian ? (second << 8 | first) : (first << 8 | second);
    };
    std::string out;
    out.reserve(bytes.size());
    size_t at = 0;
    while (at + 1 < bytes.size()) {
        const char32_t unit = unit_at(at);
        at += 2;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            const char32_t low = at + 1 < bytes.size() ? unit_at(at) : 0;
            if (low >= 0xDC00 && low <= 0xDFFF) {
                Append_Utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                at += 2;
            } else {
                // The next unit is left to be read as a character of its own.
                Append_Utf8(out, Replacement_Character);
            }
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            Append_Utf8(out, Replacement_Character);
        } else {
            Append_Utf8(out, unit);
        }
    }
    if (at < bytes.size())
        Append_Utf8(out, Replacement_Character); // odd byte at the end: half a code unit
    return out;
}

// Windows-1252 differs from Latin-1 only in 0x80-0x9F. The five bytes it leaves undefined keep their
// own code point, as Windows itself does, so no byte of a file is lost.
constexpr std::array<char16_t, 32> Windows1252_High_Controls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::string Windows1252_To_Utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 && byte <= 0x9F)
            Append_Utf8(out, Windows1252_High_Controls[byte - 0x80]);
        else
            Append_Utf8(out, byte);
    }
    return out;
}

bool Starts_With_Ignoring_Ascii_Case(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && Equal_Ignoring_Ascii_Case(text.substr(0, prefix.size()), prefix);
}

struct EntryLine {
    int Index;
    std::string Text;
};

// The entry a trimmed line sets, if any. The line is valid UTF-8.
std::optional<EntryLine> Parse_Entry_Line(std::string_view line, int string_limit) {
    if (!line.starts_with("STR"))
        return std::nullopt;
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;

    // The index runs from the fourth character to the one in front of "=", which is dropped whatever it
    // is: the format puts a blank there. It is dropped as a whole character, not as a byte.
    size_t index_end = equals;
    if (index_end > 0) {
        --index_end;
        while (index_end > 0 && Is_Continuation(static_cast<unsigned char>(line[index_end])))
            --index_end;
    }
    const std::string_view index_text = index_end > 3 ? line.substr(3, index_end - 3) : std::string_view{};
    const int index = Text_To_Int(Trim_Text(index_text), -1);
    if (index < 0 || index >= string_limit)
        return std::nullopt;

    std::string text = Trim_Text(line.substr(equals + 1));
    if (text.empty())
        return std::nullopt;
    if (const size_t comment = text.find(Comment_Marker); comment != std::string::npos)
        text = Trim_Text(std::string_view(text).substr(0, comment));
    // Pilcrows fence the text so that blanks next to them survive the trimming above.
    if (text.starts_with(Pilcrow))
        text.erase(0, Pilcrow.size());
    if (const size_t closing = text.find(Pilcrow); closing != std::string::npos)
        text.erase(closing);
    return EntryLine{index, std::move(text)};
}

bool Has_Non_Ascii(std::string_view bytes) {
    return std::ranges::any_of(bytes, [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

std::string_view Trim_View(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32)
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32)
        text.remove_suffix(1);
    return text;
}

} // namespace

std::string Decode_Language_Text(std::string_view bytes) {
    if (bytes.starts_with(Utf8_Bom))
        return Repair_Utf8(bytes.substr(Utf8_Bom.size()));
    if (bytes.starts_with(Utf16_Le_Bom))
        return Utf16_To_Utf8(bytes.substr(Utf16_Le_Bom.size()), true);
    if (bytes.starts_with(Utf16_Be_Bom))
        return Utf16_To_Utf8(bytes.substr(Utf16_Be_Bom.size()), false);
    // Windows-1252 text with accents is almost never valid UTF-8, so valid UTF-8 is taken as what it is.
    if (Has_Non_Ascii(bytes) && Is_Valid_Utf8(bytes))
        return std::string(bytes);
    return Windows1252_To_Utf8(bytes);
}

void For_Each_Line(std::string_view text, const std::function<void(std::string_view)>& line) {
    size_t start = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '\r' && text[at] != '\n')
            continue;
        line(text.substr(start, at - start));
        if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n')
            ++at;
        start = at + 1;
    }
    if (start < text.size())
        line(text.substr(start));
}

std::vector<std::string> Split_Lines(std::string_view text) {
    std::vector<std::string> lines;
    For_Each_Line(text, [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

std::filesystem::path Language_File(const std::filesystem::path& language_folder,
                                    const std::string& language) {
    return language_folder / Path_From_Utf8(language + std::string(Language_File_Extension));
}

bool Is_Usable_Language_File(const std::filesystem::path& language_folder, const std::string& language) {
    // The name may come from a hand-edited settings file: it must name a file inside the folder.
    return Is_Plain_Name(language) && Is_Usable_Regular_File(Language_File(language_folder, language));
}

void Read_Language_File(StringTable& table, const std::filesystem::path& file) {
    std::string text;
    try {
        // The raw bytes go as soon as they are decoded, and the lines are looked at in place: a huge
        // file costs a few times its size, not a copy per step.
        text = Decode_Language_Text(Read_Regular_File(file, Language_File_Limit));
    } catch (const FileError&) {
        return; // an unreadable file keeps the defaults just rebuilt
    } catch (const std::bad_alloc&) {
        return;
    }
    bool version_found = false;
    For_Each_Line(text, [&](std::string_view raw_line) {
        const std::string_view line = Trim_View(raw_line);
        std::optional<EntryLine> entry = Parse_Entry_Line(line, table.String_Limit());
        // The version is looked for in what the line leaves: the stored text of an entry line, else the
        // line itself. Only the first version line of a file counts.
        const std::string_view left = entry ? std::string_view(entry->Text) : std::string_view(line);
        if (!version_found && Starts_With_Ignoring_Ascii_Case(left, Version_Marker)) {
            table.Language_Version = Trim_Text(left.substr(Version_Marker.size()));
            version_found = true;
        }
        if (entry)
            table.Set(entry->Index, std::move(entry->Text));
    });
}

void Load_Language(StringTable& table, std::string& language, const std::filesystem::path& language_folder) {
    table.Fill_Default_Strings();
    table.Language_Version = No_Language_Version;
    if (Is_Usable_Language_File(language_folder, language)) {
        Read_Language_File(table, Language_File(language_folder, language));
        return;
    }
    language = Fallback_Language;
    if (Is_Usable_Language_File(language_folder, language))
        Read_Language_File(table, Language_File(language_folder, language));
}

} // namespace ordinor
