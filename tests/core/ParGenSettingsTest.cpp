/*
 * Tests ParGenSettings, covering four areas: reading ParGen.xml, writing it byte for byte as in
 * fixture files, saving with a kept copy of a damaged file, and the checks that return message
 * numbers. A settings value holds one edit text per ParGenEdit plus the DMX direction and two
 * flags. Reading never validates the texts; validation is separate. Check_ParGen_Edit judges one
 * field, and Controllo_Dati runs over all fields in a fixed order and reports only the first
 * failure, so callers fix and recheck one field at a time.
 */
#include "core/editors/ParGenSettings.h"
#include "core/common/FileError.h"
#include "support/TempFolder.h"

#include <fstream>
#include <gtest/gtest.h>

namespace ordinor {
namespace {

using test::TempFolder;
namespace fs = std::filesystem;

std::string Fixture(const char* name) {
    // Binary mode keeps line endings exact for byte comparison. A missing fixture reads as an
    // empty string, so the comparison fails instead of throwing.
    std::ifstream in(fs::path(ORDINOR_FIXTURES_DIR) / "ParGen" / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A ParGen.xml whose root holds only `children`.
std::string File_With(const std::string& children) {
    return "<Par_Gen>" + children + "</Par_Gen>";
}

TEST(ParGenWriter, DefaultsGiveTheFixtureByteForByte) {
    TempFolder folder;
    const fs::path file = folder.Path() / "ParGen.xml";
    // The last argument asks to keep an existing file as a .bad copy, and false is an ordinary
    // save.
    Save_ParGen_Settings(file, Default_ParGen_Settings(), false);
    EXPECT_EQ(folder.Read("ParGen.xml"), Fixture("defaults.xml"));
}

TEST(ParGenWriter, TextsAreWrittenAsTyped) {
    ParGenSettings settings = Default_ParGen_Settings();
    // The typed texts, including leading zeros, an out-of-range or empty gateway octet, non-ASCII
    // bytes and XML-special characters, are compared in full against typed.xml.
    settings.DMX_DMX = DMX_None;
    settings.Edit(ParGenEdit::DMX_Num_Channels) = "024";
    settings.Edit(ParGenEdit::IP1) = "10";
    settings.Edit(ParGenEdit::IP2) = "0";
    settings.Edit(ParGenEdit::IP4) = "007";
    settings.Edit(ParGenEdit::SM2) = "0";
    settings.Edit(ParGenEdit::SM3) = "0";
    // Not checked while the gateway is off, and still kept.
    settings.Edit(ParGenEdit::GAT1) = "999";
    settings.Edit(ParGenEdit::GAT2) = "abc";
    settings.Edit(ParGenEdit::GAT3) = "\xC3\x9C&<";
    settings.Edit(ParGenEdit::GAT4) = "";
    settings.Edit(ParGenEdit::Port) = "65535";
    settings.DMX_Map = true;
    EXPECT_EQ(ParGen_Xml_Text(settings), Fixture("typed.xml"));
}

TEST(ParGenWriter, ReadsBackWhatItWrote) {
    TempFolder folder;
    const fs::path file = folder.Path() / "ParGen.xml";
    ParGenSettings settings = Default_ParGen_Settings();
    settings.DMX_DMX = DMX_In;
    // Surrounding spaces in SM4 and an empty GAT2 must survive the round trip, so the reader
    // neither trims present text nor replaces it with a default.
    settings.Edit(ParGenEdit::SM4) = " 7 ";
    settings.Edit(ParGenEdit::GAT2) = "";
    settings.EN_GAT = true;
    Save_ParGen_Settings(file, settings, false);
    EXPECT_EQ(Read_ParGen_Settings(file), settings);
}

TEST(ParGenReader, MissingFileGivesTheDefaults) {
    TempFolder folder;
    const ParGenSettings settings = Read_ParGen_Settings(folder.Path() / "ParGen.xml");
    EXPECT_EQ(settings, Default_ParGen_Settings());
    EXPECT_EQ(settings.DMX_DMX, DMX_Out);
    EXPECT_EQ(settings.Edit(ParGenEdit::IP4), "5");
    EXPECT_EQ(settings.Edit(ParGenEdit::SM4), "0");
    EXPECT_EQ(settings.Edit(ParGenEdit::GAT4), "1");
    EXPECT_EQ(settings.Edit(ParGenEdit::Port), "502");
    EXPECT_FALSE(settings.EN_GAT);
    EXPECT_FALSE(settings.DMX_Map);
}

TEST(ParGenReader, DirectionIndex) {
    struct Case {
        std::string Text;
        int Expected;
    };
    // "0" reads as In and "1" as Out. Other numbers, negatives included, read as None, while text
    // that is not a number, including " 0" with its leading space, reads as Out.
    const Case cases[] = {{"0", DMX_In},   {"1", DMX_Out},   {"abc", DMX_Out}, {"", DMX_Out},
                          {"5", DMX_None}, {"-1", DMX_None}, {"-7", DMX_None}, {" 0", DMX_Out}};
    TempFolder folder;
    for (const Case& c : cases) {
        const fs::path file = folder.Write("ParGen.xml", File_With("<DMX_DMX>" + c.Text + "</DMX_DMX>"));
        EXPECT_EQ(Read_ParGen_Settings(file).DMX_DMX, c.Expected) << '"' << c.Text << '"';
    }
}

TEST(ParGenReader, FlagsAreSetOnlyByExactlyOne) {
    struct Case {
        std::string Text;
        bool Expected;
    };
    // Only the exact text "1" sets a flag, so "01", " 1" and "true" leave it off.
    const Case cases[] = {{"1", true},     {"0", false}, {"01", false},
                          {"true", false}, {"", false},  {" 1", false}};
    TempFolder folder;
    for (const Case& c : cases) {
        const fs::path file = folder.Write(
            "ParGen.xml", File_With("<Modbus_TCP_Slave_EN_GAT>" + c.Text + "</Modbus_TCP_Slave_EN_GAT>" +
                                    "<Modbus_TCP_Slave_DMX_Map>" + c.Text + "</Modbus_TCP_Slave_DMX_Map>"));
        const ParGenSettings settings = Read_ParGen_Settings(file);
        EXPECT_EQ(settings.EN_GAT, c.Expected) << '"' << c.Text << '"';
        EXPECT_EQ(settings.DMX_Map, c.Expected) << '"' << c.Text << '"';
    }
}

TEST(ParGenReader, EachSettingFallsBackAlone) {
    TempFolder folder;
    // The root name is not checked here ("Other"), and the trailing comment after the root is
    // allowed. Each setting is resolved on its own: with two IP1 elements the first one wins, IP2
    // holds an element instead of text and gets its default, and the absent IP3 gets its default
    // too.
    const fs::path file =
        folder.Write("ParGen.xml",
                     "<Other><Modbus_TCP_Slave_IP1>007</Modbus_TCP_Slave_IP1>"
                     "<Modbus_TCP_Slave_IP1>10</Modbus_TCP_Slave_IP1>"       // only the first counts
                     "<Modbus_TCP_Slave_IP2><x>1</x></Modbus_TCP_Slave_IP2>" // not plain text
                     "<Modbus_TCP_Slave_Port>abc</Modbus_TCP_Slave_Port>"    // not checked when read
                     "<DMX_Num_Channels/>"                                   // empty text is a value
                     "<Extra>9</Extra></Other><!--SW_VERSION = 1.000-->");
    const ParGenSettings settings = Read_ParGen_Settings(file);
    EXPECT_EQ(settings.Edit(ParGenEdit::IP1), "007");
    EXPECT_EQ(settings.Edit(ParGenEdit::IP2), "168");
    EXPECT_EQ(settings.Edit(ParGenEdit::Port), "abc");
    EXPECT_EQ(settings.Edit(ParGenEdit::DMX_Num_Channels), "");
    EXPECT_EQ(settings.Edit(ParGenEdit::IP3), "0");
}

TEST(ParGenReader, RootMustBeTheFirstTopLevelNode) {
    const std::string body = File_With("<Modbus_TCP_Slave_Port>600</Modbus_TCP_Slave_Port>");
    // Anything before the root, whether a declaration, a comment or a processing instruction,
    // makes the reader return all defaults, even though the same body read alone gives port 600.
    const std::string prefixes[] = {"<?xml version=\"1.0\"?>", "<!--c-->", "<?pi x?>"};
    TempFolder folder;
    for (const std::string& prefix : prefixes) {
        const fs::path file = folder.Write("ParGen.xml", prefix + body);
        EXPECT_EQ(Read_ParGen_Settings(file), Default_ParGen_Settings()) << prefix;
    }
    const fs::path plain = folder.Write("ParGen.xml", body);
    EXPECT_EQ(Read_ParGen_Settings(plain).Edit(ParGenEdit::Port), "600");
}

TEST(ParGenReader, DamagedFileNamesLineAndColumn) {
    TempFolder folder;
    const fs::path file = folder.Write("ParGen.xml", "<Par_Gen>\n<DMX_DMX>1</DMX>\n</Par_Gen>");
    try {
        Read_ParGen_Settings(file);
        FAIL() << "no error raised";
    } catch (const FileError& error) {
        const std::string text = error.what();
        EXPECT_NE(text.find(file.string()), std::string::npos) << text;
        EXPECT_NE(text.find("line 2"), std::string::npos) << text;
    }
}

TEST(ParGenSave, KeepsTheDamagedFileAsBad) {
    TempFolder folder;
    const std::string damaged = "<Par_Gen><DMX_DMX>1</DMX";
    const fs::path file = folder.Write("ParGen.xml", damaged);
    // With the keep flag set, the damaged bytes go to ParGen.xml.bad before the defaults replace
    // the file.
    Save_ParGen_Settings(file, Default_ParGen_Settings(), true);
    EXPECT_EQ(folder.Read("ParGen.xml.bad"), damaged);
    EXPECT_EQ(folder.Read("ParGen.xml"), Fixture("defaults.xml"));

    Save_ParGen_Settings(file, Default_ParGen_Settings(), false);
    EXPECT_EQ(folder.Read("ParGen.xml.bad"), damaged) << "an ordinary save leaves the kept copy alone";
}

TEST(ParGenSave, NoBadCopyWithoutAFile) {
    TempFolder folder;
    // When no file exists there is nothing to keep, so no .bad file is created even with the flag
    // set.
    Save_ParGen_Settings(folder.Path() / "ParGen.xml", Default_ParGen_Settings(), true);
    EXPECT_FALSE(fs::exists(folder.Path() / "ParGen.xml.bad"));
}

TEST(ParGenSave, FailureLeavesTheOldFile) {
    TempFolder folder;
    const fs::path file = folder.Write("ParGen.xml", "old");
    // With write permission removed the save must throw FileError and leave the old content
    // untouched.
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::remove);
    EXPECT_THROW(Save_ParGen_Settings(file, Default_ParGen_Settings(), false), FileError);
    EXPECT_EQ(folder.Read("ParGen.xml"), "old");
}

TEST(ParGenChecks, Bounds) {
    struct Case {
        ParGenEdit Edit;
        std::string Text;
        std::optional<int> Message;
    };
    // Channel counts must be whole numbers from 24 to 512. Octets accept 0 to 255, leading zeros
    // included. Ports 0 and 65535 pass, while 10000 is refused, as are negative or overflowing
    // values. Each field has its own message number, as IP4 gives 1034 and SM1 gives 1035.
    const Case cases[] = {
        {ParGenEdit::DMX_Num_Channels, "24", std::nullopt},
        {ParGenEdit::DMX_Num_Channels, "512", std::nullopt},
        {ParGenEdit::DMX_Num_Channels, "23", 1011},
        {ParGenEdit::DMX_Num_Channels, "513", 1011},
        {ParGenEdit::DMX_Num_Channels, "", 1011},
        {ParGenEdit::DMX_Num_Channels, "abc", 1011},
        {ParGenEdit::DMX_Num_Channels, "5.12", 1011},
        {ParGenEdit::IP1, "0", std::nullopt},
        {ParGenEdit::IP2, "255", std::nullopt},
        {ParGenEdit::IP3, "007", std::nullopt},
        {ParGenEdit::IP4, "256", 1034},
        {ParGenEdit::SM1, "-1", 1035},
        {ParGenEdit::SM4, "x", 1038},
        {ParGenEdit::GAT1, "256", 1039},
        {ParGenEdit::GAT4, "", 1042},
        {ParGenEdit::Port, "0", std::nullopt},
        {ParGenEdit::Port, "65535", std::nullopt},
        {ParGenEdit::Port, "10000", 1043},
        {ParGenEdit::Port, "65536", 1043},
        {ParGenEdit::Port, "-5", 1043},
        {ParGenEdit::Port, "99999999999", 1043},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Check_ParGen_Edit(c.Edit, c.Text, true), c.Message) << '"' << c.Text << '"';
}

TEST(ParGenChecks, GatewayOctetsOnlyWhileEnabled) {
    for (ParGenEdit edit : {ParGenEdit::GAT1, ParGenEdit::GAT2, ParGenEdit::GAT3, ParGenEdit::GAT4}) {
        // While the gateway flag is off, gateway octets are not checked at all, even 999.
        EXPECT_EQ(Check_ParGen_Edit(edit, "999", false), std::nullopt);
        EXPECT_TRUE(Check_ParGen_Edit(edit, "abc", true).has_value());
    }
}

TEST(ParGenChecks, OnlyTheFirstFailureInOrderIsReported) {
    ParGenSettings settings = Default_ParGen_Settings();
    EXPECT_EQ(Controllo_Dati(settings), std::nullopt);

    settings.Edit(ParGenEdit::Port) = "10000";
    settings.Edit(ParGenEdit::GAT3) = "abc";
    settings.Edit(ParGenEdit::SM2) = "300";
    settings.Edit(ParGenEdit::DMX_Num_Channels) = "1";
    // The failures come in field order, not in the order they were set: first the channel count,
    // then SM2, then the port. Each pass sets the reported field to "24", which is valid for all
    // three, so the next failure shows.
    const int expected[] = {1011, 1036, 1043};
    for (int message : expected) {
        auto failure = Controllo_Dati(settings);
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->Message, message);
        settings.Edit(failure->Edit) = "24";
    }
    EXPECT_EQ(Controllo_Dati(settings), std::nullopt) << "the gateway is off, so abc passes";
    // Once the gateway is enabled, the "abc" in GAT3 is checked and reported.
    settings.EN_GAT = true;
    ASSERT_TRUE(Controllo_Dati(settings).has_value());
    EXPECT_EQ(Controllo_Dati(settings)->Message, 1041);
}

TEST(ParGenChecks, NoCheckLooksAtTwoFields) {
    ParGenSettings settings = Default_ParGen_Settings();
    for (ParGenEdit edit : {ParGenEdit::IP1, ParGenEdit::IP2, ParGenEdit::IP3, ParGenEdit::IP4})
        settings.Edit(edit) = "0";
    settings.Edit(ParGenEdit::SM1) = "0";
    settings.Edit(ParGenEdit::SM3) = "0";
    // Every field is judged alone, so an all-zero address beside a zero mask still passes.
    EXPECT_EQ(Controllo_Dati(settings), std::nullopt);
}

} // namespace
} // namespace ordinor
