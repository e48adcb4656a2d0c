#pragma once
// How large a file of each kind may be before a reader refuses it. Each bound is far above any real file
// of its kind (a 65535-channel table with long mnemonics is about 5 MB), so only a runaway or hostile
// file meets it: a link to /dev/zero or a gigabyte of junk must cost an error message, not the memory.
#include "FileError.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <new>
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
inline constexpr FileLimit Venue_Csv_File_Limit{"a CSV file of a venue sheet", 64 * Mebibyte};
inline constexpr FileLimit Image_File_Limit{"a configuration image", 1 * Mebibyte};

// "larger than 16 MiB, the most allowed for a language file"
std::string Too_Large_Reason(const FileLimit& limit);

// The bytes of an opened file of `size` bytes, read through `read_some(buffer, capacity)` (0 at its end)
// and refused past the bound, also when the file grows while it is read; running out of memory is an
// error that names the file. Shared by each system's reader.
template <class ReadSome>
std::string Read_Within_Limit(const std::filesystem::path& file, std::uintmax_t size, const FileLimit& limit,
                              ReadSome read_some) {
    if (size > limit.Max_Bytes)
        throw FileError(file, Too_Large_Reason(limit));
    try {
        std::string bytes;
        bytes.reserve(static_cast<std::size_t>(size));
        char buffer[65536];
        while (const std::size_t count = read_some(buffer, sizeof buffer)) {
            if (bytes.size() + count > limit.Max_Bytes)
                throw FileError(file, Too_Large_Reason(limit));
            bytes.append(buffer, count);
        }
        return bytes;
    } catch (const std::bad_alloc&) {
        throw FileError(file, "there is not enough memory to read the file");
    }
}

} // namespace ordinor
