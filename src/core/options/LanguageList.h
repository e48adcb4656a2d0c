#pragma once
// The languages the options dialog offers: the language files of LANGUAGE, six to a page, each with its
// flag picture.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ordinor {

inline constexpr std::size_t Languages_Per_Page = 6;

// File names (with extension) of the "*.lng" files the program may use: regular files it may read whose
// owner may write them (a read-only file is left out), with a plain language name, sorted by name with
// ASCII letters compared regardless of case. A missing folder gives none.
std::vector<std::string> List_Language_Files(const std::filesystem::path& language_folder);

// The language a file stands for: its name without the extension.
std::string Language_Name(const std::string& file_name);

// P = (N + 5) / 6; 0 when there is no language.
int Page_Count(std::size_t languages);

struct LanguagePage {
    bool Show_Prev = false;
    bool Show_Next = false;
    std::size_t First = 0; // list index of the page's first slot
    std::size_t Slots = 0; // slots shown, 0 to 6
};
LanguagePage Language_Page(std::size_t languages, int page);

// The language's own flag, else the common substitute, else none.
std::optional<std::filesystem::path> Flag_Picture(const std::filesystem::path& language_folder,
                                                  const std::string& language);

} // namespace ordinor
