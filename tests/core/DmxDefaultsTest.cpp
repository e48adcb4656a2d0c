/*
 * Tests reading the channel count from ParGen.xml, reading and writing DMX_Default_Values.xml, and
 * the value check Controllo_dati. Read_Channel_Count gives 512 when the file or a numeric count is
 * missing and clamps to 0..65535. It throws FileError on damaged XML. Read_Dmx_Defaults returns
 * exactly the requested number of rows, cutting or padding the file's rows. Save_Dmx_Defaults
 * writes text that reads back the same, and with its last argument true it keeps a damaged earlier
 * file as .bad. One test follows a value from the editor through the file into the compiled bank.
 */
#include "core/editors/DmxDefaults.h"
#include "core/common/FileError.h"
#include "core/image/ConfigImage.h"
#include "support/TempFolder.h"

#include <fstream>
#include <gtest/gtest.h>

namespace ordinor {
namespace {

using test::TempFolder;
namespace fs = std::filesystem;

std::string Fixture(const char* name) {
    // Binary mode keeps the fixture's bytes, line ends included, for a byte-for-byte comparison.
    std::ifstream in(fs::path(ORDINOR_FIXTURES_DIR) / "DmxDefaults" / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A DMX_Default_Values.xml of `count` rows whose values are their channel numbers.
std::string Numbered_File(int count) {
    std::string text = "<DMX_Default_Values>";
    for (int channel = 1; channel <= count; ++channel)
        text += "<Row Default_Value=\"" + std::to_string(channel) + "\" Mnemonic=\"M" +
                std::to_string(channel) + "\"/>";
    return text + "</DMX_Default_Values><!--SW_VERSION = 1.000-->";
}

TEST(ChannelCount, FromParGen) {
    struct Case {
        std::string File; // empty: no ParGen.xml
        int Expected;
    };
    const auto with = [](const std::string& count) {
        return "<Par_Gen><DMX_Num_Channels>" + count + "</DMX_Num_Channels></Par_Gen>";
    };
    // "abc" and an empty count give 512, but "-5" clamps to 0. A comment before the root gives
    // 512, while a root of another name is still read (30).
    const Case cases[] = {
        {"", 512},
        {with("24"), 24},
        {with("600"), 600},
        {with("0"), 0},
        {with("abc"), 512},
        {with(""), 512},
        {with("-5"), 0},        // no negative table
        {with("70000"), 65535}, // no table beyond what the image can count
        {with("2147483647"), 65535},
        {"<Par_Gen><DMX_DMX>1</DMX_DMX></Par_Gen>", 512},
        {"<Par_Gen><DMX_Num_Channels><x/></DMX_Num_Channels></Par_Gen>", 512},
        {"<!--c--><Par_Gen><DMX_Num_Channels>24</DMX_Num_Channels></Par_Gen>", 512},
        {"<Other><DMX_Num_Channels>30</DMX_Num_Channels></Other>", 30},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        if (!c.File.empty())
            folder.Write("ParGen.xml", c.File);
        // With no ParGen.xml written, the path names a missing file and the count is 512.
        EXPECT_EQ(Read_Channel_Count(folder.Path() / "ParGen.xml"), c.Expected) << c.File;
    }
}

TEST(ChannelCount, DamagedParGenIsAnError) {
    TempFolder folder;
    // The closing tag does not match its opening tag, so the XML is damaged rather than missing a
    // value.
    const fs::path file = folder.Write("ParGen.xml", "<Par_Gen><DMX_Num_Channels>24</Par_Gen>");
    EXPECT_THROW(Read_Channel_Count(file), FileError);
}

TEST(DmxReader, RowsFollowTheChannelCount) {
    TempFolder folder;
    const fs::path file = folder.Write("DMX_Default_Values.xml", Numbered_File(512));
    // From 512 rows, 24 are kept. From 10 rows, 100 are returned, padding with value "0" and an
    // empty mnemonic.
    const std::vector<DmxRow> fewer = Read_Dmx_Defaults(file, 24);
    ASSERT_EQ(fewer.size(), 24u);
    EXPECT_EQ(fewer[23], (DmxRow{"24", "M24"}));

    // Overwrites the same path, so `file` now holds 10 rows.
    folder.Write("DMX_Default_Values.xml", Numbered_File(10));
    const std::vector<DmxRow> more = Read_Dmx_Defaults(file, 100);
    ASSERT_EQ(more.size(), 100u);
    EXPECT_EQ(more[9], (DmxRow{"10", "M10"}));
    EXPECT_EQ(more[10], (DmxRow{"0", ""}));
    EXPECT_EQ(more[99], (DmxRow{"0", ""}));

    EXPECT_TRUE(Read_Dmx_Defaults(file, 0).empty());
    EXPECT_EQ(Read_Dmx_Defaults(folder.Path() / "missing.xml", 3), Blank_Dmx_Rows(3));
}

TEST(DmxReader, EachChildNodeIsOneRow) {
    TempFolder folder;
    const fs::path file = folder.Write("DMX_Default_Values.xml",
                                       "<Any>\n"
                                       "  <Row Mnemonic=\"no value\"/>\n" // absent value: empty cell
                                       "  <!-- a comment is a row -->\n"  // not an element: "0"
                                       "  <Other Default_Value=\"9\"/>\n" // any element name
                                       "  <Row Default_Value=\"007\"/>\n" // absent mnemonic: empty
                                       "</Any>");
    const std::vector<DmxRow> rows = Read_Dmx_Defaults(file, 5);
    // Four child nodes give four rows, and the fifth requested row is padding.
    const std::vector<DmxRow> expected = {{"", "no value"}, {"0", ""}, {"9", ""}, {"007", ""}, {"0", ""}};
    EXPECT_EQ(rows, expected);
}

TEST(DmxReader, RootMustBeTheFirstTopLevelNode) {
    TempFolder folder;
    // A declaration or comment before the root counts as the first node, so the reader falls back
    // to blank rows instead of reading the four numbered ones.
    for (const char* prefix : {"<?xml version=\"1.0\"?>", "<!--c-->"}) {
        const fs::path file = folder.Write("DMX_Default_Values.xml", prefix + Numbered_File(4));
        EXPECT_EQ(Read_Dmx_Defaults(file, 4), Blank_Dmx_Rows(4)) << prefix;
    }
}

TEST(DmxReader, DamagedFileNamesItsPlace) {
    TempFolder folder;
    const fs::path file =
        folder.Write("DMX_Default_Values.xml", "<DMX_Default_Values>\n<Row Default_Value=1/>");
    try {
        Read_Dmx_Defaults(file, 4);
        FAIL() << "no error raised";
    } catch (const FileError& error) {
        EXPECT_NE(std::string(error.what()).find("line 2"), std::string::npos) << error.what();
    }
}

TEST(DmxChecks, FirstRowOutOfRange) {
    struct Case {
        std::vector<std::string> Values;
        std::optional<int> Expected;
    };
    // Expected is the 1-based row of the first bad value. "+5" and leading zeros pass, a negative
    // value, 256, empty text or letters fail, and an empty list has no bad row.
    const Case cases[] = {
        {{"0", "255", "007", "+5"}, std::nullopt},
        {{"0", "-1"}, 2},
        {{"256", "-1"}, 1},
        {{"1", "2", ""}, 3},
        {{"abc"}, 1},
        // Blanks in front pass (the value is saved as typed); nothing else around the number does.
        {{" 5", "  255", " 007", " +7"}, std::nullopt},
        {{" 256"}, 1},
        {{" -1"}, 1},
        {{"5 "}, 1},
        {{"\t5"}, 1},
        {{"   "}, 1},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) {
        std::vector<DmxRow> rows;
        for (const std::string& value : c.Values)
            rows.push_back({value, "x"});
        EXPECT_EQ(Controllo_dati(rows), c.Expected) << ::testing::PrintToString(c.Values);
    }
}

TEST(DmxWriter, WritesTheFixtureByteForByte) {
    // The mnemonic needs <, >, & and quotes escaped, the second row carries UTF-8 bytes, and the
    // third row is all empty.
    const std::vector<DmxRow> rows = {{"007", "Dimmer <1> & \"Fog\""}, {"255", "B\xC3\xBChne"}, {"", ""}};
    EXPECT_EQ(Dmx_Defaults_Xml_Text(rows), Fixture("three_rows.xml"));
}

TEST(DmxWriter, NoChannelsWriteAnEmptyRoot) {
    TempFolder folder;
    const fs::path file = folder.Path() / "DMX_Default_Values.xml";
    Save_Dmx_Defaults(file, {}, false);
    EXPECT_TRUE(Read_Dmx_Defaults(file, 5) == Blank_Dmx_Rows(5));
    // No channels means the root has no Row element.
    EXPECT_EQ(folder.Read("DMX_Default_Values.xml").find("<Row"), std::string::npos);
}

TEST(DmxWriter, ReadsBackWhatItWrote) {
    TempFolder folder;
    const fs::path file = folder.Path() / "DMX_Default_Values.xml";
    // 600 rows is more than the default 512. Newline, tab and edge blanks must all survive the
    // round trip.
    std::vector<DmxRow> rows = Blank_Dmx_Rows(600);
    rows[0] = {"12", "line one\nline two\ttab"};
    rows[599] = {"200", "  blanks kept  "};
    Save_Dmx_Defaults(file, rows, false);
    EXPECT_EQ(Read_Dmx_Defaults(file, 600), rows);
}

TEST(DmxWriter, ValuesWithBlanksInFrontAreSavedAsTypedAndReachTheImage) {
    TempFolder folder;
    const fs::path file = folder.Path() / "DMX_Default_Values.xml";
    const std::vector<DmxRow> rows = {{" 7", ""}, {"  255", ""}, {" 007", ""}};
    ASSERT_EQ(Controllo_dati(rows), std::nullopt);
    Save_Dmx_Defaults(file, rows, false);
    EXPECT_NE(folder.Read("DMX_Default_Values.xml").find("Default_Value=\" 7\""), std::string::npos);
    EXPECT_EQ(Read_Dmx_Defaults(file, 3), rows);
    // No ParGen.xml is in the folder. " 7" and " 007" both compile to byte 7, and "  255" to 255.
    const CompiledBank bank = Read_Project_Bank(folder.Path() / "ParGen.xml", file);
    EXPECT_EQ(bank.Dmx_Default_Bytes[0], 7);
    EXPECT_EQ(bank.Dmx_Default_Bytes[1], 255);
    EXPECT_EQ(bank.Dmx_Default_Bytes[2], 7);
}

TEST(DmxWriter, KeepsADamagedFileAsBad) {
    TempFolder folder;
    const fs::path file = folder.Write("DMX_Default_Values.xml", "<DMX_Default_Values><Row");
    // With true, the unreadable old file is kept as .bad with its exact text before the new rows
    // are written.
    Save_Dmx_Defaults(file, Blank_Dmx_Rows(1), true);
    EXPECT_EQ(folder.Read("DMX_Default_Values.xml.bad"), "<DMX_Default_Values><Row");
    EXPECT_EQ(Read_Dmx_Defaults(file, 1), Blank_Dmx_Rows(1));
}

} // namespace
} // namespace ordinor
