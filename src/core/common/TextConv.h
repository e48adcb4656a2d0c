#pragma once
// The one text-to-integer conversion and the one trimming rule of the program; every reader and every
// check goes through these so that they accept exactly the same texts.
#include <cstddef>
#include <string>
#include <string_view>

namespace ordinor {

// Removes leading and trailing characters whose code is 32 or less (blanks, tabs, line ends, controls).
std::string Trim_Text(std::string_view text);

// Decimal integer with an optional "+" or "-" sign and nothing else (no blanks, no hex prefix).
// Text that does not convert, or does not fit a 32-bit int, yields `fallback`.
int Text_To_Int(std::string_view text, int fallback);

// Bytes of the well-formed UTF-8 sequence at `at` (1 for ASCII), or 0 where none starts there.
std::size_t Utf8_Sequence_Length(std::string_view text, std::size_t at);

// True when `text` is well-formed UTF-8 (no overlongs, no surrogates, nothing above U+10FFFF).
bool Is_Valid_Utf8(std::string_view text);

// ASCII letters folded to lower case; every other byte, UTF-8 included, stays as it is.
char Lower_Ascii(char c);
// Equal when ASCII letters are compared regardless of case.
bool Equal_Ignoring_Ascii_Case(std::string_view a, std::string_view b);

} // namespace ordinor
