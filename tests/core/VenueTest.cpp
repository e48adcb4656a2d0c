/*
 * Exercises the venue tools, which treat each subfolder of a PROJECTS folder as one converter
 * project. The tests cover reading the projects into rows, checking rows against network rules,
 * CSV export and import, numbered series from a template, writing plans and compiling many
 * projects. The Venue helper owns a temporary folder; Add saves a ParGen.xml built from a Project
 * given in dotted text and, by default, compiles it so the image in bin matches. Tests read rows
 * back with Read_Venue, run Check_Venue, or pass rows to Plan_Import, Plan_Series or Plan_Edits.
 * Write_Venue_Plan applies the resulting VenuePlan, and refusals are compared through their
 * English texts.
 */
#include "core/common/FileError.h"
#include "core/common/WholeFile.h"
#include "core/editors/DmxDefaults.h"
#include "core/lang/StringTable.h"
#include "core/venue/VenueChanges.h"
#include "core/venue/VenueCompile.h"
#include "core/venue/VenueCsv.h"
#include "core/venue/VenueRules.h"
#include "core/venue/VenueSheet.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace ordinor {
namespace {

namespace fs = std::filesystem;

// A project's communication settings in the dotted form people write them.
struct Project {
    // Field order matters: cases write {name, address, mask, gateway, port} and leave out trailing
    // fields to take these defaults.
    std::string Name = {};
    std::string Address = "10.0.0.10";
    std::string Mask = "255.255.255.0";
    std::string Gateway = {}; // empty: not ticked
    std::string Port = "502";
};

void Put_Octets(ParGenSettings& settings, ParGenEdit first, const std::string& dotted) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const std::size_t dot = dotted.find('.', start);
        settings.Edit(static_cast<ParGenEdit>(static_cast<std::size_t>(first) + i)) =
            dotted.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        // On the fourth piece, dot is npos and start wraps to zero, but the loop ends there, so
        // start is not read again.
        start = dot + 1;
    }
}

ParGenSettings Settings_Of(const Project& project) {
    // Starting from the defaults means that every field the Project does not name keeps its
    // default value.
    ParGenSettings settings = Default_ParGen_Settings();
    Put_Octets(settings, ParGenEdit::IP1, project.Address);
    Put_Octets(settings, ParGenEdit::SM1, project.Mask);
    if (!project.Gateway.empty())
        Put_Octets(settings, ParGenEdit::GAT1, project.Gateway);
    // EN_GAT follows whether a gateway was given. With no gateway, the gateway octets stay at
    // their defaults.
    settings.EN_GAT = !project.Gateway.empty();
    settings.Edit(ParGenEdit::Port) = project.Port;
    return settings;
}

class Venue {
public:
    // PROJECTS is created at once so Read_Venue finds it even before any project is added.
    Venue() { fs::create_directories(Projects()); }
    fs::path Projects() const { return folder_.Path() / "PROJECTS"; }
    fs::path Folder(const std::string& name) const { return Projects() / name; }

    // bin is created before saving so that compiling has a place for the image. With compiled
    // false, the project has no image, which the image-state tests count as Missing.
    void Add(const Project& project, bool compiled = true) {
        fs::create_directories(Folder(project.Name) / "bin");
        Save_ParGen_Settings(Folder(project.Name) / "ParGen.xml", Settings_Of(project), false);
        if (compiled)
            Compile(project.Name);
    }
    void Compile(const std::string& name) {
        // An ASSERT inside a helper returns only from the helper, not from the calling test. An
        // empty Error means the single named project compiled.
        ASSERT_EQ(Compile_Projects(Projects(), {name})[0].Error, "");
    }
    // Paths are relative to PROJECTS, so "Hall A/ParGen.xml" names a file inside a project folder.
    void Write(const std::string& relative, const std::string& text) { folder_.Write("PROJECTS/" + relative, text); }
    std::string Read(const std::string& relative) const { return folder_.Read("PROJECTS/" + relative); }

    std::vector<VenueRow> Rows() const { return Read_Venue(Projects()); }
    std::vector<VenueProblem> Problems() const {
        const auto rows = Rows();
        return Check_Venue(rows);
    }

private:
    test::TempFolder folder_;
};

StringTable English() {
    StringTable table;
    table.Fill_Default_Strings();
    return table;
}

// "rule: names" for each problem, so a table of cases reads as the output does.
std::vector<std::string> Summary(const std::vector<VenueProblem>& problems) {
    std::vector<std::string> lines;
    for (const VenueProblem& problem : problems) {
        // Rule_Name gives the short rule name, such as same-address. Names follow in the problem's
        // own order.
        std::string line(Rule_Name(problem.Rule));
        line += ":";
        for (const std::string& name : problem.Projects)
            line += " " + name;
        lines.push_back(line);
    }
    return lines;
}

