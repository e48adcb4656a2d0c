// The venue verbs of ordinor-cli, run in-process on small PROJECTS folders made by core's own writers.
#include "cli/CliCommands.h"
#include "cli/CliRun.h"
#include "core/common/PathText.h"
#include "core/editors/DmxDefaults.h"
#include "core/editors/ParGenSettings.h"
#include "core/image/ConfigImage.h"
#include "core/venue/Ipv4.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace ordinor {
namespace {

using test::TempFolder;
namespace fs = std::filesystem;
using nlohmann::json;

using test::CliResult;
using test::Run_Command;

// True when piece occurs anywhere in text; used to look for a fragment of a message without fixing
// its full wording.
bool Contains(const std::string& text, const std::string& piece) {
    return text.find(piece) != std::string::npos;
}

// Describes the converter project Make_Project writes. Fixtures set the fields by brace
// initialisation in field order, so {name, address, false, true, "48", true} means no gateway, DMX
// in, 48 channels and the map on. Reordering or inserting a field silently changes every fixture
// in this file. In picks DMX_In over DMX_Out, Channels is the count as typed, and Compiled adds a
// bank image.
struct FixtureProject {
    std::string Name;
    std::string Address;
    bool Gateway = true; // 192.168.1.1, inside every fixture subnet
    bool In = false;
    std::string Channels = "512";
    bool Map = false;
    bool Compiled = true;
};

// Writes the four dotted parts of address into the four edits that start at first, so the
// ParGenEdit values from first must run in octet order. The address must parse, since value() is
// taken without a check.
void Set_Octets(ParGenSettings& settings, ParGenEdit first, const std::string& address) {
    const Ipv4 parsed = Parse_Ipv4(address).value();
    for (std::size_t i = 0; i < 4; ++i)
        settings.Edits[static_cast<std::size_t>(first) + i] = std::to_string(parsed.Octets[i]);
}

// A project as the program saves one: both files by core's writers, its bin folder, and its image when
// it has been compiled.
fs::path Make_Project(const fs::path& venue, const FixtureProject& made) {
    const fs::path folder = venue / made.Name;
    fs::create_directories(folder / "bin");
    // Starts from the defaults, so every setting not named here is what a new project has. Only
    // the address, gateway, gateway switch, direction, channel count and map come from made.
    ParGenSettings settings = Default_ParGen_Settings();
    Set_Octets(settings, ParGenEdit::IP1, made.Address);
    Set_Octets(settings, ParGenEdit::GAT1, "192.168.1.1");
    settings.EN_GAT = made.Gateway;
    settings.DMX_DMX = made.In ? DMX_In : DMX_Out;
    settings.Edit(ParGenEdit::DMX_Num_Channels) = made.Channels;
    settings.DMX_Map = made.Map;
    Save_ParGen_Settings(folder / "ParGen.xml", settings, false);
    // One DMX row per channel, so Channels must be a number: "48" gives 48 rows. Only the first
    // row is given a value, 255.
    std::vector<DmxRow> rows(std::stoul(made.Channels));
    rows[0].Default_Value = "255";
    Save_Dmx_Defaults(folder / "DMX_Default_Values.xml", rows, false);
    // Compiling reads both files back, so it must come after the two saves; the image goes where
    // Bank_File puts it for this folder.
    if (made.Compiled)
        Save_Bank(Bank_File(folder), Compile_Bank(folder / "ParGen.xml", folder / "DMX_Default_Values.xml"));
    return folder;
}

// Two converters on one subnet, both compiled: no problem at all.
fs::path Make_Venue(const TempFolder& folder, const std::vector<FixtureProject>& projects = {
                                                  {"Stage_1", "192.168.1.11"}, {"Stage_2", "192.168.1.12"}}) {
    // Each project is a folder directly under PROJECTS, the folder the venue verbs are given.
    const fs::path venue = folder.Path() / "PROJECTS";
    fs::create_directories(venue);
    for (const FixtureProject& made : projects)
        Make_Project(venue, made);
    return venue;
}

// An element left open: the XML does not parse, so the project cannot be read or compiled.
void Damage(const fs::path& project) {
    // Truncates the file to an open element and leaves bin and the DMX file in place, so the
    // ParGen file alone makes the project unreadable.
    std::ofstream(project / "ParGen.xml", std::ios::binary | std::ios::trunc)
        << "<Par_Gen><Modbus_TCP_Slave_IP1>";
}

// Every file below `folder` with its bytes, to tell that a command wrote nothing.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    // Directories are recorded too, with empty bytes, so a folder that a command creates also
    // shows as a difference. Keys are generic relative paths, which keeps them the same on every
    // system and sorted by the map.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        std::string bytes;
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        files[entry.path().lexically_relative(folder).generic_string()] = bytes;
    }
    return files;
}

