/*
 * Tests the language-file path from raw bytes to a table of texts. Decode_Language_Text turns
 * UTF-8 with or without a byte-order mark, UTF-16 in either byte order, or the 8-bit code page
 * into UTF-8; Split_Lines breaks the text at CR, LF or CRLF; Read_Language_File applies each "STRn
 * = text" line and the first version line to a StringTable; Load_Language picks a file by language
 * name and falls back to English, then to built-in defaults. Expect_Table compares whole tables,
 * so each case also shows what it must leave alone. The last tests read the LANGUAGE folder under
 * ORDINOR_DATA_DIR.
 */
#include "core/lang/LanguageFile.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace ordinor {
namespace {

using namespace std::string_literals;

// The UTF-8 byte-order mark that the test files put first.
constexpr std::string_view Utf8_Bom = "\xEF\xBB\xBF";

// A table holding every built-in default, the baseline Expect_Table compares against.
StringTable Filled_Table() {
    StringTable table;
    table.Fill_Default_Strings();
    return table;
}

// Every line, the last included, ends with `line_end`.
std::string Join(const std::vector<std::string>& lines, std::string_view line_end) {
    std::string text;
    for (const std::string& line : lines)
        text += line + std::string(line_end);
    return text;
}

// Starts with the byte-order mark for the chosen order. A code point above 0xFFFF becomes a
// surrogate pair: U+1F600 minus 0x10000 is 0xF600, giving 0xD800 + 0x3D = 0xD83D and 0xDC00 +
// 0x200 = 0xDE00.
std::string Utf16_File(std::u32string_view text, bool little_endian) {
    std::string bytes = little_endian ? "\xFF\xFE" : "\xFE\xFF";
    const auto put = [&](char32_t unit) {
        // Every unit passed here is below 0x10000, so these two bytes hold all of it.
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += little_endian ? low : high;
        bytes += little_endian ? high : low;
    };
    for (char32_t code : text) {
        if (code >= 0x10000) {
            code -= 0x10000;
            put(0xD800 + (code >> 10));
            put(0xDC00 + (code & 0x3FF));
        } else {
            put(code);
        }
    }
    return bytes;
}

// Every entry must hold its default except those named in `changed`.
void Expect_Table(const StringTable& table, const std::map<int, std::string>& changed) {
    const StringTable defaults = Filled_Table();
    ASSERT_EQ(table.Size(), defaults.Size());
    // Walks every index up to String_Limit, so an entry changed without being listed in `changed`
    // fails with its index.
    for (int index = 0; index < defaults.String_Limit(); ++index) {
        const auto found = changed.find(index);
        EXPECT_EQ(table[index], found != changed.end() ? found->second : defaults[index])
            << "index " << index;
    }
}

// --- Decoding and line splitting -------------------------------------------------------------------

struct DecodeCase {
    const char* Name;
    std::string Bytes;
    std::string Expected;
};

// Lets gtest print the case's name instead of its raw bytes.
void PrintTo(const DecodeCase& c, std::ostream* out) {
    *out << c.Name;
}

class DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, GivesUtf8) {
    EXPECT_EQ(Decode_Language_Text(GetParam().Bytes), GetParam().Expected);
}