// Stricter than the update dialog's split: leading zeros, spaces inside the text, four-digit parts
// and signs are refused. Surrounding spaces are trimmed, and Ipv4_Text prints the address without
// them.
TEST(VenueAddress, ParsesOnlyPlainDottedQuads) {
    const std::map<std::string, bool> cases = {
        {"192.168.2.10", true}, {" 10.0.0.1 ", true}, {"0.0.0.0", true},     {"255.255.255.255", true},
        {"1.2.3", false},       {"1.2.3.4.5", false}, {"010.0.0.1", false},  {"1.2.3.256", false},
        {"1..2.3", false},      {"1.2.3.-4", false},  {"1.2.3.4 x", false},  {"", false},
        {"1.2. 3.4", false},    {"+1.2.3.4", false},  {"1.2.3.0x1", false},  {"1234.2.3.4", false},
    };
    for (const auto& [text, accepted] : cases)
        EXPECT_EQ(Parse_Ipv4(text).has_value(), accepted) << text;
    EXPECT_EQ(Ipv4_Text(*Parse_Ipv4(" 10.20.30.40")), "10.20.30.40");
}

TEST(VenueAddress, MasksAndHosts) {
    const auto ip = [](const char* text) { return *Parse_Ipv4(text); };
    EXPECT_TRUE(Is_Valid_Mask(ip("255.255.255.0")));
    EXPECT_TRUE(Is_Valid_Mask(ip("255.255.255.255")));
    EXPECT_TRUE(Is_Valid_Mask(ip("128.0.0.0")));
    EXPECT_FALSE(Is_Valid_Mask(ip("0.0.0.0")));
    EXPECT_FALSE(Is_Valid_Mask(ip("255.0.255.0")));
    EXPECT_FALSE(Is_Valid_Mask(ip("255.255.255.1")));
    EXPECT_TRUE(Has_Network_And_Broadcast(ip("255.255.255.252")));
    EXPECT_FALSE(Has_Network_And_Broadcast(ip("255.255.255.254")));
    EXPECT_FALSE(Has_Network_And_Broadcast(ip("255.255.255.255")));
    // Refused hosts come from the 0, loopback, multicast and 240-and-above ranges. The accepted
    // hosts sit just inside the unicast ranges on each side of 127 and just below 224.
    for (const char* host : {"0.1.2.3", "127.0.0.1", "224.0.0.5", "239.1.1.1", "240.0.0.1", "255.255.255.255"})
        EXPECT_FALSE(Is_Unicast_Host(ip(host))) << host;
    for (const char* host : {"1.0.0.1", "126.255.255.254", "128.0.0.1", "223.255.255.254"})
        EXPECT_TRUE(Is_Unicast_Host(ip(host))) << host;
}

// A name must survive both file systems. Trailing spaces and dots, characters Windows forbids,
// control characters and text that is not UTF-8 are refused. Device names are refused in any case
// and with any extension, as in nul, Con, LPT9.log and aux .x. COM10 and CONSOLE pass because only
// the exact device names are reserved.
TEST(VenueNames, PortableOnBothSystems) {
    const std::map<std::string, bool> cases = {
        {"Hall A", true},   {"Bühne 2", true}, {"a.b", true},      {".hidden", true},  {"CONSOLE", true},
        {"COM10", true},    {"Hall A ", false}, {"Hall.", false},  {"", false},        {"..", false},
        {"a/b", false},     {"a\\b", false},    {"a:b", false},    {"a*b", false},     {"a?b", false},
        {"a\"b", false},    {"a<b", false},     {"a|b", false},    {"tab\tx", false},  {"nul", false},
        {"NUL.txt", false}, {"Con", false},     {"com1", false},   {"LPT9.log", false}, {"aux .x", false},
        {"\xFF", false},
    };
    for (const auto& [name, portable] : cases)
        EXPECT_EQ(Is_Portable_Project_Name(name), portable) << name;
}

TEST(VenueSheetTest, RowsCarryWhatTheImageCarries) {
    Venue venue;
    // B is written and compiled, so its row has a stored image to compare against.
    venue.Add({"B", "10.0.0.11", "255.255.255.0", "10.0.0.1", "502"});
    // Elements missing from a hand-written file take the image's fallbacks, not the editor's.
    venue.Write("a/ParGen.xml", "<Par_Gen><Modbus_TCP_Slave_Port>503</Modbus_TCP_Slave_Port>"
                                "<DMX_DMX>0</DMX_DMX><DMX_Num_Channels>100</DMX_Num_Channels></Par_Gen>");
    // A folder without ParGen.xml is still listed as a row, but it is not Configured.
    fs::create_directories(venue.Folder("Empty"));
    // The XML cannot be parsed, so the row is kept with an error instead of values.
    venue.Write("Broken/ParGen.xml", "<Par_Gen><unclosed></Par_Gen>");

    const auto rows = venue.Rows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].Name, "a"); // names sort without regard to case
    EXPECT_EQ(rows[1].Name, "B");
    EXPECT_EQ(rows[2].Name, "Broken");
    EXPECT_EQ(rows[3].Name, "Empty");

    const VenueValues& a = rows[0].Values;
    // The hand-written file has no address elements, so the row shows the image's fallback address
    // and mask.
    EXPECT_EQ(Ipv4_Text(a.Address), "192.168.2.205");
    EXPECT_EQ(Ipv4_Text(a.Mask), "255.255.255.0");
    EXPECT_FALSE(a.Gateway);
    EXPECT_EQ(a.Port, 503);
    // A DMX_DMX of 0 reads as the in direction, and Channels comes from DMX_Num_Channels.
    EXPECT_TRUE(a.Direction_In);
    EXPECT_EQ(a.Channels, 100);
    // Project a was never compiled, so its image state is Missing.
    EXPECT_EQ(Image_State(rows[0]), ImageState::Missing);

    EXPECT_EQ(Ipv4_Text(*rows[1].Values.Gateway), "10.0.0.1");
    EXPECT_EQ(Image_State(rows[1]), ImageState::Ok);
    EXPECT_NE(rows[2].Error.find("ParGen.xml"), std::string::npos) << rows[2].Error;
    EXPECT_FALSE(rows[3].Configured);

    // The row's values are those an image compiled now holds.
    EXPECT_EQ(*rows[1].Stored_Image, Expected_Image(rows[1]));
}

