/*
 * Tests the ordinor-cli commands compile, check, inspect and strings, along with usage and help,
 * by running each in process through Run_Command and checking its exit code and both outputs. The
 * tests expect 0 on success, 1 when the command's work fails, and 2 with a usage text on standard
 * error for wrong arguments. Projects are fixture folders copied into a TempFolder, or are written
 * there from small XML texts built by Par_Gen and Dmx_Rows. Compile's bytes are checked against
 * the core's own Compile_Bank of the same files. Cases that need FIFOs or symbolic links build
 * only on POSIX systems.
 */
#include "cli/CliCommands.h"
#include "cli/CliRun.h"
#include "core/image/ConfigImage.h"
#include "core/lang/StringTable.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ordinor {
namespace {

using test::TempFolder;
namespace fs = std::filesystem;
using nlohmann::json;

// The macro ORDINOR_FIXTURES_DIR names the fixtures root. Every fixture project and .lng file
// these tests read lies in its cli folder.
const fs::path Fixtures = fs::path(ORDINOR_FIXTURES_DIR) / "cli";

using test::CliResult;
using test::Run_Command;

// A fixture project copied into `folder`, with the bin folder a project created by the program has.
fs::path Copy_Project(const TempFolder& folder, const std::string& name) {
    const fs::path project = folder.Path() / name;
    // The bin folder is made before the copy, and the recursive copy merges the fixture's files
    // into the existing folder. A fixture without its own bin still gets one; compile writes the
    // bank there and fails without it, as the no_bin case shows.
    fs::create_directories(project / "bin");
    fs::copy(Fixtures / name, project, fs::copy_options::recursive);
    return project;
}

std::string Bytes_Of(const BankImage& image) {
    return std::string(image.begin(), image.end());
}

BankImage Compile_Project(const fs::path& project) {
    // This is the reference: the CLI's compile of the same project must produce these bytes
    // exactly.
    return Compile_Bank(project / "ParGen.xml", project / "DMX_Default_Values.xml");
}

// A ParGen.xml holding only `values`; every other setting takes its default.
std::string Par_Gen(const std::map<std::string, std::string>& values) {
    std::string text = "<Par_Gen>";
    // std::map gives the tags in alphabetical order. For example, {{"DMX_Num_Channels","24"}}
    // gives <Par_Gen><DMX_Num_Channels>24</DMX_Num_Channels></Par_Gen>.
    for (const auto& [tag, value] : values)
        text += "<" + tag + ">" + value + "</" + tag + ">";
    return text + "</Par_Gen>";
}

std::string Dmx_Rows(const std::vector<std::string>& values) {
    std::string text = "<DMX_Default_Values>";
    // One Row per value, in order, each with an empty Mnemonic. {"7","0"} gives two rows whose
    // Default_Value is 7 and then 0.
    for (const std::string& value : values)
        text += "<Row Default_Value=\"" + value + "\" Mnemonic=\"\"/>";
    return text + "</DMX_Default_Values>";
}

std::vector<std::string> Lines_Of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline drops each newline, and a final newline adds no empty line, so "a\nb\n" gives {"a",
    // "b"}.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// What follows "label:" on its line of the text listing, without the padding; empty when there is no
// such line.
std::string Value_Of(const std::string& text, const std::string& label) {
    for (const std::string& line : Lines_Of(text)) {
        // The label must be followed directly by its colon, so "Port" matches "Port:" but not
        // "Port 2:". The padding spaces after the colon are then skipped, so "Port:   1502" gives
        // "1502".
        if (line.starts_with(label + ":"))
            return line.substr(line.find_first_not_of(' ', label.size() + 1));
    }
    return "";
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// ---- compile --------------------------------------------------------------------------------------

TEST(CliCompile, WritesTheBytesCoreCompilesToTheBankFileOrTheOutput) {
    struct Case {
        std::string Project;
        std::vector<std::string> Options;
        bool To_Output;
    };
    const Case cases[] = {
        {"good", {}, false},
        {"good", {"-o", "OUT"}, true},
        {"good", {"--output", "OUT"}, true},
        {"empty", {}, false}, // no project files: the image of the defaults
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Project + (c.To_Output ? " to output" : ""));
        TempFolder folder;
        const fs::path project = folder.Path() / c.Project;
        // The "empty" case has no fixture folder; only its bin folder is made.
        if (c.Project == "empty")
            fs::create_directories(project / "bin");
        else
            Copy_Project(folder, c.Project);
        const fs::path output = folder.Path() / "image.bin";
        // Without -o or --output, the image is expected at the project's bank file.
        const fs::path target = c.To_Output ? output : Bank_File(project);

        // Options after the operand, to show they may stand anywhere.
        std::vector<std::string> args = {"compile", project.string()};
        for (const std::string& option : c.Options)
            args.push_back(option == "OUT" ? output.string() : option);
        const CliResult result = Run_Command(args);

        EXPECT_EQ(result.Code, 0) << result.Err;
        EXPECT_TRUE(Contains(result.Out, target.string())) << result.Out;
        // Read is given the target relative to the temporary folder. The file's bytes must equal
        // the core's compile of the same project.
        EXPECT_EQ(folder.Read(target.lexically_relative(folder.Path())), Bytes_Of(Compile_Project(project)));
        // When the image goes to -o, the project's bank file must not be written as well.
        EXPECT_EQ(fs::exists(Bank_File(project)), !c.To_Output);
    }
}

// An output that is a FIFO or a device is written into, as cp does, and stays what it was; "-" is the
// standard output.
// FIFOs and links in a file's place are POSIX's; Windows has no FIFO in the file system.
#ifndef _WIN32
TEST(CliCompile, ASpecialOutputIsWrittenIntoAndNeverReplaced) {
    TempFolder folder;
    const fs::path project = Copy_Project(folder, "good");
    const std::string image = Bytes_Of(Compile_Project(project));

    const fs::path fifo = folder.Path() / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opened for reading first, without waiting: the image fits the pipe, so nothing blocks, and a FIFO
    // replaced by a file would leave this end empty rather than hang.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // Opening a FIFO for writing waits for a reader. The reader end is already open, so compile's
    // open succeeds at once, and the image lands in the pipe only if compile writes into the FIFO
    // instead of replacing it.
    const CliResult to_fifo = Run_Command({"compile", project.string(), "-o", fifo.string()});
    // The buffer is twice the image size, so any extra bytes written would show as a mismatch
    // instead of being cut off.
    std::string received(2 * image.size(), '\0');
    const ssize_t got = ::read(reader, received.data(), received.size());
    // read returns -1 when the pipe is empty or fails. That becomes an empty string, so the
    // comparison below fails instead of resize getting a negative size.
    received.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    ::close(reader);
    EXPECT_EQ(to_fifo.Code, 0) << to_fifo.Err;
    EXPECT_EQ(received, image);
    // symlink_status looks at the path itself, which must still be the FIFO and not a regular file
    // put in its place.
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));