// The last argument names each case by its Name field. An overlong form such as C0 AF gives one
// replacement character per byte. Two of the three byte-order-mark bytes are no mark, so that text
// is read in the code page. Without a mark, text is read as UTF-8 only when all of it is valid
// UTF-8: one stray byte after a valid sequence sends the whole text to the code page, turning the
// earlier pair into two letters.
INSTANTIATE_TEST_SUITE_P(
    Encodings, DecodeTest,
    ::testing::Values(DecodeCase{"Empty", "", ""},
                      DecodeCase{"Utf8BomDropped",
                                 "\xEF\xBB\xBF"
                                 "A\xC3\xA8\xC2\xB6",
                                 "Aè¶"},
                      DecodeCase{"Utf8BomOnly", "\xEF\xBB\xBF", ""},
                      DecodeCase{"Utf8BrokenBytesReplaced",
                                 "\xEF\xBB\xBF"
                                 "a\xFF"
                                 "b\xC3",
                                 "a\uFFFDb\uFFFD"},
                      DecodeCase{"Utf8OverlongReplaced",
                                 "\xEF\xBB\xBF"
                                 "\xC0\xAF"
                                 "x",
                                 "\uFFFD\uFFFDx"},
                      DecodeCase{"Utf16LeBasic",
                                 "\xFF\xFE"
                                 "A\0\xE8\0\xB6\0"s,
                                 "Aè¶"},
                      DecodeCase{"Utf16BeBasic",
                                 "\xFE\xFF"
                                 "\0A\0\xE8\0\xB6"s,
                                 "Aè¶"},
                      DecodeCase{"Utf16LeSurrogatePair",
                                 "\xFF\xFE"
                                 "\x3D\xD8\x00\xDE"s,
                                 "😀"},
                      DecodeCase{"Utf16BeSurrogatePair",
                                 "\xFE\xFF"
                                 "\xD8\x3D\xDE\x00"s,
                                 "😀"},
                      DecodeCase{"Utf16HighSurrogateAlone",
                                 "\xFF\xFE"
                                 "\x3D\xD8"
                                 "A\0"s,
                                 "\uFFFDA"},
                      DecodeCase{"Utf16HighSurrogateAtEnd",
                                 "\xFF\xFE"
                                 "\x3D\xD8"s,
                                 "\uFFFD"},
                      DecodeCase{"Utf16LowSurrogateAlone",
                                 "\xFF\xFE"
                                 "\x00\xDC"
                                 "B\0"s,
                                 "\uFFFDB"},
                      DecodeCase{"Utf16OddTrailingByte",
                                 "\xFF\xFE"
                                 "A\0"
                                 "B"s,
                                 "A\uFFFD"},
                      DecodeCase{"Windows1252Ascii", "STR1 = a", "STR1 = a"},
                      DecodeCase{"Windows1252Pilcrow", "\xB6\xE8\xFF\xA0", "¶èÿ\u00A0"},
                      DecodeCase{"Windows1252HighControls", "\x80\x8A\x93\x99\x9F", "€Š“™Ÿ"},
                      DecodeCase{"Windows1252UndefinedBytesKept", "\x81\x8D\x8F\x90\x9D",
                                 "\u0081\u008D\u008F\u0090\u009D"},
                      DecodeCase{"HalfUtf8BomIsWindows1252",
                                 "\xEF\xBB"
                                 "A",
                                 "ï»A"},
                      // Without a byte-order mark, valid UTF-8 with non-ASCII bytes is UTF-8, as Linux
                      // editors save it; anything that is not valid UTF-8 is the 8-bit code page.
                      DecodeCase{"Utf8WithoutBomIsUtf8", "STR1 = \xC3\xA8t\xC3\xA9 \xC2\xB6", "STR1 = èté ¶"},
                      DecodeCase{"Windows1252AccentsAreNoUtf8", "\xE9t\xE9", "été"},
                      DecodeCase{"Utf8ThenABrokenByteIsWindows1252", "\xC3\xA8\xE9", "Ã¨é"}),
    [](const auto& info) { return std::string(info.param.Name); });

