/*
 * Tests the CSV export and import of DMX default rows, and the UTF-8 check they rely on.
 * Dmx_Rows_To_Csv writes a BOM, a header and one CRLF-ended record per row, numbering channels
 * from 1. Dmx_Rows_From_Csv parses text into (channel, row) pairs in file order, checked against a
 * channel count. On a bad record it instead returns an error naming the record's first line and a
 * CsvProblem, with Rows left empty. Is_Valid_Utf8 is tested directly against the boundary cases of
 * the encoding.
 */
#include "core/editors/DmxCsv.h"
#include "core/common/TextConv.h"

#include <gtest/gtest.h>

namespace ordinor {
namespace {

using Rows = std::vector<std::pair<int, DmxRow>>;

TEST(DmxCsv, ExportThenImportGivesTheSameRows) {
    // Each row exercises a quoting case: a comma, doubled quotes, CRLF and a lone LF inside a
    // field, blanks and a tab at the edges, and a mnemonic equal to a header word. "007" checks
    // that values stay text.
    const std::vector<DmxRow> table = {
        {"0", ""},
        {"007", "Bühne Süd"},
        {"255", "Scheinwerfer ‚links'"},
        {"12", "Front, left"},
        {"3", "say \"hi\""},
        {"4", "\"quoted\""},
        {"5", "first\r\nsecond"},
        {"6", "lone\nfeed"},
        {"7", " blanks\tat both ends "},
        {"8", "Channel"},
    };
    const CsvImport result = Dmx_Rows_From_Csv(Dmx_Rows_To_Csv(table), static_cast<int>(table.size()));
    // The streamed Error->Line is evaluated only when the assertion fails, that is, when Error is
    // set.
    ASSERT_FALSE(result.Error) << "line " << result.Error->Line;
    ASSERT_EQ(result.Rows.size(), table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        // Channels come from position, not from the value: row i is exported as channel i + 1.
        EXPECT_EQ(result.Rows[i].first, static_cast<int>(i + 1));
        EXPECT_EQ(result.Rows[i].second, table[i]) << "channel " << i + 1;
    }
}

TEST(DmxCsv, ExportWritesBomHeaderCrlfAndQuotesOnlyWhereNeeded) {
    const std::vector<DmxRow> table = {
        {"0", ""}, {"007", "a,b"}, {"12", "say \"hi\""}, {"5", "x\r\ny"}, {"1", " padded"}, {"2", "Süd"},
    };
    // Quotes appear only around a comma, a quote (written doubled), a line break or a leading
    // blank. "Süd" and "007" are written as they are.
    EXPECT_EQ(Dmx_Rows_To_Csv(table), "\xEF\xBB\xBF"
                                      "Channel,Default Value,Mnemonic\r\n"
                                      "1,0,\r\n"
                                      "2,007,\"a,b\"\r\n"
                                      "3,12,\"say \"\"hi\"\"\"\r\n"
                                      "4,5,\"x\r\ny\"\r\n"
                                      "5,1,\" padded\"\r\n"
                                      "6,2,Süd\r\n");
}

TEST(DmxCsv, ImportsWhatSpreadsheetsSave) {
    struct Case {
        const char* Name;
        const char* Text;
        int Channel_Count;
        Rows Expected;
    };
    const Case cases[] = {
        {"LF, no BOM, no header, any order",
         "3,10,Front left\n1,0,Bühne Süd\n24,255,\n",
         24,
         {{3, {"10", "Front left"}}, {1, {"0", "Bühne Süd"}}, {24, {"255", ""}}}},
        {"header in other case with blanks, after blank lines, last line unterminated",
         "\n \t\r\n Channel ,default value,MNEMONIC\r\n2,5,x",
         24,
         {{2, {"5", "x"}}}},
        {"empty spreadsheet rows are skipped",
         "1,1,a\n,,\n\n2,2,b\n",
         24,
         {{1, {"1", "a"}}, {2, {"2", "b"}}}},
        {"every field quoted, BOM, doubled quotes",
         "\xEF\xBB\xBF\"Channel\",\"Default Value\",\"Mnemonic\"\r\n\"2\",\"007\",\"a\"\"b\"\r\n",
         24,
         {{2, {"007", "a\"b"}}}},
        {"lone CR line ends", "1,1,a\r2,2,b\r", 24, {{1, {"1", "a"}}, {2, {"2", "b"}}}},
        {"only the header", "Channel,Default Value,Mnemonic\r\n", 24, {}},
        {"empty file", "", 24, {}},
    };
    for (const Case& c : cases) {
        // Rows keep file order rather than channel order, as the first case (3, 1, 24) shows.
        const CsvImport result = Dmx_Rows_From_Csv(c.Text, c.Channel_Count);
        EXPECT_FALSE(result.Error) << c.Name;
        EXPECT_EQ(result.Rows, c.Expected) << c.Name;
    }
}

TEST(DmxCsv, TheFirstBadRecordStopsTheImportAtItsStartLine) {
    struct Case {
        const char* Name;
        std::string Text;
        int Line;
        CsvProblem Problem;
    };
    const Case cases[] = {
        {"two fields", "1,0,a\n2,0\n", 2, CsvProblem::Field_Count},
        {"four fields", "1,0,a,b\n", 1, CsvProblem::Field_Count},
        {"after blank lines", "\n\r\n1,0\n", 3, CsvProblem::Field_Count},
        {"after a quoted field over three lines", "1,0,\"a\r\nb\r\nc\"\r\n0,0,x\r\n", 4, CsvProblem::Channel},
        {"the bad record itself spans lines", "1,0,a\n2,300,\"x\ny\"\n", 2, CsvProblem::Default_Value},
        {"channel 0", "0,0,a\n", 1, CsvProblem::Channel},
        {"channel count + 1", "24,0,a\n25,0,a\n", 2, CsvProblem::Channel},
        {"empty channel", ",0,a\n", 1, CsvProblem::Channel},
        {"channel with a decimal point", "1.0,0,a\n", 1, CsvProblem::Channel},
        {"a second header is data", "1,0,a\nChannel,Default Value,Mnemonic\n", 2, CsvProblem::Channel},
        {"value 256", "1,256,a\n", 1, CsvProblem::Default_Value},
        {"value -1", "1,-1,a\n", 1, CsvProblem::Default_Value},
        {"empty value", "1,,a\n", 1, CsvProblem::Default_Value},
        {"value abc", "1,abc,a\n", 1, CsvProblem::Default_Value},
        {"duplicate after header and BOM",
         "\xEF\xBB\xBF"
         "Channel,Default Value,Mnemonic\n1,0,a\n1,5,b\n",
         3, CsvProblem::Duplicate_Channel},
        {"quote unclosed at the end", "1,0,a\n2,0,\"open\n3,0,c\n", 2, CsvProblem::Open_Quote},
        {"unclosed quote opening a line", "1,0,a\n\"2,0,b\n3,0,c\n", 2, CsvProblem::Open_Quote},
        {"stray quote", "1,0,a\n2,0,a\"b\n", 2, CsvProblem::Open_Quote},
        {"Latin-1 text", "1,0,ok\n2,0,B\xFChne\n", 2, CsvProblem::Not_Utf8},
        {"surrogate bytes", "1,0,\xED\xA0\x80\n", 1, CsvProblem::Not_Utf8},
    };
    for (const Case& c : cases) {
        // A channel count of 24 makes 25 out of range. A header after data is read as a record
        // with a non-numeric channel.
        const CsvImport result = Dmx_Rows_From_Csv(c.Text, 24);
        ASSERT_TRUE(result.Error) << c.Name;
        EXPECT_EQ(result.Error->Line, c.Line) << c.Name;
        EXPECT_EQ(result.Error->Problem, c.Problem) << c.Name;
        // Any error discards every row, including the good rows read before it.
        EXPECT_TRUE(result.Rows.empty()) << c.Name;
    }
}

TEST(DmxCsv, Utf8CheckRefusesOverlongsSurrogatesAndCodesAboveTheRange) {
    struct Case {
        const char* Name;
        std::string Bytes;
        bool Valid;
    };
    // The valid cases sit exactly on the edges, just below and just above the surrogate range and
    // at U+10FFFF, while the invalid ones step one past them. A NUL byte is valid UTF-8.
    const Case cases[] = {
        {"empty", "", true},
        {"two-byte letters", "Bühne Süd", true},
        {"three-byte quote", "‚links'", true},
        {"last before surrogates", "\xED\x9F\xBF", true},
        {"first after surrogates", "\xEE\x80\x80", true},
        {"four-byte", "\xF0\x9F\x92\xA1", true},
        {"U+10FFFF", "\xF4\x8F\xBF\xBF", true},
        {"NUL", std::string("a\0b", 3), true},
        {"overlong two-byte", "\xC0\xAF", false},
        {"overlong three-byte", "\xE0\x80\xAF", false},
        {"overlong four-byte", "\xF0\x80\x80\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false},
        {"lead F5", "\xF5\x80\x80\x80", false},
        {"lone continuation", "a\x80", false},
        {"cut at the end", "a\xE2\x80", false},
        {"bad second byte", "\xC3\x28", false},
        {"bad third byte", "\xE2\x82\x28", false},
        {"bad fourth byte", "\xF0\x9F\x92\x28", false},
        {"FF", "\xFF", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Is_Valid_Utf8(c.Bytes), c.Valid) << c.Name;
}

} // namespace
} // namespace ordinor