// Covers four relations between image and settings. Compiled and untouched is Ok. Settings saved
// after compiling, as when Old gets a new address, is Outdated. A bank.bin cut short is Outdated
// rather than Missing. A project never compiled is Missing.
TEST(VenueSheetTest, ImageStates) {
    Venue venue;
    venue.Add({"Ok"});
    venue.Add({"Old"});
    venue.Add({"Short"});
    venue.Add({"None"}, false);
    Save_ParGen_Settings(venue.Folder("Old") / "ParGen.xml", Settings_Of({"Old", "10.0.0.99"}), false);
    venue.Write("Short/bin/bank.bin", "tiny");

    std::map<std::string, ImageState> states;
    for (const VenueRow& row : venue.Rows())
        states[row.Name] = Image_State(row);
    EXPECT_EQ(states, (std::map<std::string, ImageState>{{"None", ImageState::Missing},
                                                         {"Ok", ImageState::Ok},
                                                         {"Old", ImageState::Outdated},
                                                         {"Short", ImageState::Outdated}}));
}

TEST(VenueSheetTest, MissingProjectsFolderIsAnError) {
    test::TempFolder folder;
    // Read_Venue needs the PROJECTS folder itself. When it is absent, the call throws rather than
    // returning no rows.
    EXPECT_THROW(Read_Venue(folder.Path() / "PROJECTS"), FileError);
}

TEST(VenueRulesTest, EachRule) {
    struct Case {
        const char* Why;
        std::vector<Project> Projects;
        std::vector<std::string> Expected;
    };
    const std::vector<Case> cases = {
        {"a clean venue", {{"A", "10.0.0.10"}, {"B", "10.0.0.11"}}, {}},
        {"three share one address",
         {{"A", "10.0.0.10"}, {"B", "10.0.0.10"}, {"C", "10.0.0.10"}, {"D", "10.0.0.11"}},
         {"same-address: A B C"}},
        {"network and broadcast addresses",
         {{"A", "10.0.0.0"}, {"B", "10.0.0.255"}, {"C", "10.0.0.3", "255.255.255.252"}},
         {"network-address: A", "broadcast-address: B", "broadcast-address: C"}},
        {"/31 and /32 have neither",
         {{"A", "10.0.0.0", "255.255.255.254"}, {"B", "10.0.0.255", "255.255.255.255"}},
         {}},
        {"not unicast",
         {{"A", "0.0.0.5"}, {"B", "127.0.0.5"}, {"C", "224.0.0.5"}, {"D", "240.0.0.5"}},
         {"not-unicast: A", "not-unicast: B", "not-unicast: C", "not-unicast: D"}},
        {"bad masks", {{"A", "10.0.0.10", "255.0.255.0"}, {"B", "10.0.0.11", "0.0.0.0"}}, {"bad-mask: A", "bad-mask: B"}},
        {"an address is another's gateway",
         {{"A", "10.0.0.1"}, {"B", "10.0.0.11", "255.255.255.0", "10.0.0.1"}},
         {"address-is-gateway: A B"}},
        {"an unticked gateway is no gateway",
         {{"A", "10.0.0.1"}, {"B", "10.0.0.11"}},
         {}},
        {"reserved port", {{"A", "10.0.0.10", "255.255.255.0", "", "10000"}}, {"port-reserved: A"}},
        {"invalid settings name the field",
         {{"A", "10.0.0.300"}, {"B", "10.0.0.11", "255.255.255.0", "", "70000"}},
         {"invalid-setting: A", "invalid-setting: B"}},
        {"gateway outside the subnet",
         {{"A", "10.0.0.10", "255.255.255.0", "10.0.1.1"}},
         {"gateway-outside-subnet: A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Why);
        // A fresh venue for each case keeps one case's projects out of another case's rules.
        Venue venue;
        for (const Project& project : c.Projects)
            venue.Add(project);
        EXPECT_EQ(Summary(venue.Problems()), c.Expected);
    }
}

TEST(VenueRulesTest, UnreadableUnconfiguredAndImageWarnings) {
    Venue venue;
    venue.Add({"A", "10.0.0.10"});
    venue.Add({"Fresh", "10.0.0.11"}, false);
    venue.Add({"Stale", "10.0.0.12"});
    // Saving new settings after compiling makes Stale's stored image outdated.
    Save_ParGen_Settings(venue.Folder("Stale") / "ParGen.xml", Settings_Of({"Stale", "10.0.0.13"}), false);
    venue.Write("Broken/ParGen.xml", "not xml at all <");
    // A project without ParGen.xml takes part in no other rule: its fallback address is no duplicate.
    fs::create_directories(venue.Folder("Blank1"));
    fs::create_directories(venue.Folder("Blank2"));

    const auto problems = venue.Problems();
    // The expected list also fixes the order in which Check_Venue reports these problems.
    EXPECT_EQ(Summary(problems), (std::vector<std::string>{"unreadable: Broken", "image-missing: Fresh",
                                                          "image-outdated: Stale", "not-configured: Blank1",
                                                          "not-configured: Blank2"}));
    EXPECT_TRUE(Has_Errors(problems));
    // Only the unreadable project counts as an error. Once it is dropped, the image and
    // configuration warnings that remain make Has_Errors false.
    EXPECT_FALSE(Has_Errors(std::span(problems).subspan(1)));
}

// Project names in a text follow the rows' sorted order, so Hall A comes before Hall B although B
// was added first. The invalid-setting text quotes the field and its value exactly as typed.
TEST(VenueRulesTest, TextsNameProjectsFieldAndAddress) {
    Venue venue;
    venue.Add({"Hall B", "10.0.0.10"});
    venue.Add({"Hall A", "10.0.0.10"});
    venue.Add({"Hall C", "10.0.0.11", "255.255.255.0", "", "70000"});
    const StringTable strings = English();
    std::vector<std::string> texts;
    for (const VenueProblem& problem : venue.Problems())
        texts.push_back(Problem_Text(problem, strings));
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "Hall A, Hall B: the converters get the same address 10.0.0.10",
                         "Hall C: a setting fails the check of Set Communication: Port = \"70000\""}));
}

