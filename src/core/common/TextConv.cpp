#include "TextConv.h"

#include <algorithm>

#include <charconv>

namespace ordinor {

namespace {
bool Is_Trimmed_Away(char c) {
    return static_cast<unsigned char>(c) <= 32;
}
} // namespace

std::string Trim_Text(std::string_view text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && Is_Trimmed_Away(text[first]))
        ++first;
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
    if (error != std::errc() || ptr != end)
        return fallback;
    return value;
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
