/*
 * Makes outside text safe to print on a terminal: ASCII passes unless it is C0 or DEL, valid UTF-8
 * sequences pass unless they encode a C1 control, and every other byte goes out as \xHH.
 * Terminal_Path does the same after turning separators into the system's own.
 */
#include "TerminalText.h"

#include "core/common/PathText.h"
#include "core/common/TextConv.h"

#include <cstdint>

namespace ordinor {

namespace {

void Append_Escaped(std::string& out, std::uint8_t byte) {
    // Upper nibble, then lower: ESC, 0x1B, becomes \x1B.
    constexpr char digits[] = "0123456789ABCDEF";
    out += "\\x";
    out += digits[byte >> 4];
    out += digits[byte & 0x0F];
}

} // namespace

std::string Terminal_Text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<std::uint8_t>(text[at]);
        if (byte < 0x80) {
            if (byte < 0x20 || byte == 0x7F)
                Append_Escaped(out, byte);
            else
                out += static_cast<char>(byte);
            ++at;
            continue;
        }
        const std::size_t length = Utf8_Sequence_Length(text, at);
        // A length of 0 marks an invalid sequence; only its first byte is escaped, and the scan
        // goes on from the next byte.
        if (length == 0) {
            Append_Escaped(out, byte);
            ++at;
        } else if (length == 2 && byte == 0xC2 && static_cast<std::uint8_t>(text[at + 1]) < 0xA0) {
            // U+0080..U+009F: the C1 controls, of which U+009B starts a command like ESC [ does.
            Append_Escaped(out, byte);
            Append_Escaped(out, static_cast<std::uint8_t>(text[at + 1]));
            at += 2;
        } else {
            out.append(text.substr(at, length));
            at += length;
        }
    }
    return out;
}

std::string Terminal_Path(const std::filesystem::path& path) {
    // A copy, since make_preferred changes the path it is called on.
    std::filesystem::path shown = path;
    return Terminal_Text(Path_To_Utf8(shown.make_preferred()));
}

} // namespace ordinor