    struct Case {
        const char* Device;
        int Code;
        const char* Error;
    };
    // /dev/null accepts any write. /dev/full fails every write with "No space left on device",
    // which compile must report with exit code 1.
    for (const Case& c : {Case{"/dev/null", 0, ""}, Case{"/dev/full", 1, "No space left on device"}}) {
        SCOPED_TRACE(c.Device);
        // The expected exit code in the name, link0 or link1, keeps the two links apart.
        const fs::path link = folder.Path() / (std::string("link") + std::to_string(c.Code));
        fs::create_symlink(c.Device, link);
        const CliResult result = Run_Command({"compile", project.string(), "-o", link.string()});
        EXPECT_EQ(result.Code, c.Code) << result.Err;
        EXPECT_TRUE(Contains(result.Err, c.Error)) << result.Err;
        // The link is still a link and the device still a character device: compile wrote through
        // the link without replacing it.
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_TRUE(fs::is_character_file(c.Device));
    }

    const CliResult to_stdout = Run_Command({"compile", project.string(), "-o", "-"});
    EXPECT_EQ(to_stdout.Code, 0) << to_stdout.Err;
    // With "-", standard output holds only the image bytes and no message naming a target.
    EXPECT_EQ(to_stdout.Out, image) << "the image alone";
    EXPECT_FALSE(fs::exists(folder.Path() / "-"));
    // No file named "-" is made, and no bank file is written in the project.
    EXPECT_FALSE(fs::exists(Bank_File(project)));
}