// Reads a sheet through the command line itself. A failing list is reported, but its output is
// still parsed, and json::parse throws on anything that is not JSON.
json Sheet_Json(const fs::path& venue) {
    const CliResult listed = Run_Command({"venue", "list", Path_To_Utf8(venue), "--json"});
    EXPECT_EQ(listed.Code, Cli_Success) << listed.Err;
    return json::parse(listed.Out);
}

// name -> address, from the sheet's JSON
std::map<std::string, std::string> Addresses(const json& sheet) {
    // A project without an address key, such as an unreadable one that carries only a name and an
    // error, maps to an empty string.
    std::map<std::string, std::string> addresses;
    for (const json& project : sheet["projects"])
        addresses[project["name"]] = project.value("address", "");
    return addresses;
}

// The full header of a sheet: eight columns and a CRLF line end, like the rows the tests append to
// it.
const std::string Csv_Header = "Name,Address,Mask,Gateway,Port,Direction,Channels,Map\r\n";

// ---- exit codes -----------------------------------------------------------------------------------

TEST(VenueCli, ExitCodesOfEveryVerb) {
    // Good is two projects at .11 and .12. Same_Address gives Stage_2 the address of Stage_1.
    // Damaged adds a third project, Broken, whose ParGen file is cut short after the venue is
    // made.
    enum class Venue { Good, Same_Address, Damaged };
    struct Case {
        Venue Kind;
        std::vector<std::string> Args; // "V" is the PROJECTS folder, "CSV" a sheet beside it
        std::string Csv;               // what the sheet holds
        int Code;
        std::string Said; // a piece of what the command prints on either stream
    };
    // A complete row for a new project, with an empty gateway column.
    const std::string good_line = "New_1,192.168.1.20,255.255.255.0,,502,OUT,512,0\r\n";
    // By these cases the exit code is 0 on success, 1 when the work fails and 2 for a usage error.
    // Export of a damaged venue still succeeds and names what it left out. An import whose header
    // lacks columns writes nothing. A series whose names meet an existing project is refused
    // whole. Compile carries on past Broken and counts it.
    const Case cases[] = {
        {Venue::Good, {"venue", "list", "V"}, "", 0, "Stage_2"},
        {Venue::Good, {"venue", "list", "V/missing"}, "", 1, "missing"},
        {Venue::Good, {"venue", "list"}, "", 2, "missing PROJECTS_DIR"},
        {Venue::Good, {"venue", "list", "V", "V"}, "", 2, "unexpected argument"},
        {Venue::Good, {"venue", "list", "V", "--dry-run"}, "", 2, "unknown option '--dry-run'"},
        {Venue::Good, {"venue", "check", "V"}, "", 0, "No errors in 2 projects"},
        {Venue::Same_Address, {"venue", "check", "V"}, "", 1, "same-address: Stage_1, Stage_2: "},
        {Venue::Same_Address, {"venue", "check", "V", "--json"}, "", 1, "\"same-address\""},
        {Venue::Damaged, {"venue", "check", "V"}, "", 1, "unreadable: Broken: "},
        {Venue::Good, {"venue", "check", "V/missing"}, "", 1, "missing"},
        {Venue::Good, {"venue", "check", "--json"}, "", 2, "missing PROJECTS_DIR"},
        {Venue::Good, {"venue", "export", "V"}, "", 0, "Stage_1,192.168.1.11,"},
        {Venue::Good, {"venue", "export", "V", "-o", "-"}, "", 0, "Stage_2,192.168.1.12,"},
        {Venue::Good, {"venue", "export", "V", "-o"}, "", 2, "-o needs a FILE"},
        {Venue::Damaged, {"venue", "export", "V"}, "", 0, "left out Broken"},
        {Venue::Good, {"venue", "import", "V", "CSV"}, Csv_Header + good_line, 0, "Created New_1"},
        {Venue::Good,
         {"venue", "import", "V", "CSV", "--dry-run"},
         Csv_Header + good_line,
         0,
         "Would create New_1"},
        {Venue::Good,
         {"venue", "import", "V", "CSV"},
         "Name,Address\r\n" + good_line,
         1,
         "Nothing was written"},
        {Venue::Good, {"venue", "import", "V", "V/none.csv"}, "", 1, "none.csv"},
        {Venue::Good, {"venue", "import", "V"}, "", 2, "missing FILE"},
        {Venue::Good, {"venue", "import", "V", "CSV", "--template"}, "", 2, "--template needs a NAME"},
        {Venue::Good,
         {"venue", "series", "V", "--template", "Stage_1", "--name", "Truss_#", "--count", "2", "--first",
          "192.168.1.30"},
         "",
         0,
         "Created Truss_2"},
        {Venue::Good,
         {"venue", "series", "V", "--template", "Stage_1", "--name", "Stage_#", "--count", "2", "--first",
          "192.168.1.30"},
         "",
         1,
         "Nothing was written"},
        {Venue::Good,
         {"venue", "series", "V", "--template", "Stage_1", "--name", "T#", "--first", "192.168.1.30"},
         "",
         2,
         "--count N is needed"},
        {Venue::Good,
         {"venue", "series", "V", "--template", "Stage_1", "--name", "T#", "--count", "two", "--first",
          "192.168.1.30"},
         "",
         2,
         "--count must be a whole number"},
        {Venue::Good,
         {"venue", "series", "V", "--template", "Stage_1", "--name", "T#", "--count", "2", "--first",
          "192.168.1"},
         "",
         2,
         "no IPv4 address"},
        {Venue::Good, {"venue", "compile", "V"}, "", 0, "Compiled Stage_2"},
        {Venue::Good, {"venue", "compile", "V", "Stage_1"}, "", 0, "Compiled Stage_1"},
        {Venue::Damaged, {"venue", "compile", "V"}, "", 1, "1 of 3 projects failed"},
        {Venue::Good, {"venue", "compile", "V", "Stage_9", "Stage_1"}, "", 1, "Stage_9: no such folder"},
        {Venue::Good, {"venue"}, "", 2, "missing VERB"},
        {Venue::Good, {"venue", "rename", "V"}, "", 2, "unknown verb 'rename'"},
        {Venue::Good, {"venue", "--help"}, "", 0, "venue series PROJECTS_DIR"},
        {Venue::Good, {"help", "venue", "import"}, "", 0, "--dry-run"},
        {Venue::Good, {"venue", "compile", "--help", "V"}, "", 0, "usage: ordinor-cli venue compile"},
    };
    // A fresh folder for each case, because import, series and compile write into the venue.
    for (const Case& c : cases) {
        TempFolder folder;
        std::vector<FixtureProject> projects = {{"Stage_1", "192.168.1.11"}, {"Stage_2", "192.168.1.12"}};
        if (c.Kind == Venue::Same_Address)
            projects[1].Address = projects[0].Address;
        if (c.Kind == Venue::Damaged)
            projects.push_back({"Broken", "192.168.1.13"});
        const fs::path venue = Make_Venue(folder, projects);
        if (c.Kind == Venue::Damaged)
            Damage(venue / "Broken");
        // The sheet file is written even when the case does not use it, so CSV always names an
        // existing file.
        const fs::path csv = folder.Write("sheet.csv", c.Csv);
        std::vector<std::string> args;
        // CSV becomes the sheet's path, and any word starting with V has the venue path put in
        // place of the V, so V/missing names a missing folder inside it. No other word in the
        // table starts with a capital V.
        for (const std::string& word : c.Args) {
            if (word == "CSV")
                args.push_back(Path_To_Utf8(csv));
            else if (word.starts_with("V"))
                args.push_back(Path_To_Utf8(venue) + word.substr(1));
            else
                args.push_back(word);
        }
        const CliResult result = Run_Command(args);
        // The trace line is built from the placeholders rather than the real paths, so it names
        // the case as written in the table.
        std::string line;
        for (const std::string& word : c.Args)
            line += word + ' ';
        SCOPED_TRACE(line);
        EXPECT_EQ(result.Code, c.Code) << result.Out << result.Err;
        // Said is looked for in both streams joined, because cases print on either one.
        EXPECT_TRUE(Contains(result.Out + result.Err, c.Said)) << result.Out << result.Err;
    }
}

