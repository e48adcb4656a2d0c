#pragma once
// The indexed table of every text the user reads. Windows read it by index at the moment a text is
// needed, so a language change reaches every message composed afterwards.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ordinor {

constexpr int String_Table_Size = 1500;

// Language_Version while no language file (or none with a version line) has been applied.
constexpr std::string_view No_Language_Version = "NO VER.";

// One built-in English text; every index not listed holds a single blank.
struct DefaultText {
    int Index;
    std::string_view Text;
};

// The built-in English texts, in increasing index order.
std::span<const DefaultText> Default_Texts();

class StringTable {
public:
    // Empties the table, appends the String_Table_Size default texts in index order and sets the limit.
    void Fill_Default_Strings();

    // Number of valid indices: String_Table_Size once filled, 0 while empty.
    int String_Limit() const { return string_limit_; }

    // An index outside the table reads as a single blank, like an entry without a text, so a stray
    // index shows an empty-looking label instead of crashing the program.
    const std::string& operator[](int index) const;

    // Replaces one entry; indices outside 0..String_Limit()-1 are ignored.
    void Set(int index, std::string text);

    size_t Size() const { return texts_.size(); }

    // Version text of the applied language file.
    std::string Language_Version{No_Language_Version};

private:
    std::vector<std::string> texts_;
    int string_limit_ = 0;
};

} // namespace ordinor