#ifndef _WIN32
// A project folder that is a symbolic link is listed with an error instead of being read, and it
// sorts before Real.
TEST(VenueSheetTest, LinkedProjectFolderIsARowWithItsReason) {
    Venue venue;
    venue.Add({"Real", "10.0.0.10"});
    fs::create_directory_symlink(venue.Folder("Real"), venue.Folder("Linked"));
    const auto rows = venue.Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Name, "Linked");
    EXPECT_NE(rows[0].Error.find("symbolic link"), std::string::npos);
    // The linked row is not counted twice against the real one.
    EXPECT_EQ(Summary(Check_Venue(rows)), (std::vector<std::string>{"unreadable: Linked"}));
}
#endif

// ---- CSV -------------------------------------------------------------------------------------------

TEST(VenueCsvTest, ExportThenImportGivesTheSameSheet) {
    // Exporting, importing and planning over the same rows must leave every row's values and
    // settings unchanged, including for a name that contains a comma.
    Venue venue;
    venue.Add({"Hall, A", "10.0.0.10", "255.255.255.0", "10.0.0.1", "503"});
    venue.Add({"Hall B", "10.0.0.11"});
    const auto rows = venue.Rows();
    const std::string csv = Venue_To_Csv(rows);
    // The export begins with a UTF-8 byte-order mark and ends each line with CRLF.
    EXPECT_TRUE(csv.starts_with("\xEF\xBB\xBFName,Address,Mask,Gateway,Port,Direction,Channels,Map\r\n"));
    // A name containing a comma is quoted. The direction, channels and map columns show the
    // default settings that Settings_Of leaves in place.
    EXPECT_NE(csv.find("\"Hall, A\",10.0.0.10,255.255.255.0,10.0.0.1,503,OUT,512,0\r\n"), std::string::npos);

    const VenueCsvImport imported = Venue_From_Csv(csv);
    ASSERT_FALSE(imported.Refusal) << Refusal_Text(*imported.Refusal, English());
    // An empty template name is enough here, because every imported name already exists and
    // nothing new is created.
    const auto plan = Plan_Import(venue.Projects(), rows, imported.Entries, "");
    ASSERT_TRUE(std::holds_alternative<VenuePlan>(plan));
    const VenuePlan& written = std::get<VenuePlan>(plan);
    ASSERT_EQ(written.Result.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(written.Result[i].Values, rows[i].Values) << rows[i].Name;
        EXPECT_EQ(written.Result[i].Settings, rows[i].Settings) << rows[i].Name;
    }
}