// ---- the JSON of check ----------------------------------------------------------------------------

TEST(VenueCli, CheckJsonHasExactlyTheDocumentedShape) {
    // A_Off has no gateway, DMX in, 48 channels and the map on. B_On shares its address, C_Broken
    // is damaged below and D_Uncompiled has no image. That makes two errors and one warning, so
    // check fails.
    TempFolder folder;
    const fs::path venue =
        Make_Venue(folder, {{"A_Off", "192.168.1.11", false, true, "48", true},
                            {"B_On", "192.168.1.11", true},
                            {"C_Broken", "192.168.1.13"},
                            {"D_Uncompiled", "192.168.1.14", true, false, "512", false, false}});
    Damage(venue / "C_Broken");
    const CliResult result = Run_Command({"venue", "check", Path_To_Utf8(venue), "--json"});
    ASSERT_EQ(result.Code, Cli_Failure) << result.Err;
    const json sheet = json::parse(result.Out);

    // Lists an object's keys in iteration order, which nlohmann::json keeps sorted, so the
    // expected vectors below are written in alphabetical order.
    const auto keys_of = [](const json& object) {
        std::vector<std::string> keys;
        for (const auto& [key, value] : object.items())
            keys.push_back(key);
        return keys;
    };
    ASSERT_EQ(keys_of(sheet),
              (std::vector<std::string>{"problems", "projects"})); // nlohmann::json sorts keys
    // Unreadable projects are listed too, so all four appear.
    ASSERT_EQ(sheet["projects"].size(), 4u);

    // Compared as a set because this test checks only which keys appear; their order is checked in
    // the next test with ordered_json.
    const std::set<std::string> project_keys = {"name",      "address",  "mask", "gateway", "port",
                                                "direction", "channels", "map",  "image"};
    for (const json& project : sheet["projects"]) {
        SCOPED_TRACE(project.dump());
        const std::vector<std::string> keys = keys_of(project);
        // An unreadable project carries only its name and a non-empty error.
        if (project["name"] == "C_Broken") {
            EXPECT_EQ(keys, (std::vector<std::string>{"error", "name"}));
            EXPECT_TRUE(project["error"].is_string() && !project["error"].get<std::string>().empty());
            continue;
        }
        EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()), project_keys);
        EXPECT_TRUE(project["address"].is_string() && project["mask"].is_string());
        EXPECT_TRUE(project["port"].is_number_integer() && project["channels"].is_number_integer());
        EXPECT_TRUE(project["map"].is_boolean());
    }
    // In folder order, each with the values its image carries.
    const json& off = sheet["projects"][0];
    EXPECT_EQ(off["name"], "A_Off");
    EXPECT_EQ(off["address"], "192.168.1.11");
    EXPECT_EQ(off["mask"], "255.255.255.0");
    // With its gateway switched off, A_Off shows null even though its file still holds
    // 192.168.1.1. In is true, so direction reads IN.
    EXPECT_TRUE(off["gateway"].is_null());
    EXPECT_EQ(off["port"], 502);
    EXPECT_EQ(off["direction"], "IN");
    EXPECT_EQ(off["channels"], 48);
    EXPECT_EQ(off["map"], true);
    EXPECT_EQ(off["image"], "ok");
    const json& on = sheet["projects"][1];
    EXPECT_EQ(on["gateway"], "192.168.1.1");
    EXPECT_EQ(on["direction"], "OUT");
    EXPECT_EQ(on["map"], false);
    // projects[3] is D_Uncompiled, made with Compiled false.
    EXPECT_EQ(sheet["projects"][3]["image"], "missing");

    // Collects the problems by rule name, so each rule below is looked up directly.
    std::map<std::string, json> by_rule;
    for (const json& problem : sheet["problems"]) {
        SCOPED_TRACE(problem.dump());
        // Every problem has exactly these four keys, sorted project names and a non-empty text.
        EXPECT_EQ(keys_of(problem), (std::vector<std::string>{"projects", "rule", "severity", "text"}));
        EXPECT_TRUE(problem["severity"] == "error" || problem["severity"] == "warning");
        const auto names = problem["projects"].get<std::vector<std::string>>();
        EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
        EXPECT_FALSE(problem["text"].get<std::string>().empty());
        by_rule[problem["rule"]] = problem;
    }
    ASSERT_TRUE(by_rule.count("same-address"));
    EXPECT_EQ(by_rule["same-address"]["severity"], "error");
    EXPECT_EQ(by_rule["same-address"]["projects"], json({"A_Off", "B_On"}));
    EXPECT_TRUE(Contains(by_rule["same-address"]["text"], "192.168.1.11"));
    ASSERT_TRUE(by_rule.count("unreadable"));
    EXPECT_EQ(by_rule["unreadable"]["projects"], json({"C_Broken"}));
    ASSERT_TRUE(by_rule.count("image-missing"));
    EXPECT_EQ(by_rule["image-missing"]["severity"], "warning");
    EXPECT_EQ(by_rule["image-missing"]["projects"], json({"D_Uncompiled"}));

    // list --json is the same document, whatever the exit code.
    const CliResult listed = Run_Command({"venue", "list", Path_To_Utf8(venue), "--json"});
    EXPECT_EQ(listed.Code, Cli_Success);
    EXPECT_EQ(json::parse(listed.Out), sheet);
}