TEST(CliCompile, ReportsWhatStopsItNamingTheFile) {
    TempFolder folder;
    const fs::path file = folder.Write("plain.txt", "not a project");
    const fs::path no_bin = folder.Path() / "no_bin";
    fs::create_directories(no_bin);
    const fs::path damaged = Copy_Project(folder, "damaged");
    // A linked project folder would carry the image elsewhere; a FIFO in a file's place would hang.
    const fs::path elsewhere = Copy_Project(folder, "good").parent_path() / "good";
    const fs::path linked = folder.Path() / "linked";
    fs::create_directory_symlink(elsewhere, linked);
    const fs::path fifo_project = folder.Path() / "fifo";
    fs::create_directories(fifo_project / "bin");
    ASSERT_EQ(::mkfifo((fifo_project / "ParGen.xml").c_str(), 0600), 0);
    // Longer than PATH_MAX: the system's reason, not "not a folder".
    fs::path too_long = folder.Path();
    // Each step adds a separator and 200 characters until the path passes 5000 characters. The CLI
    // must then pass on the system's filename_too_long reason.
    while (too_long.native().size() <= 5000)
        too_long /= std::string(200, 'd');
    struct Case {
        fs::path Project;
        std::string Expected;
    };
    const Case cases[] = {
        {file, file.string() + ": not a folder"},
        {folder.Path() / "missing", (folder.Path() / "missing").string() + ": no such folder"},
        {no_bin, Bank_File(no_bin).string() + ": "},
        {damaged, (damaged / "ParGen.xml").string() + ", line 2, column "},
        {linked, linked.string() + ": the folder is a symbolic link"},
        {fifo_project, (fifo_project / "ParGen.xml").string() + ": the file is not a regular file"},
        {too_long, too_long.string() + ": " + std::make_error_code(std::errc::filename_too_long).message()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Project);
        const CliResult result = Run_Command({"compile", c.Project.string()});
        EXPECT_EQ(result.Code, 1);
        EXPECT_TRUE(Contains(result.Err, c.Expected)) << result.Err;
        // Every failure goes to standard error alone; nothing reaches standard output.
        EXPECT_EQ(result.Out, "");
    }
    EXPECT_FALSE(fs::exists(Bank_File(damaged)));
    // Neither the damaged project nor the project reached through the link gets a bank file.
    EXPECT_FALSE(fs::exists(Bank_File(elsewhere)));
    // check refuses a linked project folder too.
    EXPECT_TRUE(Run_Command({"check", linked.string()}).Err.find("symbolic link") != std::string::npos);
}
#endif

// ---- usage and help -------------------------------------------------------------------------------