TEST(VenueCsvTest, ReadsWhatSpreadsheetsSave) {
    // No byte-order mark, LF, a blank line, quoted fields, a lower-case header, IN, an empty gateway.
    const auto imported = Venue_From_Csv("name, address ,Mask,Gateway,Port,Direction,Channels,Map\n"
                                         "\"A\",\"10.0.0.5\",255.255.0.0,,502,in,24,1\n"
                                         ",,,,,,,\n"
                                         "B,10.0.0.6,255.255.0.0,10.0.0.1,\"502\",OUT,512,0");
    ASSERT_FALSE(imported.Refusal);
    ASSERT_EQ(imported.Entries.size(), 2u);
    EXPECT_EQ(imported.Entries[0].Name, "A");
    EXPECT_TRUE(imported.Entries[0].Direction_In);
    EXPECT_FALSE(imported.Entries[0].Gateway);
    EXPECT_TRUE(imported.Entries[0].Map);
    EXPECT_EQ(imported.Entries[1].Line, 4);
    EXPECT_EQ(Ipv4_Text(*imported.Entries[1].Gateway), "10.0.0.1");
}

TEST(VenueCsvTest, RefusalsNameTheLineAndReason) {
    const std::string header = "Name,Address,Mask,Gateway,Port,Direction,Channels,Map\r\n";
    struct Case {
        std::string Text;
        std::string Expected;
    };
    // The header must give the columns in this order. Every line needs exactly eight fields. Port
    // and channel refusals reuse the settings check's own messages. A header with no lines after
    // it is refused as holding no projects.
    const std::vector<Case> cases = {
        {"Name,Mask,Address,Gateway,Port,Direction,Channels,Map\r\nA,1,2,3,4,5,6,7\r\n",
         "Line 1: the first line must be the header Name,Address,Mask,Gateway,Port,Direction,Channels,Map"},
        {header + "A,10.0.0.1,255.255.255.0,,502,OUT,512\r\n",
         "Line 2: a line needs the 8 fields of the header; fields found: 7"},
        {header + "A,10.0.0.1,255.255.255.0,,502,OUT,512,0,extra\r\n",
         "Line 2: a line needs the 8 fields of the header; fields found: 9"},
        {header + "A,1.2.3,255.255.255.0,,502,OUT,512,0\r\n",
         "Line 2: not an IPv4 address (four numbers from 0 to 255, without leading zeros): Address \"1.2.3\""},
        {header + "A,010.0.0.1,255.255.255.0,,502,OUT,512,0\r\n",
         "Line 2: not an IPv4 address (four numbers from 0 to 255, without leading zeros): Address \"010.0.0.1\""},
        {header + "A,10.0.0.1,255.0.255.0,,502,OUT,512,0\r\n",
         "Line 2: not a subnet mask (a run of ones followed by zeros): Mask \"255.0.255.0\""},
        {header + "A,10.0.0.1,255.255.255.0,,70000,OUT,512,0\r\n",
         "Line 2: Error Modbus TCP Slave!! Port must be between 0 and 65535, and different from 10000: Port \"70000\""},
        {header + "A,10.0.0.1,255.255.255.0,,502,OUT,600,0\r\n",
         "Line 2: Error DMX!! Channel Number must be between 24 and 512: Channels \"600\""},
        {header + "A,10.0.0.1,255.255.255.0,,502,SIDEWAYS,512,0\r\n",
         "Line 2: the direction must be IN or OUT: Direction \"SIDEWAYS\""},
        {header + "A,10.0.0.1,255.255.255.0,,502,OUT,512,yes\r\n", "Line 2: the map must be 0 or 1: Map \"yes\""},
        {header + "../x,10.0.0.1,255.255.255.0,,502,OUT,512,0\r\n",
         "Line 2: not a project name that Windows and Linux both keep as it is: Name \"../x\""},
        {header + "CON,10.0.0.1,255.255.255.0,,502,OUT,512,0\r\n",
         "Line 2: not a project name that Windows and Linux both keep as it is: Name \"CON\""},
        {header + "\"A,10.0.0.1,255.255.255.0,,502,OUT,512,0\r\n", "Line 2: a quoted field is not closed"},
        {header + "A\xFF,10.0.0.1,255.255.255.0,,502,OUT,512,0\r\n", "Line 2: the line is not valid UTF-8"},
        {header, "the file holds no projects"},
    };
    const StringTable strings = English();
    for (const Case& c : cases) {
        const auto imported = Venue_From_Csv(c.Text);
        ASSERT_TRUE(imported.Refusal) << c.Expected;
        // A refusal returns no entries at all, not even the lines read before the failing one.
        EXPECT_TRUE(imported.Entries.empty());
        EXPECT_EQ(Refusal_Text(*imported.Refusal, strings), c.Expected);
    }
}

TEST(VenueCsvTest, AHundredThousandRowsAreRefusedAtTheFirstOneTooMany) {
    std::string text = "Name,Address,Mask,Gateway,Port,Direction,Channels,Map\n";
    for (int i = 0; i < 100000; ++i)
        text += "P" + std::to_string(i) + ",10." + std::to_string(i / 65536) + "." + std::to_string(i / 256 % 256) +
                "." + std::to_string(i % 256) + ",255.0.0.0,,502,OUT,512,0\n";
    const auto imported = Venue_From_Csv(text);
    ASSERT_TRUE(imported.Refusal);
    EXPECT_EQ(Refusal_Text(*imported.Refusal, English()), "Line 1002: an import brings at most 1000 projects at a time");
    // 1000 are taken.
    const std::size_t line_1002 = [&] {
        std::size_t at = 0;
        for (int line = 1; line < 1002; ++line)
            at = text.find('\n', at) + 1;
        return at;
    }();
    EXPECT_FALSE(Venue_From_Csv(text.substr(0, line_1002)).Refusal);
}