TEST(VenueCli, CheckJsonKeepsTheKeysInTheDocumentedOrder) {
    TempFolder folder;
    // The default venue has two compiled projects on one subnet, so check succeeds with no
    // problems.
    const fs::path venue = Make_Venue(folder);
    const CliResult result = Run_Command({"venue", "check", Path_To_Utf8(venue), "--json"});
    ASSERT_EQ(result.Code, Cli_Success) << result.Err;
    // ordered_json keeps the keys in the order the output has them, which plain json would sort
    // away.
    const auto ordered = nlohmann::ordered_json::parse(result.Out);
    std::vector<std::string> keys;
    for (const auto& [key, value] : ordered["projects"][0].items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"name", "address", "mask", "gateway", "port", "direction",
                                              "channels", "map", "image"}));
    // projects comes first at the top level, before problems.
    EXPECT_EQ(ordered.begin().key(), "projects");
    EXPECT_TRUE(ordered["problems"].empty());
}

// ---- export and import ----------------------------------------------------------------------------

TEST(VenueCli, ExportThenImportIntoAnEmptyVenueGivesTheSameSheet) {
    TempFolder folder;
    // Three projects that differ in gateway, direction, channel count and map, one with a space in
    // its name, so those columns vary on the way out and back.
    const fs::path venue = Make_Venue(folder, {{"Dock", "192.168.1.11", false, true, "48", true},
                                               {"Stage Left", "192.168.1.12", true, false, "512", false},
                                               {"Truss_3", "192.168.1.200", true, false, "30", true}});
    // The sheet goes to a file with -o and is read back as the exported bytes.
    const fs::path csv = folder.Path() / "sheet.csv";
    ASSERT_EQ(Run_Command({"venue", "export", Path_To_Utf8(venue), "-o", Path_To_Utf8(csv)}).Code,
              Cli_Success);
    const std::string exported = folder.Read("sheet.csv");

    // The copy starts as an empty PROJECTS folder, so import only creates: 3 created, 0 changed.
    const fs::path copy = folder.Path() / "COPY";
    fs::create_directories(copy);
    const CliResult imported = Run_Command({"venue", "import", Path_To_Utf8(copy), Path_To_Utf8(csv)});
    ASSERT_EQ(imported.Code, Cli_Success) << imported.Err;
    EXPECT_TRUE(Contains(imported.Out, "3 created, 0 changed")) << imported.Out;

    // Without -o, export writes to standard output, which must match the first export byte for
    // byte.
    const CliResult again = Run_Command({"venue", "export", Path_To_Utf8(copy)});
    ASSERT_EQ(again.Code, Cli_Success) << again.Err;
    EXPECT_EQ(again.Out, exported);
    // The values the converters get are the same too, image state apart (the copies are not compiled).
    json original = Sheet_Json(venue)["projects"];
    json copied = Sheet_Json(copy)["projects"];
    for (json* sheet : {&original, &copied})
        for (json& project : *sheet)
            project.erase("image");
    EXPECT_EQ(copied, original);
}

