// What ordinor-cli's text output shows of outside text: never a byte a terminal takes as a command or a
// line the file forged; the JSON output keeps every text as it is, for its readers to escape.
#include "cli/CliRun.h"
#include "cli/TerminalText.h"
#include "core/image/ConfigImage.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>

namespace ordinor {
namespace {

using test::CliResult;
using test::Run_Command;
using test::TempFolder;
namespace fs = std::filesystem;

TEST(TerminalText, ControlsDelAndInvalidUtf8AreShownAsHexOthersAsTheyAre) {
    struct Case {
        std::string In;
        std::string Shown;
    };
    const Case cases[] = {
        {"\x1B]0;owned\x07", "\\x1B]0;owned\\x07"},
        {"a\nb\r\tc", "a\\x0Ab\\x0D\\x09c"},
        {std::string("nul\0end", 7), "nul\\x00end"},
        {"del\x7F", "del\\x7F"},
        {"\xC2\x9B" "31m", "\\xC2\\x9B31m"}, // U+009B, the one-byte form of ESC [
        {"\xC2\x85", "\\xC2\\x85"},          // U+0085, a line break to some terminals
        {"\x80", "\\x80"},                   // a continuation byte alone
        {"\xFF\xFE", "\\xFF\\xFE"},
        {"\xC0\xAF", "\\xC0\\xAF"},         // an overlong "/"
        {"\xED\xA0\x80", "\\xED\\xA0\\x80"}, // a surrogate
        {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"}, // above U+10FFFF
        {"\xE2\x82", "\\xE2\\x82"},         // cut short
        {"B\xC3\xBChne \xE2\x82\xAC \xF0\x9D\x84\x9E \xC2\xA0", "B\xC3\xBChne \xE2\x82\xAC \xF0\x9D\x84\x9E \xC2\xA0"},
        {"C:\\PROJECTS\\Hall A", "C:\\PROJECTS\\Hall A"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.Shown);
        EXPECT_EQ(Terminal_Text(each.In), each.Shown);
    }
}

bool Has_Control(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return (c >= 0 && c < 0x20 && c != '\n') || c == 0x7F; });
}

// A project whose files hold terminal commands and a forged line, as a shared project might.
fs::path Hostile_Project(const TempFolder& folder, const std::string& name = "Hall") {
    const fs::path project = folder.Path() / name;
    fs::create_directories(project / "bin");
    folder.Write(fs::path(name) / "ParGen.xml", "<Par_Gen><Modbus_TCP_Slave_IP1>&#27;]0;owned&#7;&#27;[2J</Modbus_TCP_Slave_IP1></Par_Gen>");
    folder.Write(fs::path(name) / "DMX_Default_Values.xml",
                 "<DMX_Default_Values><Row Default_Value=\"300&#10;All checks pass: forged\" Mnemonic=\"\"/>"
                 "</DMX_Default_Values>");
    return project;
}

TEST(TerminalTextCli, CheckShowsWhatTheFilesHoldEscapedOnItsOwnLines) {
    TempFolder folder;
    const fs::path project = Hostile_Project(folder);
    const CliResult result = Run_Command({"check", project.string()});
    EXPECT_EQ(result.Code, 1);
    EXPECT_FALSE(Has_Control(result.Out)) << result.Out;
    EXPECT_NE(result.Out.find("(found \"\\x1B]0;owned\\x07\\x1B[2J\")\n"), std::string::npos) << result.Out;
    EXPECT_NE(result.Out.find("(found \"300\\x0AAll checks pass: forged\")\n"), std::string::npos) << result.Out;
    EXPECT_EQ(result.Out.find("\nAll checks pass"), std::string::npos) << result.Out;
}

TEST(TerminalTextCli, StringsShowsTextsEscapedAndItsJsonKeepsThem) {
    TempFolder folder;
    const fs::path file = folder.Write("Evil.lng", "//VERSION 1\x1B[2J\r\nSTR15 = a\x1B]0;owned\x07\x7F\r\n");
    const CliResult text = Run_Command({"strings", file.string()});
    EXPECT_EQ(text.Code, 0) << text.Err;
    EXPECT_EQ(text.Out, "Version: 1\\x1B[2J\n"
                        "Entries changed from the English defaults: 1\n"
                        "STR15 = a\\x1B]0;owned\\x07\\x7F\n");

    const CliResult json = Run_Command({"strings", file.string(), "--json"});
    EXPECT_EQ(json.Code, 0) << json.Err;
    const nlohmann::json parsed = nlohmann::json::parse(json.Out);
    EXPECT_EQ(parsed["version"], "1\x1B[2J");
    EXPECT_EQ(parsed["texts"][15], "a\x1B]0;owned\x07\x7F");
}

#ifndef _WIN32
// Linux folder names may hold any byte but "/"; Windows refuses control characters in names.
TEST(TerminalTextCli, FolderNamesAreShownEscaped) {
    TempFolder folder;
    const std::string name = "Hall\x1B]0;owned\x07";
    const fs::path project = folder.Path() / name;
    fs::create_directories(project / "bin");
    struct Case {
        std::vector<std::string> Args;
        std::string Shown;
    };
    const Case cases[] = {
        {{"check", project.string()}, "All checks pass: " + folder.Path().string() + "/Hall\\x1B]0;owned\\x07\n"},
        {{"compile", project.string()},
         "Wrote the 2560-byte image to " + folder.Path().string() + "/Hall\\x1B]0;owned\\x07/bin/bank.bin\n"},
        {{"inspect", (project / "bin" / "bank.bin").string()},
         "Image:             " + folder.Path().string() + "/Hall\\x1B]0;owned\\x07/bin/bank.bin\n"},
        {{"venue", "compile", folder.Path().string(), name}, "Compiled Hall\\x1B]0;owned\\x07\n"},
        {{"check", (folder.Path() / "gone\x1B[2J").string()}, "/gone\\x1B[2J"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.Args[0]);
        const CliResult result = Run_Command(each.Args);
        EXPECT_FALSE(Has_Control(result.Out)) << result.Out;
        EXPECT_FALSE(Has_Control(result.Err)) << result.Err;
        EXPECT_NE((result.Out + result.Err).find(each.Shown), std::string::npos) << result.Out << result.Err;
    }
}
#endif

// "PROJECTS/Hall A" as typed, and "bin" and "bank.bin" joined to it by the system's separator, are
// shown as one path in the system's own form.
TEST(TerminalTextCli, CompileShowsThePathWithTheSystemsSeparator) {
    TempFolder folder;
    fs::create_directories(folder.Path() / "PROJECTS" / "Hall A" / "bin");
    const std::string typed = folder.Path().generic_string() + "/PROJECTS/Hall A";
    const CliResult result = Run_Command({"compile", typed});
    EXPECT_EQ(result.Code, 0) << result.Err;
    fs::path expected = Bank_File(folder.Path() / "PROJECTS" / "Hall A");
    EXPECT_EQ(result.Out, "Wrote the 2560-byte image to " + expected.make_preferred().string() + "\n");
}

} // namespace
} // namespace ordinor