// CR, LF and CRLF each end a line, and CR directly followed by LF is one end. A final line end
// adds no empty line, so "\r\n" gives one empty line; "a\r\r\nb" holds two ends before b and so an
// empty line, and so does "a\n\r" after a.
TEST(SplitLinesTest, EachLineEndEndsALine) {
    struct Case {
        std::string Text;
        std::vector<std::string> Lines;
    };
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\rb\nc\r\nd", {"a", "b", "c", "d"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"a\n\r", {"a", ""}},
        {"\r\n", {""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Split_Lines(c.Text), c.Lines) << "text: " << ::testing::PrintToString(c.Text);
}

// --- Entry lines and version lines -----------------------------------------------------------------

struct LineCase {
    const char* Name;
    std::vector<std::string> Lines;
    std::map<int, std::string> Changed;
    // The version a filled table keeps when no version line is read.
    std::string Version = "NO VER.";
};

void PrintTo(const LineCase& c, std::ostream* out) {
    *out << c.Name;
}

class ReadLanguageLinesTest : public ::testing::TestWithParam<LineCase> {};

// Each case is written as UTF-8 with a byte-order mark and CRLF line ends, then read over a
// default table; only the listed entries may change.
TEST_P(ReadLanguageLinesTest, SetsExactlyTheseEntries) {
    const LineCase& c = GetParam();
    test::TempFolder folder;
    const auto file = folder.Write("Test.lng", std::string(Utf8_Bom) + Join(c.Lines, "\r\n"));

    StringTable table = Filled_Table();
    Read_Language_File(table, file);

    Expect_Table(table, c.Changed);
    EXPECT_EQ(table.Language_Version, c.Version);
}

// Indexes 0 to 1499 are accepted and 1500 is refused. "STR5=A" sets nothing because the dropped
// character before "=" is the "5", leaving no index text. Text between two pilcrows keeps its
// blanks, while text without them is trimmed. The non-ASCII letter in front of "=" is two bytes in
// UTF-8 and is dropped as one character.
INSTANTIATE_TEST_SUITE_P(
    Rules, ReadLanguageLinesTest,
    ::testing::Values(
        LineCase{"EntryForm", {"STR15 = Nuova Configurazione"}, {{15, "Nuova Configurazione"}}},
        // The character in front of "=" is always dropped, so "STR15=" names entry 1.
        LineCase{"NoBlankBeforeEquals", {"STR15=Nuova"}, {{1, "Nuova"}}},
        LineCase{"TwoBlanksBeforeEquals", {"STR15  = Nuova"}, {{15, "Nuova"}}},
        LineCase{"NonAsciiBeforeEqualsDroppedWhole", {"STR15é= Nuova"}, {{15, "Nuova"}}},
        LineCase{"IndexTextTrimmed", {"STR 7\t = Passo"}, {{7, "Passo"}}},
        LineCase{"LineTrimmedFirst", {" \t STR12 = Info \t "}, {{12, "Info"}}},
        LineCase{"SmallLettersSetNothing", {"str15 = Nuova", "Str15 = Nuova"}, {}},
        LineCase{"IndexBounds",
                 {"STR1500 = Over", "STR-1 = Under", "STR1499 = Last", "STR0 = First"},
                 {{0, "First"}, {1499, "Last"}}},
        LineCase{"IndexNotANumber",
                 {"STR1x = A", "STR0x10 = A", "STR = A", "STR=A", "STR5=A", "STR15 Nuova", "STR++5 = A"},
                 {}},
        LineCase{"PilcrowsKeepBlanks",
                 {"STR304 = ¶ Lingua : ¶", "STR305 =   Pagina   "},
                 {{304, " Lingua : "}, {305, "Pagina"}}},
        LineCase{"CommentDroppedWithItsBlanks",
                 {"STR12 = Informazioni   /#/ window title"},
                 {{12, "Informazioni"}}},
        LineCase{"OnlyCommentStoresEmpty", {"STR12 = /#/ nothing to say"}, {{12, ""}}},
        LineCase{"TwoPilcrowsStoreEmpty", {"STR12 = ¶¶"}, {{12, ""}}},
        LineCase{"NothingAfterEqualsKeepsEntry", {"STR12 =", "STR13 = \t "}, {}},
        LineCase{"FurtherWordsAfterPilcrowDropped", {"STR306 = ¶ di ¶ further words"}, {{306, " di "}}},
        // The comment is cut before the pilcrows are looked at.
        LineCase{"CommentInsidePilcrows", {"STR306 = ¶ a /#/ b ¶"}, {{306, " a"}}},
        LineCase{"TextKeepsFurtherEquals", {"STR20 = a = b == c"}, {{20, "a = b == c"}}},
        LineCase{"LaterLineWins", {"STR12 = A", "STR12 = B"}, {{12, "B"}}},
        LineCase{"FreeLinesIgnored",
                 {"", "A free comment", "// section = main window", "[STR12 = X]", "STR12 = Info"},
                 {{12, "Info"}}},
        LineCase{"FirstVersionLineCounts",
                 {"//VERSION 2.5 ", "STR0 = Inizio", "//VERSION 3.0"},
                 {{0, "Inizio"}},
                 "2.5"},
        LineCase{"SmallLetterVersionLine", {"  //version   1.2  "}, {}, "1.2"},
        LineCase{"VersionOnlyAtLineStart", {"x //VERSION 1.0"}, {}},
        // An entry line leaves its stored text, which is looked at as a version line too.
        LineCase{"VersionFromStoredText",
                 {"STR5 = ¶//Version 4.1¶", "//VERSION 9"},
                 {{5, "//Version 4.1"}},
                 "4.1"}),
    [](const auto& info) { return std::string(info.param.Name); });

// The same four lines with each kind of line end must give the same three entries and version.
TEST(ReadLanguageFileTest, EveryLineEndWorks) {
    for (const std::string_view line_end : {"\r\n", "\n", "\r"}) {
        SCOPED_TRACE(::testing::PrintToString(std::string(line_end)));
        test::TempFolder folder;
        const auto file = folder.Write(
            "Test.lng", Join({"STR0 = Uno", "STR1 = Due", "//VERSION 7", "STR2 = Tre"}, line_end));
        StringTable table = Filled_Table();
        Read_Language_File(table, file);
        Expect_Table(table, {{0, "Uno"}, {1, "Due"}, {2, "Tre"}});
        EXPECT_EQ(table.Language_Version, "7");
    }
}

// One content in four encodings; both UTF-16 cases carry the emoji as a surrogate pair made by
// Utf16_File, and the words after the second pilcrow are dropped each time.
TEST(ReadLanguageFileTest, EveryEncodingWorks) {
    struct Case {
        const char* Name;
        std::string Bytes;
        std::string Expected;
    };
    const std::u32string text = U"//VERSION 2.0\r\nSTR12 = ¶Più 😀 ¶ ignored\r\n";
    const Case cases[] = {
        {"UTF-8 with BOM", std::string(Utf8_Bom) + "//VERSION 2.0\r\nSTR12 = ¶Più 😀 ¶ ignored\r\n", "Più 😀 "},
        {"UTF-16 LE", Utf16_File(text, true), "Più 😀 "},
        {"UTF-16 BE", Utf16_File(text, false), "Più 😀 "},
        // Byte 0xB6 is the pilcrow and 0xE8 is "è" in the 8-bit code page.
        {"Windows-1252", "//VERSION 2.0\r\nSTR12 = \xB6Perch\xE8 \x80\xB6 ignored\r\n", "Perchè €"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        test::TempFolder folder;
        const auto file = folder.Write("Test.lng", c.Bytes);
        StringTable table = Filled_Table();
        Read_Language_File(table, file);
        Expect_Table(table, {{12, c.Expected}});
        EXPECT_EQ(table.Language_Version, "2.0");
    }
}

// Neither a missing file nor a folder named like a language file may reset the table: the entries
// and the version stay as they were.
TEST(ReadLanguageFileTest, FileThatCannotBeReadLeavesTable) {
    test::TempFolder folder;
    std::filesystem::create_directories(folder.Path() / "Folder.lng");
    for (const auto& path : {folder.Path() / "Missing.lng", folder.Path() / "Folder.lng"}) {
        SCOPED_TRACE(path.string());
        StringTable table = Filled_Table();
        table.Set(0, "kept");
        table.Language_Version = "1.0";
        Read_Language_File(table, path);
        Expect_Table(table, {{0, "kept"}});
        EXPECT_EQ(table.Language_Version, "1.0");
    }
}

// --- Load_Language ---------------------------------------------------------------------------------

class LoadLanguageTest : public ::testing::Test {
protected:
    std::filesystem::path Language_Folder() const { return folder_.Path() / "LANGUAGE"; }

    void Write_Language(const std::string& name, const std::vector<std::string>& lines) const {
        folder_.Write("LANGUAGE/" + name + ".lng", std::string(Utf8_Bom) + Join(lines, "\r\n"));
    }

    // A table that still shows the traces of an earlier language, which loading must wipe out.
    static StringTable Used_Table() {
        StringTable table = Filled_Table();
        table.Set(1, "earlier language");
        table.Language_Version = "0.9";
        return table;
    }

    test::TempFolder folder_;
};

// Entry 1 from Used_Table is back to its default afterwards, so loading restores the defaults
// before applying the chosen file.
TEST_F(LoadLanguageTest, AppliesTheChosenLanguage) {
    Write_Language("English", {"//VERSION 1.000", "STR0 = From English"});
    Write_Language("Italiano", {"//VERSION 1.3", "STR0 = Inizio"});
    StringTable table = Used_Table();
    std::string language = "Italiano";

    Load_Language(table, language, Language_Folder());

    EXPECT_EQ(language, "Italiano");
    Expect_Table(table, {{0, "Inizio"}});
    EXPECT_EQ(table.Language_Version, "1.3");
}

// The `language` argument is rewritten to "English" when the named file is missing, and the
// English file is read instead.
TEST_F(LoadLanguageTest, MissingFileFallsBackToEnglishFile) {
    Write_Language("English", {"//VERSION 1.000", "STR0 = From English"});
    StringTable table = Used_Table();
    std::string language = "Italiano";

    Load_Language(table, language, Language_Folder());

    EXPECT_EQ(language, "English");
    Expect_Table(table, {{0, "From English"}});
    EXPECT_EQ(table.Language_Version, "1.000");
}

// With no file at all, the table returns to defaults and the version to "NO VER.", while
// `language` still becomes "English".
TEST_F(LoadLanguageTest, NoFileAtAllKeepsDefaults) {
    StringTable table = Used_Table();
    std::string language = "Italiano";

    Load_Language(table, language, Language_Folder());

    EXPECT_EQ(language, "English");
    Expect_Table(table, {});
    EXPECT_EQ(table.Language_Version, "NO VER.");
}

// The German file has no version line, so the version falls back to "NO VER." instead of keeping
// 1.3, and entry 300, which it omits, returns to its default.
TEST_F(LoadLanguageTest, SwitchingLanguageRestoresEntriesTheNewFileOmits) {
    Write_Language("Italiano", {"//VERSION 1.3", "STR300 = Opzioni Software"});
    Write_Language("Deutsch", {"STR301 = Software-Optionen"});
    StringTable table;
    std::string language = "Italiano";
    Load_Language(table, language, Language_Folder());
    ASSERT_EQ(table[300], "Opzioni Software");

    language = "Deutsch";
    Load_Language(table, language, Language_Folder());

    Expect_Table(table, {{301, "Software-Optionen"}});
    EXPECT_EQ(table[300], "Software Options");
    EXPECT_EQ(table.Language_Version, "NO VER.");
}

// Each decoy is the file a bad name would reach with ".lng" appended: "" gives ".lng", "." gives
// "..lng", ".." gives "...lng", "x\0y" cut at the NUL gives "x", and "Folder" names a directory.
// Every name must fall back to English instead.
TEST_F(LoadLanguageTest, NamesThatAreNotPlainFileNamesFallBack) {
    Write_Language("English", {"STR0 = From English"});
    // Files that each bad name would reach if it were used as a path.
    folder_.Write("x.lng", "STR0 = Outside");
    folder_.Write("LANGUAGE/sub/x.lng", "STR0 = Below");
    folder_.Write("LANGUAGE/..lng", "STR0 = Dot");
    folder_.Write("LANGUAGE/...lng", "STR0 = Dots");
    folder_.Write("LANGUAGE/.lng", "STR0 = Empty name");
    folder_.Write("LANGUAGE/x", "STR0 = Cut at the NUL");
    std::filesystem::create_directories(Language_Folder() / "Folder.lng");

    // The "s" suffix makes each literal a std::string, so "x\0y" keeps its NUL and the "y" after
    // it.
    for (const std::string& name : {"../x"s, "sub/x"s, "sub\\x"s, ""s, "."s, ".."s, "x\0y"s, "Folder"s}) {
        SCOPED_TRACE(::testing::PrintToString(name));
        StringTable table = Used_Table();
        std::string language = name;
        Load_Language(table, language, Language_Folder());
        EXPECT_EQ(language, "English");
        Expect_Table(table, {{0, "From English"}});
    }
}

TEST(ShippedLanguageTest, EnglishFileRepeatsTheDefaults) {
    // Adjacent string literals join, so the data folder macro must expand to a string literal.
    const std::filesystem::path file = ORDINOR_DATA_DIR "/LANGUAGE/English.lng";
    ASSERT_TRUE(std::filesystem::is_regular_file(file)) << file;
    StringTable table = Filled_Table();
    // Blank every entry first so that an entry the file forgets shows up as a difference.
    for (int index = 0; index < table.String_Limit(); ++index)
        table.Set(index, " ");

    Read_Language_File(table, file);

    Expect_Table(table, {});
    // The shipped English file carries version "1.000".
    EXPECT_EQ(table.Language_Version, "1.000");
}

// Every language shipped with the program sets every text the windows show, and no entry carries a
// stray comment marker or pilcrow (a sign of a broken line).
TEST(ShippedLanguageTest, EveryFileSetsEveryShownText) {
    const std::filesystem::path folder = ORDINOR_DATA_DIR "/LANGUAGE";
    const StringTable defaults = Filled_Table();
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".lng")
            continue;
        ++files;
        const std::string name = entry.path().stem().string();
        StringTable table = Filled_Table();
        // A sentinel: an entry still equal to it was never set by the file.
        const std::string unset = "\x01unset";
        for (int index = 0; index < table.String_Limit(); ++index)
            table.Set(index, unset);
        Read_Language_File(table, entry.path());
        EXPECT_EQ(table.Language_Version, "1.000") << name;
        for (int index = 0; index < table.String_Limit(); ++index) {
            if (defaults[index] == " ")
                continue; // not shown anywhere
            const std::string& text = table[index];
            EXPECT_NE(text, unset) << name << ": STR" << index << " is missing";
            EXPECT_FALSE(text.empty() || text == " ") << name << ": STR" << index << " is blank";
            EXPECT_EQ(text.find("/#/"), std::string::npos) << name << ": STR" << index;
            // The pilcrow in UTF-8.
            EXPECT_EQ(text.find("\xC2\xB6"), std::string::npos) << name << ": STR" << index << " " << text;
        }

        // Each shipped file's stem must load as itself instead of falling back to English.
        std::string language = name;
        StringTable loaded;
        Load_Language(loaded, language, folder);
        EXPECT_EQ(language, name) << "the options dialog's choice loads as itself";
    }
    // At least eight shipped files must be found, so a wrong or empty folder cannot pass with no
    // checks run.
    EXPECT_GE(files, 8);
}

} // namespace
} // namespace ordinor