TEST(CliUsage, WrongArgumentsExitWithTwoAndAUsageText) {
    struct Case {
        std::vector<std::string> Args;
        std::string Expected;
    };
    // Options are checked per command: -o belongs to compile, --json is refused by compile, and a
    // second -o is refused.
    const Case cases[] = {
        {{}, "usage: ordinor-cli COMMAND"},
        {{"frobnicate"}, "unknown command 'frobnicate'"},
        {{"help", "frobnicate"}, "unknown command 'frobnicate'"},
        {{"compile"}, "missing PROJECT_FOLDER"},
        {{"inspect"}, "missing IMAGE"},
        {{"compile", "a", "b"}, "unexpected argument 'b'"},
        {{"compile", "a", "-o"}, "-o needs a FILE"},
        {{"compile", "a", "-o", "x", "-o", "y"}, "-o is given twice"},
        {{"compile", "a", "--json"}, "unknown option '--json'"},
        {{"check", "a", "-o", "x"}, "unknown option '-o'"},
        {{"strings", "a", "--jsn"}, "unknown option '--jsn'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Args));
        const CliResult result = Run_Command(c.Args);
        EXPECT_EQ(result.Code, 2);
        EXPECT_TRUE(Contains(result.Err, c.Expected)) << result.Err;
        // Every argument error also prints the usage line, on standard error only.
        EXPECT_TRUE(Contains(result.Err, "usage: ordinor-cli")) << result.Err;
        EXPECT_EQ(result.Out, "");
    }
}

TEST(CliUsage, HelpGoesToStandardOutput) {
    struct Case {
        std::vector<std::string> Args;
        std::string Expected;
    };
    // Help goes to standard output with code 0, whether it is the full command list or the usage
    // of one command.
    const Case cases[] = {
        {{"--help"}, "Commands:"},
        {{"-h"}, "Commands:"},
        {{"help"}, "Commands:"},
        {{"help", "check"}, "usage: ordinor-cli check PROJECT_FOLDER"},
        {{"compile", "--help"}, "usage: ordinor-cli compile PROJECT_FOLDER [-o FILE]"},
        // Help wins over arguments that would otherwise be refused.
        {{"inspect", "--bogus", "-h"}, "usage: ordinor-cli inspect IMAGE [--json]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Args));
        const CliResult result = Run_Command(c.Args);
        EXPECT_EQ(result.Code, 0);
        EXPECT_TRUE(Contains(result.Out, c.Expected)) << result.Out;
        EXPECT_EQ(result.Err, "");
    }
}

TEST(CliUsage, DoubleDashLetsAnOperandStartWithADash) {
    // "--" ends the options, so "--json" is taken as the IMAGE operand. It fails as an unreadable
    // file with code 1, not as an argument error with code 2.
    const CliResult result = Run_Command({"inspect", "--", "--json"});
    EXPECT_EQ(result.Code, 1);
    // Read as a file's name (each system words "not there" its own way), not as the option.
    EXPECT_TRUE(Contains(result.Err, "--json: ")) << result.Err;
    EXPECT_FALSE(Contains(result.Err, "usage")) << result.Err;
}

// ---- inspect --------------------------------------------------------------------------------------

class CliInspect : public testing::Test {
protected:
    // The image of the fixture project, where every named field has a value of its own.
    CompiledBank Good_Bank() const {
        // The fixture project is read into a CompiledBank, so a test can alter its record before
        // serialising.
        return Read_Project_Bank(Good / "ParGen.xml", Good / "DMX_Default_Values.xml");
    }
    // Each test gets its own fixture and TempFolder, so every test writes a bank.bin of its own.
    fs::path Write_Image(const BankImage& image) const { return folder_.Write("bank.bin", Bytes_Of(image)); }

    const fs::path Good = Fixtures / "good";

private:
    TempFolder folder_;
};

TEST_F(CliInspect, TextShowsTheNamedFieldsChecksumAndNonZeroDefaults) {
    const fs::path file = Write_Image(Serialise_Bank(Good_Bank()));
    const CliResult result = Run_Command({"inspect", file.string()});
    ASSERT_EQ(result.Code, 0) << result.Err;

    const std::map<std::string, std::string> expected = {
        {"Slave IP", "10.1.2.3"},
        {"Subnet mask", "255.255.0.0"},
        {"Gateway", "10.1.2.254"},
        {"Port", "1502"},
        {"Port 2", "1502"},
        {"DMX in channels", "24"},
        {"DMX out channels", "0"},
        {"Map flags", "1"},
        {"DMX defaults", "2 of 512 not zero"},
        {"Fixed fields", "all at their defaults"},
    };
    for (const auto& [label, value] : expected)
        EXPECT_EQ(Value_Of(result.Out, label), value) << label;
    // The Checksum line shows the stored and computed values before ": match", so only the ending
    // is checked.
    EXPECT_TRUE(Value_Of(result.Out, "Checksum").ends_with(": match")) << result.Out;
    // Only channels whose default is not zero are listed, numbered from 1. Byte 0 (7) is channel
    // 1, byte 2 (255) is channel 3, and channel 2, which is zero, is left out.
    EXPECT_TRUE(Contains(result.Out, "  channel 1 = 7\n  channel 3 = 255\n")) << result.Out;
    EXPECT_FALSE(Contains(result.Out, "channel 2 ")) << result.Out;
    // When the gap is all zero, the text listing has no Gap line.
    EXPECT_EQ(Value_Of(result.Out, "Gap"), "");
}

TEST_F(CliInspect, JsonHoldsEveryKeyWithItsValue) {
    const fs::path file = Write_Image(Serialise_Bank(Good_Bank()));
    const CliResult result = Run_Command({"inspect", "--json", file.string()});
    ASSERT_EQ(result.Code, 0) << result.Err;
    const json image = json::parse(result.Out);

    std::vector<std::string> keys;
    for (const auto& item : image.items())
        keys.push_back(item.key());
    // nlohmann::json keeps an object's keys sorted, so items() yields them alphabetically. The
    // list must match exactly, with no key missing or extra.
    EXPECT_EQ(keys, (std::vector<std::string>{"checksum_computed", "checksum_ok", "checksum_stored",
                                              "differing_fixed_fields", "dmx_defaults", "dmx_in_channels",
                                              "dmx_out_channels", "gap_is_zero", "map_flags", "slave_gat",
                                              "slave_ip", "slave_port", "slave_port_2", "slave_sm"}));
    EXPECT_EQ(image["slave_ip"], "10.1.2.3");
    EXPECT_EQ(image["slave_sm"], "255.255.0.0");
    EXPECT_EQ(image["slave_gat"], "10.1.2.254");
    EXPECT_EQ(image["slave_port"], 1502);
    EXPECT_EQ(image["slave_port_2"], 1502);
    EXPECT_EQ(image["dmx_in_channels"], 24);
    EXPECT_EQ(image["dmx_out_channels"], 0);
    EXPECT_EQ(image["map_flags"], 1);
    EXPECT_EQ(image["checksum_ok"], true);
    EXPECT_EQ(image["checksum_stored"], image["checksum_computed"]);
    EXPECT_EQ(image["gap_is_zero"], true);
    EXPECT_EQ(image["differing_fixed_fields"], json::array());
    // Unlike the text listing, the JSON holds all 512 defaults, zeros included.
    ASSERT_EQ(image["dmx_defaults"].size(), 512u);
    EXPECT_EQ(image["dmx_defaults"][0], 7);
    EXPECT_EQ(image["dmx_defaults"][1], 0);
    EXPECT_EQ(image["dmx_defaults"][2], 255);
}

TEST_F(CliInspect, FixedFieldsThatDifferAreListedWithDefaultAndActualValues) {
    CompiledBank bank = Good_Bank();
    bank.Record.Fixed_0012 = 19200;
    // Fixed_0004 starts at byte 4 and its elements are 4 bytes long, so element 1 lies at 4 + 4 =
    // 8, the offset the text shows for it.
    bank.Record.Fixed_0004[1] = 5; // 4-byte elements: offsets count bytes
    const fs::path file = Write_Image(Serialise_Bank(bank));

    const CliResult text = Run_Command({"inspect", file.string()});
    ASSERT_EQ(text.Code, 0) << text.Err;
    EXPECT_EQ(Value_Of(text.Out, "Fixed fields"), "2 differ from their defaults");
    EXPECT_TRUE(Contains(text.Out, "  Fixed_0012 (offset 12): default 9600, actual 19200\n")) << text.Out;
    EXPECT_TRUE(Contains(text.Out, "  Fixed_0004[1] (offset 8): default 0, actual 5\n")) << text.Out;
    // The text lists only the changed element of an array field, not its unchanged element 0.
    EXPECT_FALSE(Contains(text.Out, "Fixed_0004[0]")) << text.Out;

    const CliResult result = Run_Command({"inspect", file.string(), "--json"});
    ASSERT_EQ(result.Code, 0) << result.Err;
    const json image = json::parse(result.Out);
    EXPECT_EQ(image["checksum_ok"], true);
    // The JSON lists each differing field whole, at the field's own offset, with its default and
    // actual arrays. The order is Fixed_0004 before Fixed_0012.
    EXPECT_EQ(image["differing_fixed_fields"], json::parse(R"([
        {"name": "Fixed_0004", "offset": 4, "default": [0, 0], "actual": [0, 5]},
        {"name": "Fixed_0012", "offset": 12, "default": [9600], "actual": [19200]}])"));
}

TEST_F(CliInspect, ChangedBytesShowAsChecksumMismatchAndGapNote) {
    struct Case {
        std::size_t Offset;
        bool Gap_Is_Zero;
    };
    // A flipped checksum byte breaks only the match. A byte flipped 8 bytes into the gap also
    // makes gap_is_zero false.
    const Case cases[] = {
        {Checksum_Offset, true},
        {Image_Gap_Offset + 8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Offset);
        BankImage image = Serialise_Bank(Good_Bank());
        // XOR with 0x5A changes the byte whatever its value.
        image[c.Offset] ^= 0x5A;
        const fs::path file = Write_Image(image);
        // Decode_Bank gives the stored and computed checksums that both listings must report.
        const DecodedBank decoded = Decode_Bank(image);

        const json listed = json::parse(Run_Command({"inspect", "--json", file.string()}).Out);
        EXPECT_EQ(listed["checksum_ok"], false);
        EXPECT_EQ(listed["checksum_stored"], decoded.Stored_Checksum);
        EXPECT_EQ(listed["checksum_computed"], decoded.Computed_Checksum);
        EXPECT_EQ(listed["gap_is_zero"], c.Gap_Is_Zero);
        // Neither flipped byte lies in a fixed field, so none is listed as differing.
        EXPECT_EQ(listed["differing_fixed_fields"], json::array());

        const CliResult text = Run_Command({"inspect", file.string()});
        EXPECT_EQ(text.Code, 0) << text.Err;
        EXPECT_EQ(Value_Of(text.Out, "Checksum"),
                  "stored " + std::to_string(decoded.Stored_Checksum) + ", computed " +
                      std::to_string(decoded.Computed_Checksum) + ": MISMATCH");
        EXPECT_EQ(Value_Of(text.Out, "Gap"),
                  c.Gap_Is_Zero ? "" : "the 60 bytes at offset 1852 are not all zero");
    }
}

TEST(CliInspectErrors, AFileThatIsNoImageIsReportedWithItsSize) {
    TempFolder folder;
    // The sizes are empty, one byte short and one byte over. The error must name the file and the
    // size it actually has after "not".
    for (const std::size_t size : {std::size_t{0}, Image_Size - 1, Image_Size + 1}) {
        SCOPED_TRACE(size);
        const fs::path file = folder.Write("image.bin", std::string(size, '\0'));
        const CliResult result = Run_Command({"inspect", file.string()});
        EXPECT_EQ(result.Code, 1);
        EXPECT_TRUE(Contains(result.Err, file.string() + ": ")) << result.Err;
        EXPECT_TRUE(Contains(result.Err, "not " + std::to_string(size))) << result.Err;
        EXPECT_EQ(result.Out, "");
    }
    const CliResult missing = Run_Command({"inspect", (folder.Path() / "none.bin").string()});
    EXPECT_EQ(missing.Code, 1);
    EXPECT_TRUE(Contains(missing.Err, (folder.Path() / "none.bin").string() + ": ")) << missing.Err;
}

// ---- strings --------------------------------------------------------------------------------------

StringTable Default_Table() {
    StringTable table;
    // The built-in English table, which the strings listing compares the file against.
    table.Fill_Default_Strings();
    return table;
}

TEST(CliStrings, ListsTheVersionAndTheEntriesTheFileChanges) {
    const CliResult result = Run_Command({"strings", (Fixtures / "two_entries.lng").string()});
    EXPECT_EQ(result.Code, 0) << result.Err;
    // The listing gives the version, the count of entries that differ from the English defaults,
    // and then each of those as STRn = text.
    EXPECT_EQ(result.Out, "Version: 2.5\n"
                          "Entries changed from the English defaults: 2\n"
                          "STR15 = Nuova Configurazione\n"
                          "STR17 = Aggiorna Dispositivo\n");
}

TEST(CliStrings, JsonHoldsTheVersionAndTheWholeTable) {
    const CliResult result = Run_Command({"strings", "--json", (Fixtures / "two_entries.lng").string()});
    ASSERT_EQ(result.Code, 0) << result.Err;
    const json strings = json::parse(result.Out);
    EXPECT_EQ(strings["version"], "2.5");
    ASSERT_EQ(strings["texts"].size(), static_cast<std::size_t>(String_Table_Size));
    const StringTable defaults = Default_Table();
    // texts holds the whole table: entries 15 and 17 come from the file, and every other entry
    // equals the default.
    for (int i = 0; i < String_Table_Size; ++i) {
        const std::string expected = i == 15   ? "Nuova Configurazione"
                                     : i == 17 ? "Aggiorna Dispositivo"
                                               : defaults[i];
        ASSERT_EQ(strings["texts"][static_cast<std::size_t>(i)], expected) << i;
    }
}

// The shipped file corrects one spelling of the built-in defaults, and nothing else.
TEST(CliStrings, ShippedEnglishFileChangesOnlyOneSpelling) {
    // The data directory macro and the literal join into one path string.
    const std::string file = ORDINOR_DATA_DIR "/LANGUAGE/English.lng";
    const CliResult text = Run_Command({"strings", file});
    EXPECT_EQ(text.Code, 0) << text.Err;
    EXPECT_EQ(text.Out, "Version: 1.000\nEntries changed from the English defaults: 1\n"
                        "STR202 = List of Available Configurations\n");

    const json strings = json::parse(Run_Command({"strings", file, "--json"}).Out);
    EXPECT_EQ(strings["version"], "1.000");
    // Entry 1011 stays the default text, the same message check prints for a bad channel count.
    EXPECT_EQ(strings["texts"][1011], "Error DMX!! Channel Number must be between 24 and 512");
    EXPECT_EQ(strings["texts"][202], "List of Available Configurations");
}

TEST(CliStrings, FileWithoutVersionLineGivesTheDefaultVersion) {
    TempFolder folder;
    const fs::path file = folder.Write("Plain.lng", "STR15 = Nuova Configurazione\n");
    const json strings = json::parse(Run_Command({"strings", file.string(), "--json"}).Out);
    // A file without a version line still has its entries read, and the version reads "NO VER.".
    EXPECT_EQ(strings["version"], "NO VER.");
    EXPECT_EQ(strings["texts"][15], "Nuova Configurazione");
}

TEST(CliStrings, AFileThatCannotBeReadIsAnError) {
    TempFolder folder;
    // A missing file and a folder given as the file both fail with code 1, naming the path.
    for (const fs::path& file : {folder.Path() / "Missing.lng", folder.Path()}) {
        SCOPED_TRACE(file);
        const CliResult result = Run_Command({"strings", file.string()});
        EXPECT_EQ(result.Code, 1);
        EXPECT_TRUE(Contains(result.Err, file.string() + ": ")) << result.Err;
        EXPECT_EQ(result.Out, "");
    }
}

// ---- check ----------------------------------------------------------------------------------------

TEST(CliCheck, ListsEveryFailureOfBothFilesInOrder) {
    const fs::path project = Fixtures / "bad";
    const CliResult result = Run_Command({"check", project.string()});
    EXPECT_EQ(result.Code, 1);
    // Paths are shown with the system's own separator throughout.
    const std::string par_gen = (project / "ParGen.xml").make_preferred().string() + ": ";
    const std::string dmx = (project / "DMX_Default_Values.xml").make_preferred().string() + ": ";
    EXPECT_EQ(
        Lines_Of(result.Out),
        (std::vector<std::string>{
            par_gen + "Error DMX!! Channel Number must be between 24 and 512 (found \"600\")",
            par_gen + "Error Modbus TCP Slave!! IP Address 2 must be between 0 and 255 (found \"300\")",
            par_gen + "Error Modbus TCP Slave!! SUBNET Mask 4 must be between 0 and 255 (found \"x\")",
            par_gen + "Error Modbus TCP Slave!! GATEWAY IP 4 must be between 0 and 255 (found \"256\")",
            par_gen + "Error Modbus TCP Slave!! Port must be between 0 and 65535, and different from 10000 "
                      "(found \"10000\")",
            dmx + "Error row 2!! Default Value must be between 0 and 255 (found \"256\")",
            dmx + "Error row 4!! Default Value must be between 0 and 255 (found \"-1\")",
        }));
    // The summary goes to standard error: the folder's path, then the count of failed checks.
    EXPECT_TRUE(Contains(result.Err, fs::path(project).make_preferred().string() + ": 7 checks failed")) << result.Err;
}

// The cases turn on one rule each: the gateway flag, and the channel count that limits the rows read.
TEST(CliCheck, ChecksFollowTheEditorsRules) {
    struct Case {
        std::string Name;
        std::map<std::string, std::string> Par_Gen;
        std::vector<std::string> Rows;
        std::string Failure; // empty: all checks pass
    };
    std::vector<std::string> rows_25(25, "0");
    // Row 25 is out of range, but it is checked only when DMX_Num_Channels reaches 25.
    rows_25[24] = "300";
    // With the gateway flag off, GAT1 = 999 passes unchecked. With no files at all, the defaults
    // pass every check.
    const Case cases[] = {
        {"gateway off", {{"Modbus_TCP_Slave_EN_GAT", "0"}, {"Modbus_TCP_Slave_GAT1", "999"}}, {}, ""},
        {"gateway on",
         {{"Modbus_TCP_Slave_EN_GAT", "1"}, {"Modbus_TCP_Slave_GAT1", "999"}},
         {},
         "GATEWAY IP 1 must be between 0 and 255"},
        {"row beyond the channels", {{"DMX_Num_Channels", "24"}}, rows_25, ""},
        {"row within the channels", {{"DMX_Num_Channels", "25"}}, rows_25, "Error row 25!!"},
        {"no files", {}, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TempFolder folder;
        // The "no files" case leaves the folder empty.
        if (c.Name != "no files") {
            folder.Write("ParGen.xml", Par_Gen(c.Par_Gen));
            folder.Write("DMX_Default_Values.xml", Dmx_Rows(c.Rows));
        }
        const CliResult result = Run_Command({"check", folder.Path().string()});
        if (c.Failure.empty()) {
            EXPECT_EQ(result.Code, 0) << result.Out << result.Err;
            EXPECT_EQ(result.Out, "All checks pass: " + folder.Path().string() + "\n");
        } else {
            EXPECT_EQ(result.Code, 1);
            // A single failure gives exactly one output line, and the summary uses the singular "1
            // check failed".
            EXPECT_EQ(Lines_Of(result.Out).size(), 1u) << result.Out;
            EXPECT_TRUE(Contains(result.Out, c.Failure)) << result.Out;
            EXPECT_TRUE(Contains(result.Err, "1 check failed")) << result.Err;
        }
    }
}

TEST(CliCheck, DamagedFilesAreReportedWithLineAndColumn) {
    const CliResult damaged_par_gen = Run_Command({"check", (Fixtures / "damaged").string()});
    EXPECT_EQ(damaged_par_gen.Code, 1);
    EXPECT_TRUE(
        Contains(damaged_par_gen.Err, (Fixtures / "damaged" / "ParGen.xml").string() + ", line 2, column "))
        << damaged_par_gen.Err;

    // The failures found before the damaged file stay listed.
    TempFolder folder;
    // Port 10000 is refused, so one failure is found before the damaged DMX file is read.
    folder.Write("ParGen.xml", Par_Gen({{"Modbus_TCP_Slave_Port", "10000"}}));
    const fs::path dmx = folder.Write("DMX_Default_Values.xml", "<DMX_Default_Values>\n<Row");
    const CliResult damaged_dmx = Run_Command({"check", folder.Path().string()});
    EXPECT_EQ(damaged_dmx.Code, 1);
    EXPECT_TRUE(Contains(damaged_dmx.Out, "Port must be between 0 and 65535")) << damaged_dmx.Out;
    EXPECT_TRUE(Contains(damaged_dmx.Err, dmx.string() + ", line 2, column ")) << damaged_dmx.Err;
}

TEST(CliCheck, AProjectFolderThatIsNotThereIsAnError) {
    TempFolder folder;
    const CliResult result = Run_Command({"check", (folder.Path() / "missing").string()});
    EXPECT_EQ(result.Code, 1);
    // check reports a missing project folder in the same words as compile.
    EXPECT_TRUE(Contains(result.Err, (folder.Path() / "missing").string() + ": no such folder"))
        << result.Err;
}

} // namespace
} // namespace ordinor