// ---- import ----------------------------------------------------------------------------------------

TEST(VenueImportTest, ReplacesSettingsKeepsDefaultsAndCreatesFromTemplate) {
    // The import matches an existing project without regard to case, so hall a updates Hall A. The
    // unmatched Hall C is created from the template.
    Venue venue;
    venue.Add({"Hall A", "10.0.0.10", "255.255.255.0", "10.0.0.1"});
    venue.Add({"Template", "10.0.0.20"});
    const std::string dmx_a = Dmx_Defaults_Xml_Text(std::vector<DmxRow>(512, DmxRow{"7", "dimmer"}));
    venue.Write("Hall A/DMX_Default_Values.xml", dmx_a);
    venue.Write("Template/DMX_Default_Values.xml",
                Dmx_Defaults_Xml_Text(std::vector<DmxRow>(512, DmxRow{"42", "spot"})));

    const auto imported = Venue_From_Csv("Name,Address,Mask,Gateway,Port,Direction,Channels,Map\r\n"
                                         "hall a,10.0.0.30,255.255.255.0,,503,IN,100,1\r\n"
                                         "Hall C,10.0.0.31,255.255.255.0,10.0.0.1,502,OUT,512,0\r\n");
    ASSERT_FALSE(imported.Refusal);
    const auto plan = Plan_Import(venue.Projects(), venue.Rows(), imported.Entries, "Template");
    ASSERT_TRUE(std::holds_alternative<VenuePlan>(plan));
    Write_Venue_Plan(venue.Projects(), std::get<VenuePlan>(plan));

    // The existing project keeps its folder's name, its DMX defaults and its stored gateway octets.
    const ParGenSettings a = Read_ParGen_Settings(venue.Folder("Hall A") / "ParGen.xml");
    EXPECT_EQ(a.Edit(ParGenEdit::IP4), "30");
    EXPECT_EQ(a.Edit(ParGenEdit::Port), "503");
    EXPECT_EQ(a.DMX_DMX, DMX_In);
    // The line's empty gateway unticks EN_GAT but does not clear the octets.
    EXPECT_FALSE(a.EN_GAT);
    EXPECT_EQ(a.Edit(ParGenEdit::GAT4), "1");
    EXPECT_TRUE(a.DMX_Map);
    EXPECT_EQ(venue.Read("Hall A/DMX_Default_Values.xml"), dmx_a);

    // The new one is the template's, with the line's settings.
    const auto rows = venue.Rows();
    const auto c = std::find_if(rows.begin(), rows.end(), [](const VenueRow& row) { return row.Name == "Hall C"; });
    ASSERT_NE(c, rows.end());
    EXPECT_EQ(Ipv4_Text(c->Values.Address), "10.0.0.31");
    // The last of the 512 DMX default bytes holds the template's value 42, which shows that the
    // template's defaults reached the new project.
    EXPECT_EQ(c->Bank.Dmx_Default_Bytes[511], 42);
    EXPECT_TRUE(fs::is_directory(venue.Folder("Hall C") / "bin"));
}

// Each refusal is checked by the start of its text and by the disk: no New folder exists, and
// Existing's ParGen.xml is unchanged byte for byte.
TEST(VenueImportTest, RefusedImportsWriteNothing) {
    const std::string header = "Name,Address,Mask,Gateway,Port,Direction,Channels,Map\r\n";
    struct Case {
        std::string Csv;
        std::string Template;
        std::string Expected;
    };
    // Names repeated within the sheet are found without regard to case. A sheet whose result would
    // break a rule is refused with that rule's own text. A name that matches an unreadable project
    // or a plain file is refused.
    const std::vector<Case> cases = {
        {header + "New,10.0.0.40,255.255.255.0,,502,OUT,512,0\r\nnew,10.0.0.41,255.255.255.0,,502,OUT,512,0\r\n", "",
         "Line 3: the name is given twice: new"},
        {header + "New,10.0.0.10,255.255.255.0,,502,OUT,512,0\r\n", "",
         "Line 2: the sheet would have an error: Existing, New: the converters get the same address 10.0.0.10"},
        {header + "New,10.0.0.255,255.255.255.0,,502,OUT,512,0\r\n", "",
         "Line 2: the sheet would have an error: New: the address is its subnet's broadcast address: 10.0.0.255"},
        {header + "New,10.0.0.40,255.255.255.0,,502,OUT,512,0\r\n", "Nowhere",
         "the template project does not exist: Nowhere"},
        {header + "Broken,10.0.0.40,255.255.255.0,,502,OUT,512,0\r\n", "",
         "Line 2: a project of the sheet cannot be read: "},
        {header + "Afile,10.0.0.40,255.255.255.0,,502,OUT,512,0\r\n", "",
         "Line 2: a project of that name already exists: Afile"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Expected);
        Venue venue;
        venue.Add({"Existing", "10.0.0.10"});
        venue.Write("Broken/ParGen.xml", "<");
        venue.Write("Afile", "a file, not a project");
        const std::string before = venue.Read("Existing/ParGen.xml");
        const auto imported = Venue_From_Csv(c.Csv);
        ASSERT_FALSE(imported.Refusal);
        const auto plan = Plan_Import(venue.Projects(), venue.Rows(), imported.Entries, c.Template);
        ASSERT_TRUE(std::holds_alternative<VenueRefusal>(plan));
        // Only the start of the text is compared, because the unreadable case ends with the
        // parser's own message.
        EXPECT_TRUE(Refusal_Text(std::get<VenueRefusal>(plan), English()).starts_with(c.Expected))
            << Refusal_Text(std::get<VenueRefusal>(plan), English());
        EXPECT_FALSE(fs::exists(venue.Folder("New")));
        EXPECT_EQ(venue.Read("Existing/ParGen.xml"), before);
    }
}