TEST(VenueCli, ImportWritesOnlyWhatItSaysAndNothingWhenDryOrRefused) {
    struct Case {
        std::string Name;
        std::string Csv;
        std::vector<std::string> Options;
        int Code;
        std::string Said;
        bool Writes;
    };
    // change moves Stage_2 to .40 and keeps its name. create adds New_1, a DMX-in converter with a
    // gateway, 24 channels and the map on.
    const std::string change = "Stage_2,192.168.1.40,255.255.255.0,,502,OUT,512,0\r\n";
    const std::string create = "New_1,192.168.1.41,255.255.255.0,192.168.1.1,502,IN,24,1\r\n";
    const Case cases[] = {
        {"written", Csv_Header + change + create, {"--template", "Stage_1"}, 0, "Changed Stage_2", true},
        {"dry run",
         Csv_Header + change + create,
         {"--template", "Stage_1", "--dry-run"},
         0,
         "Would change Stage_2",
         false},
        {"bad address on line 3",
         Csv_Header + change + "New_1,192.168.1.300,255.255.255.0,,502,OUT,512,0\r\n",
         {},
         1,
         "Line 3: ",
         false},
        {"would clash with Stage_1",
         Csv_Header + "Stage_2,192.168.1.11,255.255.255.0,,502,OUT,512,0\r\n",
         {},
         1,
         "Stage_1",
         false},
        {"template missing", Csv_Header + create, {"--template", "Nowhere"}, 1, "Nowhere", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TempFolder folder;
        const fs::path venue = Make_Venue(folder);
        const fs::path csv = folder.Write("sheet.csv", c.Csv);
        // Taken before the command, so a refused or dry run can be shown to leave every file and
        // folder as it was.
        const auto before = Snapshot(venue);
        std::vector<std::string> args = {"venue", "import", Path_To_Utf8(venue), Path_To_Utf8(csv)};
        args.insert(args.end(), c.Options.begin(), c.Options.end());
        const CliResult result = Run_Command(args);
        EXPECT_EQ(result.Code, c.Code) << result.Out << result.Err;
        // Success messages are looked for on standard output, refusals on standard error.
        EXPECT_TRUE(Contains(c.Code == 0 ? result.Out : result.Err, c.Said)) << result.Out << result.Err;
        if (!c.Writes) {
            EXPECT_EQ(Snapshot(venue), before);
            continue;
        }
        // Stage_1 keeps its address, Stage_2 has moved, and New_1 is created.
        const json sheet = Sheet_Json(venue);
        EXPECT_EQ(Addresses(sheet),
                  (std::map<std::string, std::string>{
                      {"New_1", "192.168.1.41"}, {"Stage_1", "192.168.1.11"}, {"Stage_2", "192.168.1.40"}}));
        // Made from the template: its DMX defaults came along.
        EXPECT_EQ(folder.Read("PROJECTS/New_1/DMX_Default_Values.xml"),
                  folder.Read("PROJECTS/Stage_1/DMX_Default_Values.xml"));
        // A created project gets a bin folder, like the ones Make_Project makes.
        EXPECT_TRUE(fs::is_directory(venue / "New_1" / "bin"));
    }
}

// ---- series ---------------------------------------------------------------------------------------

TEST(VenueCli, SeriesWritesTheNamesAndAddressesAskedForOrNothing) {
    struct Case {
        std::vector<std::string> Options;
        int Code;
        std::map<std::string, std::string> Made; // name -> address; empty when refused
    };
    // Truss_## pads the number to two digits, so counting from 9 with step 2 gives Truss_09 at
    // .20, Truss_10 at .22 and Truss_11 at .24. In the second case .12 belongs to Stage_2, so the
    // series starts at .13. There 99 then 100 shows a number longer than its # marks.
    const Case cases[] = {
        {{"--name", "Truss_##", "--count", "3", "--first", "192.168.1.20", "--step", "2", "--number-from",
          "9"},
         0,
         {{"Truss_09", "192.168.1.20"}, {"Truss_10", "192.168.1.22"}, {"Truss_11", "192.168.1.24"}}},
        // Numbers past the digits asked for are written in full; used addresses are skipped.
        {{"--name", "Bar#", "--count", "2", "--first", "192.168.1.12", "--number-from", "99"},
         0,
         {{"Bar99", "192.168.1.13"}, {"Bar100", "192.168.1.14"}}},
        {{"--name", "Stage_#", "--count", "2", "--first", "192.168.1.30"}, 1, {}},  // Stage_1 exists
        {{"--name", "Edge_#", "--count", "3", "--first", "192.168.1.253"}, 1, {}},  // leaves the /24
        {{"--name", "NoNumber", "--count", "2", "--first", "192.168.1.30"}, 1, {}}, // no # in the pattern
    };
    for (const Case& c : cases) {
        // Options[1] is the name pattern, which tells the cases apart.
        SCOPED_TRACE(c.Options[1]);
        TempFolder folder;
        const fs::path venue = Make_Venue(folder);
        // A refused case must leave the venue exactly as it was.
        const auto before = Snapshot(venue);
        std::vector<std::string> args = {"venue", "series", Path_To_Utf8(venue), "--template", "Stage_1"};
        args.insert(args.end(), c.Options.begin(), c.Options.end());
        const CliResult result = Run_Command(args);
        ASSERT_EQ(result.Code, c.Code) << result.Out << result.Err;
        if (c.Code != Cli_Success) {
            EXPECT_EQ(Snapshot(venue), before);
            continue;
        }
        std::map<std::string, std::string> expected = c.Made;
        // The two projects already there keep their addresses.
        expected["Stage_1"] = "192.168.1.11";
        expected["Stage_2"] = "192.168.1.12";
        EXPECT_EQ(Addresses(Sheet_Json(venue)), expected);
        // Each created project is reported with its address and the mask it got from the template.
        for (const auto& [name, address] : c.Made)
            EXPECT_TRUE(Contains(result.Out, "Created " + name + ": " + address + "/255.255.255.0"))
                << result.Out;
    }
}

// ---- compile --------------------------------------------------------------------------------------

TEST(VenueCli, CompileGoesOnPastADamagedProjectAndFails) {
    TempFolder folder;
    // All three projects are made uncompiled, so any image found afterward comes from this
    // compile; Broken is then damaged.
    const fs::path venue = Make_Venue(folder, {{"Stage_1", "192.168.1.11", true, false, "512", false, false},
                                               {"Broken", "192.168.1.12", true, false, "512", false, false},
                                               {"Stage_3", "192.168.1.13", true, false, "24", true, false}});
    Damage(venue / "Broken");
    const CliResult result = Run_Command({"venue", "compile", Path_To_Utf8(venue)});
    EXPECT_EQ(result.Code, Cli_Failure);
    EXPECT_TRUE(Contains(result.Err, "Broken")) << result.Err;
    // The project that failed is left without an image.
    EXPECT_FALSE(fs::exists(Bank_File(venue / "Broken")));
    for (const std::string name : {"Stage_1", "Stage_3"}) {
        SCOPED_TRACE(name);
        const fs::path project = venue / name;
        EXPECT_TRUE(Contains(result.Out, "Compiled " + name));
        // The expected bytes come from compiling the same two files directly, so the command must
        // write exactly the image Compile_Bank gives.
        const BankImage expected = Compile_Bank(project / "ParGen.xml", project / "DMX_Default_Values.xml");
        EXPECT_EQ(folder.Read(fs::path("PROJECTS") / name / "bin" / "bank.bin"),
                  std::string(expected.begin(), expected.end()));
    }
}

TEST(VenueCli, CompileOfNamedProjectsLeavesTheOthers) {
    TempFolder folder;
    // Both projects start uncompiled, so an image for Stage_1 would mean compile went beyond the
    // project named.
    const fs::path venue =
        Make_Venue(folder, {{"Stage_1", "192.168.1.11", true, false, "512", false, false},
                            {"Stage_2", "192.168.1.12", true, false, "512", false, false}});
    const CliResult result = Run_Command({"venue", "compile", Path_To_Utf8(venue), "Stage_2"});
    EXPECT_EQ(result.Code, Cli_Success) << result.Err;
    EXPECT_TRUE(fs::exists(Bank_File(venue / "Stage_2")));
    EXPECT_FALSE(fs::exists(Bank_File(venue / "Stage_1")));
}

} // namespace
} // namespace ordinor
