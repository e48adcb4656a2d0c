/*
 * Holds the program's shared rules for trimming, integer parsing, UTF-8 checking and ASCII case
 * folding. Is_Valid_Utf8 walks the text one sequence at a time through Utf8_Sequence_Length and
 * stops at the first place where no well-formed sequence starts.
 */
#include "TextConv.h"

#include <algorithm>

#include <charconv>

namespace ordinor {

namespace {
bool Is_Trimmed_Away(char c) {
    // Every byte from 0 to 32 counts, so tabs, line ends and NUL go along with blanks; bytes from
    // 128 up stay because of the unsigned cast.
    return static_cast<unsigned char>(c) <= 32;
}
} // namespace

std::string Trim_Text(std::string_view text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && Is_Trimmed_Away(text[first]))
        ++first;
    // The last > first test keeps the two ends from crossing, so an all-blank text gives an empty
    // string.
    while (last > first && Is_Trimmed_Away(text[last - 1]))
        --last;
    return std::string(text.substr(first, last - first));
}

int Text_To_Int(std::string_view text, int fallback) {
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    // from_chars takes a "-" itself, but a second sign after "+" must not slip through.
    if (!text.empty() && text.front() == '+' && !digits.empty() && digits.front() == '-')
        return fallback;
    if (digits.empty())
        return fallback;
    int value = 0;
    const char* end = digits.data() + digits.size();
    auto [ptr, error] = std::from_chars(digits.data(), end, value, 10);
    // The ptr != end test refuses trailing junk such as "12a"; a value too large for int sets
    // result_out_of_range and also gives the fallback.
    if (error != std::errc() || ptr != end)
        return fallback;
    return value;
}

std::size_t Utf8_Sequence_Length(std::string_view text, std::size_t at) {
    // Expects at < text.size(), since text[at] is read without a check.
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80)
        return 1;
    // The allowed range of the second byte excludes overlongs (E0, F0), surrogates (ED) and code points
    // above U+10FFFF (F4); the other continuation bytes are 80..BF.
    std::size_t length = 0;
    // low and high bound only the second byte: lead E0 needs A0..BF, so the overlong E0 80 80
    // gives 0.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        // Leads 80..C1 and F5..FF never start a sequence; C0 and C1 could only begin overlongs.
        return 0;
    }
    // This is checked before any continuation byte is read, so a sequence cut off at the end of
    // the text gives 0 instead of reading past it.
    if (text.size() - at < length)
        return 0;
    const auto second = static_cast<unsigned char>(text[at + 1]);
    if (second < low || second > high)
        return 0;
    for (std::size_t k = 2; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if (next < 0x80 || next > 0xBF)
            return 0;
    }
    return length;
}

bool Is_Valid_Utf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = Utf8_Sequence_Length(text, at);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

char Lower_Ascii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool Equal_Ignoring_Ascii_Case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return Lower_Ascii(x) == Lower_Ascii(y);
           });
}

} // namespace ordinor