// ---- series ----------------------------------------------------------------------------------------

TEST(VenueSeriesTest, NumbersNamesAndAddressesSkippingUsedOnes) {
    Venue venue;
    venue.Add({"Template", "10.0.0.10", "255.255.255.0", "10.0.0.1"});
    venue.Add({"Other", "10.0.0.22"});
    venue.Write("Template/DMX_Default_Values.xml", Dmx_Defaults_Xml_Text(std::vector<DmxRow>(512, DmxRow{"9", "m"})));

    const auto plan = Plan_Series(venue.Projects(), venue.Rows(), {"Template", "Bar ##", 3, "10.0.0.20", 2, 9});
    ASSERT_TRUE(std::holds_alternative<VenuePlan>(plan));
    Write_Venue_Plan(venue.Projects(), std::get<VenuePlan>(plan));

    std::map<std::string, std::string> addresses;
    for (const VenueRow& row : venue.Rows())
        addresses[row.Name] = Ipv4_Text(row.Values.Address);
    // 10.0.0.22 is taken, so the second of the series goes to .24.
    EXPECT_EQ(addresses, (std::map<std::string, std::string>{{"Bar 09", "10.0.0.20"},
                                                             {"Bar 10", "10.0.0.24"},
                                                             {"Bar 11", "10.0.0.26"},
                                                             {"Other", "10.0.0.22"},
                                                             {"Template", "10.0.0.10"}}));
    const ParGenSettings copied = Read_ParGen_Settings(venue.Folder("Bar 10") / "ParGen.xml");
    // Settings other than the address, such as the ticked gateway, are copied from the template.
    EXPECT_TRUE(copied.EN_GAT);
    EXPECT_EQ(venue.Read("Bar 10/DMX_Default_Values.xml"), venue.Read("Template/DMX_Default_Values.xml"));
}

TEST(VenueSeriesTest, RefusedWhole) {
    struct Case {
        SeriesRequest Request;
        std::string Expected;
    };
    const std::vector<Case> cases = {
        {{"Template", "Bay #", 3, "10.0.0.253", 1, 1},
         "the address would be the subnet's network or broadcast address: 10.0.0.255"},
        {{"Template", "Hall #", 2, "10.0.1.5", 1, 1}, "the address would leave the template's subnet: 10.0.1.5"},
        {{"Template", "Hall #", 3, "10.0.0.5", 1, 1}, "a project of that name already exists: Hall 2"},
        {{"Template", "Hall", 2, "10.0.0.5", 1, 1}, "the name pattern needs a # where the number goes: Hall"},
        {{"Template", "../#", 1, "10.0.0.5", 1, 1},
         "not a project name that Windows and Linux both keep as it is: ../1"},
        {{"Template", "COM#", 1, "10.0.0.5", 1, 1},
         "not a project name that Windows and Linux both keep as it is: COM1"},
        {{"Nowhere", "Hall #", 1, "10.0.0.5", 1, 1}, "the template project does not exist: Nowhere"},
        {{"Template", "Hall #", 1, "10.0.0", 1, 1},
         "not an IPv4 address (four numbers from 0 to 255, without leading zeros): 10.0.0"},
        {{"Template", "Hall #", 0, "10.0.0.5", 1, 1}, "a series makes from 1 to 1000 projects at a time: 0"},
        {{"Template", "Hall #", 1, "10.0.0.5", 0, 1}, "the count, the step and the first number must be at least 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Expected);
        Venue venue;
        venue.Add({"Template", "10.0.0.10"});
        venue.Add({"Hall 2", "10.0.0.30"});
        const auto plan = Plan_Series(venue.Projects(), venue.Rows(), c.Request);
        ASSERT_TRUE(std::holds_alternative<VenueRefusal>(plan));
        EXPECT_EQ(Refusal_Text(std::get<VenueRefusal>(plan), English()), c.Expected);
        // Because the refusal covers the whole series, even the valid first project, Hall 1, is
        // never created.
        EXPECT_FALSE(fs::exists(venue.Folder("Hall 1")));
    }
}

TEST(VenueSeriesTest, LargeNumbersAreWrittenInFull) {
    Venue venue;
    venue.Add({"T", "10.0.0.10", "255.255.0.0"});
    const auto plan = Plan_Series(venue.Projects(), venue.Rows(), {"T", "U#", 2, "10.0.1.1", 1, 99});
    ASSERT_TRUE(std::holds_alternative<VenuePlan>(plan));
    const auto& writes = std::get<VenuePlan>(plan).Writes;
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].Name, "U99");
    EXPECT_EQ(writes[1].Name, "U100");
}

