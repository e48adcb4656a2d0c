/*
 * Finds the language files of a folder, splits them into pages of Languages_Per_Page and finds
 * each language's flag picture. List_Language_Files gives the file names sorted, and Language_Name
 * strips the extension. Page_Count and Language_Page turn a list size and a page number counted
 * from 1 into the slice shown and the visibility of the navigation buttons.
 */
#include "LanguageList.h"

#include "core/common/PathText.h"
#include "core/common/PlainName.h"
#include "core/common/TextConv.h"
#include "core/lang/LanguageFile.h"

#include <algorithm>

namespace ordinor {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view Extension = ".lng";

// Compares byte by byte after Lower_Ascii, so only ASCII letters ignore case.
bool Less_Ignoring_Case(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return Lower_Ascii(x) < Lower_Ascii(y); });
}

// An unreadable path counts as no file rather than throwing.
bool Exists(const fs::path& file) {
    std::error_code ignored;
    return fs::is_regular_file(file, ignored);
}

} // namespace

std::vector<std::string> List_Language_Files(const fs::path& language_folder) {
    std::vector<std::string> files;
    std::error_code error;
    // A missing folder sets the error at once and gives no names; an error while listing stops
    // with the names found so far.
    for (fs::directory_iterator entry(language_folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = Path_To_Utf8(entry->path().filename());
        // A file named only ".lng" is left out: a language name must come before the extension.
        if (name.size() <= Extension.size() || !name.ends_with(Extension))
            continue;
        // The name becomes part of paths later: it must stay a plain name.
        if (!Is_Usable_Language_File(language_folder, Language_Name(name)))
            continue;
        files.push_back(name);
    }
    std::sort(files.begin(), files.end(), Less_Ignoring_Case);
    return files;
}

std::string Language_Name(const std::string& file_name) {
    return file_name.size() >= Extension.size() ? file_name.substr(0, file_name.size() - Extension.size())
                                                : std::string();
}

// For example, 13 languages give (13 + 5) / 6 = 3 pages.
int Page_Count(std::size_t languages) {
    return static_cast<int>((languages + Languages_Per_Page - 1) / Languages_Per_Page);
}

LanguagePage Language_Page(std::size_t languages, int page) {
    LanguagePage result;
    const int pages = Page_Count(languages);
    // The buttons are decided from the page number alone, before it is checked: page 1 hides Prev
    // and the last page hides Next.
    result.Show_Prev = page != 1;
    result.Show_Next = page != pages;
    if (page < 1)
        return result;
    // With 13 languages, page 3 has First 12 and Slots min(6, 1) = 1. A page past the end keeps
    // Slots at 0.
    result.First = static_cast<std::size_t>(page - 1) * Languages_Per_Page;
    if (result.First < languages)
        result.Slots = std::min(Languages_Per_Page, languages - result.First);
    return result;
}

std::optional<fs::path> Flag_Picture(const fs::path& language_folder, const std::string& language) {
    // For example, "English" looks for "English.bmp" in the language folder.
    fs::path own = language_folder / Path_From_Utf8(language + ".bmp");
    if (Exists(own))
        return own;
    fs::path substitute = language_folder / "DefaultFlag.bmp";
    if (Exists(substitute))
        return substitute;
    return std::nullopt;
}

} // namespace ordinor
