#pragma once
// How large a file of each kind may be before a reader refuses it. Each bound is far above any real file
// of its kind (a 65535-channel table with long mnemonics is about 5 MB), so only a runaway or hostile
// file meets it: a link to /dev/zero or a gigabyte of junk must cost an error message, not the memory.
#include <cstdint>
#include <string>

namespace ordinor {

struct FileLimit {
    const char* Kind; // what the message calls the file: "a settings file"
    std::uintmax_t Max_Bytes;
};

inline constexpr std::uintmax_t Mebibyte = 1024 * 1024;

inline constexpr FileLimit Settings_File_Limit{"a settings file", 1 * Mebibyte};
inline constexpr FileLimit Language_File_Limit{"a language file", 16 * Mebibyte};
inline constexpr FileLimit ParGen_File_Limit{"a communication settings file", 1 * Mebibyte};
inline constexpr FileLimit Dmx_Defaults_File_Limit{"a DMX default values file", 64 * Mebibyte};
inline constexpr FileLimit Dmx_Csv_File_Limit{"a CSV file of DMX default values", 64 * Mebibyte};
inline constexpr FileLimit Image_File_Limit{"a configuration image", 1 * Mebibyte};

// "larger than 16 MiB, the most allowed for a language file"
std::string Too_Large_Reason(const FileLimit& limit);

} // namespace ordinor