// ---- writing a plan --------------------------------------------------------------------------------

TEST(VenueWriteTest, AFailureHalfWayLeavesEveryProjectAsItWas) {
    // Write_Venue_Plan applies all writes or none. When B cannot be replaced, A's file must be
    // restored, the New folder removed, and no file with .new in its name left in A.
    Venue venue;
    venue.Add({"A", "10.0.0.10"});
    venue.Add({"B", "10.0.0.11"});
    const std::string a_before = venue.Read("A/ParGen.xml");
    // B's file cannot be replaced: a folder stands in its place.
    fs::remove(venue.Folder("B") / "ParGen.xml");
    fs::create_directories(venue.Folder("B") / "ParGen.xml" / "x");

    VenuePlan plan;
    // B comes last in the plan, so both earlier writes have already happened when it fails.
    plan.Writes.push_back({"A", false, Settings_Of({"A", "10.0.0.50"}), std::nullopt});
    plan.Writes.push_back({"New", true, Settings_Of({"New", "10.0.0.51"}), std::nullopt});
    plan.Writes.push_back({"B", false, Settings_Of({"B", "10.0.0.52"}), std::nullopt});
    EXPECT_THROW(Write_Venue_Plan(venue.Projects(), plan), FileError);

    EXPECT_EQ(venue.Read("A/ParGen.xml"), a_before);
    EXPECT_FALSE(fs::exists(venue.Folder("New")));
    for (const auto& entry : fs::directory_iterator(venue.Folder("A")))
        EXPECT_EQ(entry.path().filename().string().find(".new"), std::string::npos) << entry.path();
}

// Plan_Edits compares the rows before and after and plans writes only for the projects whose
// settings differ.
TEST(VenueWriteTest, EditsWriteOnlyTheChangedProjects) {
    Venue venue;
    venue.Add({"A", "10.0.0.10"});
    venue.Add({"B", "10.0.0.11"});
    const auto before = venue.Rows();
    auto after = before;
    ParGenSettings changed = after[1].Settings;
    changed.Edit(ParGenEdit::Port) = "1502";
    // Apply_Settings recomputes the row's values from the new settings. Because the stored image
    // no longer matches, the row is Outdated before anything is written.
    Apply_Settings(after[1], changed);
    EXPECT_EQ(after[1].Values.Port, 1502);
    EXPECT_EQ(Image_State(after[1]), ImageState::Outdated);

    const VenuePlan plan = Plan_Edits(before, after);
    ASSERT_EQ(plan.Writes.size(), 1u);
    EXPECT_EQ(plan.Writes[0].Name, "B");
    Write_Venue_Plan(venue.Projects(), plan);
    // The written file is exactly the text ParGen_Xml_Text gives for the changed settings.
    EXPECT_EQ(venue.Read("B/ParGen.xml"), ParGen_Xml_Text(changed));
}

// ---- compiling many --------------------------------------------------------------------------------

TEST(VenueCompileTest, OneDamagedProjectDoesNotStopTheOthers) {
    // With an empty name list, every project in the folder is compiled. B's damaged file gives an
    // error for B alone, and A and C still compile.
    Venue venue;
    venue.Add({"A", "10.0.0.10"}, false);
    venue.Add({"C", "10.0.0.12"}, false);
    venue.Write("B/ParGen.xml", "<broken");
    fs::create_directories(venue.Folder("B") / "bin");

    std::vector<int> progress;
    const auto outcomes = Compile_Projects(venue.Projects(), {}, [&](int done, int total) {
        // Each call is recorded as done * 10 + total, so 13, 23, 33 means 1, 2 and 3 of 3 done,
        // and the damaged project counts toward both.
        progress.push_back(done * 10 + total);
        return true;
    });
    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_EQ(outcomes[0].Error, "");
    EXPECT_NE(outcomes[1].Error.find("ParGen.xml"), std::string::npos);
    EXPECT_EQ(outcomes[2].Error, "");
    EXPECT_EQ(progress, (std::vector<int>{13, 23, 33}));
    for (const VenueRow& row : venue.Rows()) {
        // B cannot be read, so it has no image state to check.
        if (row.Is_Readable()) {
            EXPECT_EQ(Image_State(row), ImageState::Ok) << row.Name;
        }
    }
}

} // namespace
} // namespace ordinor
