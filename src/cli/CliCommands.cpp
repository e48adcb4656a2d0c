/*
 * Runs the command-line tool. Help words, network commands and venue commands are handed to their
 * own handlers; any other first word is looked up in a table of four commands, each holding its
 * help texts, the options it accepts and its run function. Parse_Arguments turns the remaining
 * words into an Arguments value, and Run_Cli then calls that command's Run. A UsageError from
 * parsing ends with Cli_Usage and the command's usage line. A FileError or other exception thrown
 * while running ends with Cli_Failure and one message on err. Text taken from files or from the
 * command line goes through Terminal_Text or Terminal_Path before it is printed.
 */
#include "CliCommands.h"

#include "TerminalText.h"
#include "VenueCommands.h"

#include "core/app/ActiveProject.h"
#include "core/common/FileError.h"
#include "core/common/PathText.h"
#include "core/common/WholeFile.h"
#include "core/editors/DmxDefaults.h"
#include "core/editors/ParGenSettings.h"
#include "core/image/ConfigImage.h"
#include "core/lang/LanguageFile.h"
#include "core/lang/StringTable.h"
#include "core/project/ProjectStore.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <iomanip>
#include <optional>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string_view>
#include <system_error>

namespace ordinor {

namespace {

namespace fs = std::filesystem;
// Keys in the order they are set, so the JSON reads like the text form.
using Json = nlohmann::ordered_json;

// Begins every message on err and every usage line.
constexpr std::string_view Program_Name = "ordinor-cli";

// The DMX editor composes its row message around the row number from these two entries.
constexpr int Str_Error_Row = 507;
// Run_Check puts the 1-based row number between the two texts: row 3 prints as texts[507] + "3" +
// texts[508].
constexpr int Str_Error_Range = 508;

// Filled by Parse_Arguments. After a successful parse Operands holds exactly one word, unless Help
// is true; when Help is true, every other field is left at its default.
struct Arguments {
    std::vector<std::string> Operands;
    std::optional<fs::path> Output;
    bool Json = false;
    bool Help = false;
};

// Only Parse_Arguments throws this. Run_Cli catches it on its own so wrong usage exits with
// Cli_Usage, not Cli_Failure.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One row of the command table. Takes_Json and Takes_Output decide whether Parse_Arguments accepts
// --json and -o/--output, or rejects them as unknown options. Run receives the parsed arguments
// and returns the exit code.
struct Command {
    std::string_view Name;
    std::string_view Operand;
    std::string_view Synopsis; // what follows the program name in a usage line
    std::string_view Summary;  // one line in the general help
    std::string_view Details;  // the command's own help
    bool Takes_Json;
    bool Takes_Output;
    int (*Run)(const Arguments& args, std::ostream& out, std::ostream& err);
};

// ---- shared helpers -------------------------------------------------------------------------------

// The project's files named as the program names them; the folder itself must be there, and be a real
// folder, as the program's own project list demands.
ActiveProject Project_At(const fs::path& folder) {
    Require_Project_Folder(folder);
    ActiveProject project;
    project.Project_Folder = folder;
    // Run_Compile and Run_Check read ParGen_File and DMX_Default_File from the result, so this
    // must run after Project_Folder is set.
    project.Set_Files();
    return project;
}

// Run_Strings keeps a copy of this table as the baseline for its comparison, and Run_Check looks
// up its messages in it by index.
StringTable English_Texts() {
    StringTable table;
    table.Fill_Default_Strings();
    return table;
}

std::string Address_Text(const std::array<std::uint8_t, 4>& octets) {
    std::string text = std::to_string(octets[0]);
    for (std::size_t i = 1; i < octets.size(); ++i) {
        text += '.';
        text += std::to_string(octets[i]);
    }
    return text;
}

void Label(std::ostream& out, std::string_view label) {
    // "Slave IP:" is 9 characters and gets 10 spaces of padding. std::left stays set after use, so
    // std::right is restored for the value that follows.
    out << std::left << std::setw(19) << (std::string(label) + ":") << std::right;
}

// Invalid UTF-8 must not abort a listing; texts from core are UTF-8 already, so this is a safety net.
void Print_Json(std::ostream& out, const Json& value) {
    // Indent of 2 spaces. ensure_ascii false leaves UTF-8 text unescaped, and the replace handler
    // stops a bad byte from throwing during dump.
    out << value.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
}

// ---- compile --------------------------------------------------------------------------------------

int Run_Compile(const Arguments& args, std::ostream& out, std::ostream&) {
    // Operands[0] always exists here, because Parse_Arguments rejects anything other than exactly
    // one operand.
    const ActiveProject project = Project_At(Path_From_Utf8(args.Operands[0]));
    const BankImage image = Compile_Bank(project.ParGen_File, project.DMX_Default_File);
    const std::string_view bytes(reinterpret_cast<const char*>(image.data()), image.size());
    // An empty optional never equals "-", so with no -o option control goes to the default-file
    // branch below.
    if (args.Output == fs::path("-")) {
        // The image alone, for a pipe; main reports a stream that could not be written.
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return Cli_Success;
    }
    if (args.Output) {
        // A path the user named may be a FIFO or a device, which is written into, never replaced.
        Write_Output_File(*args.Output, bytes);
    } else {
        // With no -o option the image goes to bin/bank.bin in the project folder.
        Save_Bank(Bank_File(project.Project_Folder), image);
    }
    // Names the file that was actually written: the -o path if one was given, otherwise bank.bin.
    const fs::path file = args.Output.value_or(Bank_File(project.Project_Folder));
    out << "Wrote the " << Image_Size << "-byte image to " << Terminal_Path(file) << '\n';
    return Cli_Success;
}

// ---- inspect --------------------------------------------------------------------------------------

DecodedBank Read_Image(const fs::path& file) {
    // The size limit bounds the read. A FileError from here reaches Run_Cli, which prints it as it
    // stands.
    const std::string bytes = Read_Regular_File(file, Image_File_Limit);
    try {
        // Decode_Bank's invalid_argument is rethrown as a FileError, so Run_Cli reports it
        // together with the file name instead of using the generic branch.
        return Decode_Bank(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    } catch (const std::invalid_argument& error) {
        // Core's reason gives the size found; the file's name is added here.
        throw FileError(file, std::string("not a configuration image: ") + error.what());
    }
}

// A fixed field's value in a default-constructed record, paired with its value in the decoded
// image.
struct FixedFieldDifference {
    FieldValue Default;
    FieldValue Actual;
};

// Both lists come from the one field walk, so they pair up index by index.
std::vector<FixedFieldDifference> Differing_Fixed_Fields(const ConfigRecord& record) {
    // A default-constructed ConfigRecord supplies the "default" values, so they come from the
    // record's initialisers, not from any file.
    const std::vector<FieldValue> defaults = Field_Values(ConfigRecord{});
    const std::vector<FieldValue> actual = Field_Values(record);
    std::vector<FixedFieldDifference> differences;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        // Only fields whose names start with "Fixed_" are compared. A field counts as different
        // when any of its elements differs.
        if (actual[i].Name.starts_with("Fixed_") && actual[i] != defaults[i])
            differences.push_back({defaults[i], actual[i]});
    }
    return differences;
}

void Print_Image_Text(std::ostream& out, const fs::path& file, const DecodedBank& image) {
    const ConfigRecord& record = image.Bank.Record;
    Label(out, "Image");
    out << Terminal_Path(file) << '\n';
    Label(out, "Slave IP");
    out << Address_Text(record.Slave_IP) << '\n';
    Label(out, "Subnet mask");
    out << Address_Text(record.Slave_SM) << '\n';
    Label(out, "Gateway");
    out << Address_Text(record.Slave_GAT) << '\n';
    Label(out, "Port");
    out << record.Slave_Port << '\n';
    Label(out, "Port 2");
    out << record.Slave_Port_2 << '\n';
    Label(out, "DMX in channels");
    out << record.DMX_In_Channels << '\n';
    Label(out, "DMX out channels");
    out << record.DMX_Out_Channels << '\n';
    Label(out, "Map flags");
    // The cast makes the flags print as a number even if their type is a character type.
    out << static_cast<unsigned>(record.Map_Flags) << '\n';

    Label(out, "Checksum");
    // A mismatch is only reported. Run_Inspect still returns Cli_Success.
    out << "stored " << image.Stored_Checksum << ", computed " << image.Computed_Checksum
        << (image.Stored_Checksum == image.Computed_Checksum ? ": match" : ": MISMATCH") << '\n';

    const auto& dmx = image.Bank.Dmx_Default_Bytes;
    const auto non_zero =
        std::count_if(dmx.begin(), dmx.end(), [](std::uint8_t value) { return value != 0; });
    Label(out, "DMX defaults");
    if (non_zero == 0)
        out << "all " << dmx.size() << " zero\n";
    else
        out << non_zero << " of " << dmx.size() << " not zero\n";
    // Channels are numbered from 1, so the byte at index 0 prints as "channel 1".
    for (std::size_t i = 0; i < dmx.size(); ++i) {
        if (dmx[i] != 0)
            out << "  channel " << i + 1 << " = " << static_cast<unsigned>(dmx[i]) << '\n';
    }

    const std::vector<FixedFieldDifference> differences = Differing_Fixed_Fields(record);
    Label(out, "Fixed fields");
    if (differences.empty())
        out << "all at their defaults\n";
    else
        out << differences.size() << " differ from their defaults\n";
    // Only the elements that differ: a whole 256-element field would bury the one changed value.
    for (const auto& [defaults, actual] : differences) {
        // Lists one line per differing element. The two value lists have the same length because
        // they come from the same field walk.
        for (std::size_t i = 0; i < actual.Values.size(); ++i) {
            if (actual.Values[i] == defaults.Values[i])
                continue;
            out << "  " << actual.Name;
            // The [i] index is printed only for fields with more than one element.
            if (actual.Values.size() > 1)
                out << '[' << i << ']';
            // The element's byte offset: field offset 100, element size 2 and i 3 give 106.
            out << " (offset " << actual.Offset + i * actual.Element_Size << "): default "
                << defaults.Values[i] << ", actual " << actual.Values[i] << '\n';
        }
    }

    // Shown only when the gap holds a non-zero byte; a zero gap prints nothing.
    if (!image.Gap_Is_Zero) {
        Label(out, "Gap");
        out << "the " << Image_Gap_Size << " bytes at offset " << Image_Gap_Offset << " are not all zero\n";
    }
}

// Unlike the text form, each differing field is listed with its whole default and actual arrays
// and the offset of its first element, and every DMX default is given, zeros included.
Json Image_Json(const DecodedBank& image) {
    const ConfigRecord& record = image.Bank.Record;
    Json fixed = Json::array();
    for (const auto& [defaults, actual] : Differing_Fixed_Fields(record))
        fixed.push_back({{"name", actual.Name},
                         {"offset", actual.Offset},
                         {"default", defaults.Values},
                         {"actual", actual.Values}});
    Json json;
    json["slave_ip"] = Address_Text(record.Slave_IP);
    json["slave_sm"] = Address_Text(record.Slave_SM);
    json["slave_gat"] = Address_Text(record.Slave_GAT);
    json["slave_port"] = record.Slave_Port;
    json["slave_port_2"] = record.Slave_Port_2;
    json["dmx_in_channels"] = record.DMX_In_Channels;
    json["dmx_out_channels"] = record.DMX_Out_Channels;
    json["map_flags"] = record.Map_Flags;
    json["checksum_stored"] = image.Stored_Checksum;
    json["checksum_computed"] = image.Computed_Checksum;
    json["checksum_ok"] = image.Stored_Checksum == image.Computed_Checksum;
    json["dmx_defaults"] = image.Bank.Dmx_Default_Bytes;
    json["differing_fixed_fields"] = std::move(fixed);
    json["gap_is_zero"] = image.Gap_Is_Zero;
    return json;
}

int Run_Inspect(const Arguments& args, std::ostream& out, std::ostream&) {
    // The text form names this path. The JSON form leaves it out.
    const fs::path file = Path_From_Utf8(args.Operands[0]);
    const DecodedBank image = Read_Image(file);
    if (args.Json)
        Print_Json(out, Image_Json(image));
    else
        Print_Image_Text(out, file, image);
    return Cli_Success;
}

// ---- strings --------------------------------------------------------------------------------------

int Run_Strings(const Arguments& args, std::ostream& out, std::ostream&) {
    const fs::path file = Path_From_Utf8(args.Operands[0]);
    // Read_Language_File keeps quiet about a file it cannot read, as the program must; here that is
    // an error, so the file is read once on its own to raise it.
    Read_Regular_File(file, Language_File_Limit);
    const StringTable defaults = English_Texts();
    // The file's entries overwrite a copy of the English texts, so entries it does not set keep
    // their English text, and the untouched defaults remain for the comparison below.
    StringTable table = defaults;
    Read_Language_File(table, file);

    if (args.Json) {
        Json texts = Json::array();
        // The JSON lists every entry up to String_Limit, changed or not, in index order.
        for (int i = 0; i < table.String_Limit(); ++i)
            texts.push_back(table[i]);
        Json json;
        json["version"] = table.Language_Version;
        json["texts"] = std::move(texts);
        Print_Json(out, json);
        return Cli_Success;
    }
    std::vector<int> changed;
    // The text form lists only the entries whose text differs from English, each as STR followed
    // by its index.
    for (int i = 0; i < table.String_Limit(); ++i) {
        if (table[i] != defaults[i])
            changed.push_back(i);
    }
    out << "Version: " << Terminal_Text(table.Language_Version) << '\n';
    out << "Entries changed from the English defaults: " << changed.size() << '\n';
    for (int index : changed)
        out << "STR" << index << " = " << Terminal_Text(table[index]) << '\n';
    return Cli_Success;
}

// ---- check ----------------------------------------------------------------------------------------

void Print_Failure(std::ostream& out, const fs::path& file, const std::string& message,
                   const std::string& value) {
    // Prints as: path: message (found "value"). The value is shown as it was read.
    out << Terminal_Path(file) << ": " << Terminal_Text(message) << " (found \"" << Terminal_Text(value) << "\")\n";
}

// Each failure goes to out. The count goes to err, and the exit code is Cli_Failure when any check
// fails.
int Run_Check(const Arguments& args, std::ostream& out, std::ostream& err) {
    const ActiveProject project = Project_At(Path_From_Utf8(args.Operands[0]));
    const StringTable texts = English_Texts();
    int failures = 0;

    // Each failure is printed at once, so a damaged DMX file read afterwards still leaves these shown.
    const ParGenSettings settings = Read_ParGen_Settings(project.ParGen_File);
    for (std::size_t i = 0; i < ParGen_Edit_Count; ++i) {
        const auto edit = static_cast<ParGenEdit>(i);
        // The check returns a string-table index when the edit fails. EN_GAT is passed so the
        // gateway is judged only while it is enabled.
        if (const auto message = Check_ParGen_Edit(edit, settings.Edit(edit), settings.EN_GAT)) {
            Print_Failure(out, project.ParGen_File, texts[*message], settings.Edit(edit));
            ++failures;
        }
    }

    const std::vector<DmxRow> rows =
        Read_Dmx_Defaults(project.DMX_Default_File, Read_Channel_Count(project.ParGen_File));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // One row at a time through the editor's own check, which stops at the first bad row.
        if (Controllo_dati({rows[i]})) {
            // i + 1 because the editors number rows from 1.
            const std::string message = texts[Str_Error_Row] + std::to_string(i + 1) + texts[Str_Error_Range];
            Print_Failure(out, project.DMX_Default_File, message, rows[i].Default_Value);
            ++failures;
        }
    }

    if (failures > 0) {
        err << Program_Name << ": " << Terminal_Path(project.Project_Folder) << ": " << failures
            << (failures == 1 ? " check failed" : " checks failed") << '\n';
        return Cli_Failure;
    }
    out << "All checks pass: " << Terminal_Path(project.Project_Folder) << '\n';
    return Cli_Success;
}

// ---- the command table and its parser -------------------------------------------------------------

constexpr std::array<Command, 4> Commands = {{
    {"compile", "PROJECT_FOLDER", "compile PROJECT_FOLDER [-o FILE]",
     "compile a project into the converter's configuration image",
     "Compiles the project's ParGen.xml and DMX_Default_Values.xml into the converter's 2560-byte\n"
     "configuration image, as Update Device does, and writes it to PROJECT_FOLDER/bin/bank.bin (the bin\n"
     "folder must exist). A project file that is missing leaves its part of the image at the defaults.\n"
     "\n"
     "  -o, --output FILE  write the image to FILE instead; a FIFO or device is written into, and\n"
     "                     \"-\" writes the image alone to standard output\n"
     "\n"
     "Example: ordinor-cli compile PROJECTS/Stage_Left\n",
     false, true, Run_Compile},
    {"inspect", "IMAGE", "inspect IMAGE [--json]", "decode a configuration image and show what it holds",
     "Decodes a 2560-byte configuration image and shows the Modbus TCP address, mask, gateway and ports,\n"
     "the DMX channel counts and map flags, the stored and the computed checksum, the DMX default values\n"
     "that are not zero, every fixed field that differs from its default, and whether the 60-byte gap\n"
     "in the parameter block is all zero.\n"
     "\n"
     "  --json  print one JSON object instead\n"
     "\n"
     "Example: ordinor-cli inspect PROJECTS/Stage_Left/bin/bank.bin --json\n",
     true, false, Run_Inspect},
    {"strings", "LANGUAGE_FILE", "strings LANGUAGE_FILE [--json]", "show the texts a language file changes",
     "Applies LANGUAGE_FILE to the built-in English texts, as the program does when that language is\n"
     "chosen, and shows the file's version (\"NO VER.\" without a version line) and every entry whose\n"
     "text it changes.\n"
     "\n"
     "  --json  print {\"version\": ..., \"texts\": [all 1500 texts]} instead\n"
     "\n"
     "Example: ordinor-cli strings LANGUAGE/Italiano.lng\n",
     true, false, Run_Strings},
    {"check", "PROJECT_FOLDER", "check PROJECT_FOLDER", "run the editors' checks on a project's files",
     "Runs the checks the editors make on OK over the project's stored files and lists every one that\n"
     "fails with its message on standard output: the communication settings of ParGen.xml (the gateway\n"
     "only while it is enabled), then every row of DMX_Default_Values.xml outside 0..255, for as many\n"
     "channels as ParGen.xml gives. Exits with 1 when any check fails.\n"
     "\n"
     "Example: ordinor-cli check PROJECTS/Stage_Left\n",
     false, false, Run_Check},
}};

// Exact match on the name. A null result is what Run_Cli reports as an unknown command.
const Command* Find_Command(std::string_view name) {
    const auto found =
        std::find_if(Commands.begin(), Commands.end(), [name](const Command& c) { return c.Name == name; });
    return found == Commands.end() ? nullptr : &*found;
}

// Options may stand anywhere; "--" ends them, so a file name may start with "-".
Arguments Parse_Arguments(const Command& command, std::span<const std::string> words) {
    Arguments parsed;
    // The first "--", or words.end() when there is none. Every word after it is an operand.
    const auto options_end = std::find(words.begin(), words.end(), "--");
    // Help is honoured whatever else is on the line, as asking for it is how one mends the rest.
    if (std::any_of(words.begin(), options_end, Is_Help_Option)) {
        parsed.Help = true;
        return parsed;
    }
    for (auto at = words.begin(); at != words.end(); ++at) {
        const std::string& word = *at;
        // A word is an operand when it follows "--", when it is a lone "-", or when it does not
        // start with "-". When there is no "--", options_end is end(), so the first test is never
        // true.
        if (at > options_end || word == "-" || !word.starts_with("-")) {
            parsed.Operands.push_back(word);
        } else if (at == options_end) {
            continue;
        } else if (word == "--json" && command.Takes_Json) {
            parsed.Json = true;
        } else if ((word == "-o" || word == "--output") && command.Takes_Output) {
            // "-o" with nothing after it, or with "--" right after it, is an error. Otherwise the
            // next word is taken as it is, so "-o -" selects standard output.
            if (std::next(at) == options_end)
                throw UsageError(word + " needs a FILE");
            if (parsed.Output)
                throw UsageError(word + " is given twice");
            parsed.Output = Path_From_Utf8(*++at);
        } else {
            throw UsageError("unknown option '" + word + "'");
        }
    }
    // Exactly one operand is allowed. With two or more, the error names the second.
    if (parsed.Operands.empty())
        throw UsageError("missing " + std::string(command.Operand));
    if (parsed.Operands.size() > 1)
        throw UsageError("unexpected argument '" + parsed.Operands[1] + "'");
    return parsed;
}

// Also lists modbus, scan and venue, which are handled outside the table.
void Print_Usage(std::ostream& err) {
    err << "usage: " << Program_Name << " COMMAND ARGUMENT [OPTIONS]\n"
        << "commands: compile, inspect, strings, check, modbus, scan, venue\n"
        << "Try '" << Program_Name << " --help' for more.\n";
}

void Print_Command_Usage(const Command& command, std::ostream& err) {
    err << "usage: " << Program_Name << ' ' << command.Synopsis << '\n'
        << "Try '" << Program_Name << ' ' << command.Name << " --help' for more.\n";
}

void Print_Help(std::ostream& out) {
    out << Program_Name
        << ": the Ordinor configurator's project and image tools, for batch and headless work.\n"
        << "\n"
        << "usage: " << Program_Name << " COMMAND ARGUMENT [OPTIONS]\n"
        << "       " << Program_Name << " COMMAND --help\n"
        << "\n"
        << "Commands:\n";
    // All lines are collected in NetworkCommandLine form. The venue lines are copied into it
    // through their Synopsis and Summary.
    std::vector<NetworkCommandLine> lines;
    for (const Command& command : Commands)
        lines.push_back({command.Synopsis, command.Summary});
    for (const NetworkCommandLine& line : Network_Command_Lines())
        lines.push_back(line);
    for (const VenueCommandLine& line : Venue_Command_Lines())
        lines.push_back({line.Synopsis, line.Summary});
    // The widest synopsis across all three groups sets the column.
    std::size_t width = 0;
    for (const NetworkCommandLine& line : lines)
        width = std::max(width, line.Synopsis.size());
    // The network commands' synopses are long: their summaries go on a line of their own.
    constexpr std::size_t Widest_Column = 40;
    for (const NetworkCommandLine& line : lines) {
        // When a synopsis is longer than 40, width exceeds 40 and is capped: short lines are
        // padded to 42 after "  ", so their summaries start at column 44. The wrapped summary's "
        // " plus 42 spaces lines up with them.
        if (line.Synopsis.size() > Widest_Column)
            out << "  " << line.Synopsis << "\n  " << std::string(Widest_Column + 2, ' ') << line.Summary << '\n';
        else
            out << "  " << std::left << std::setw(static_cast<int>(std::min(width, Widest_Column) + 2))
                << line.Synopsis << std::right << line.Summary << '\n';
    }
    out << "\n"
        << "Exit status: 0 success, 1 an error was reported (or a check failed), 2 wrong usage.\n";
}

void Print_Command_Help(const Command& command, std::ostream& out) {
    // Details ends with its own newline, so nothing is added after it.
    out << "usage: " << Program_Name << ' ' << command.Synopsis << "\n\n" << command.Details;
}

} // namespace

// Used by Parse_Arguments for each option word and by Run_Cli for the first word.
bool Is_Help_Option(std::string_view word) {
    return word == "--help" || word == "-h";
}

int Run_Cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
            const NetworkServices& network) {
    // No words at all is wrong usage.
    if (args.empty()) {
        Print_Usage(err);
        return Cli_Usage;
    }
    const std::string& first = args[0];
    if (first == "help" || Is_Help_Option(first)) {
        if (args.size() == 1) {
            Print_Help(out);
            return Cli_Success;
        }
        if (args.size() == 2) {
            // "help X" is rewritten as "X --help" for network and venue commands, so their own
            // handlers print their help.
            if (Is_Network_Command(args[1]))
                return Run_Network_Command({args[1], "--help"}, out, err, network);
            if (Is_Venue_Command(args[1]))
                return Run_Venue_Command({args[1], "--help"}, out, err);
            if (const Command* command = Find_Command(args[1])) {
                Print_Command_Help(*command, out);
                return Cli_Success;
            }
            // Falls through to the general usage and Cli_Usage below.
            err << Program_Name << ": unknown command '" << Terminal_Text(args[1]) << "'\n";
        } else if (args.size() == 3 && Is_Venue_Command(args[1])) {
            // "help venue list", as "venue list --help"
            return Run_Venue_Command({args[1], args[2], "--help"}, out, err);
        } else {
            // Reached with three or more words that are not "help venue SUBCOMMAND", so args[2]
            // always exists.
            err << Program_Name << ": unexpected argument '" << Terminal_Text(args[2]) << "'\n";
        }
        Print_Usage(err);
        return Cli_Usage;
    }

    // Network and venue commands are checked before the table and get every word, including their
    // own name, without going through Parse_Arguments.
    if (Is_Network_Command(first))
        return Run_Network_Command(args, out, err, network);
    if (Is_Venue_Command(first))
        return Run_Venue_Command(args, out, err);
    const Command* command = Find_Command(first);
    if (!command) {
        err << Program_Name << ": unknown command '" << Terminal_Text(first) << "'\n";
        Print_Usage(err);
        return Cli_Usage;
    }
    Arguments parsed;
    try {
        // subspan(1) drops the command name, so only its options and operands are parsed.
        parsed = Parse_Arguments(*command, std::span(args).subspan(1));
    } catch (const UsageError& error) {
        err << Program_Name << ' ' << command->Name << ": " << Terminal_Text(error.what()) << '\n';
        Print_Command_Usage(*command, err);
        return Cli_Usage;
    }
    // Help is answered on out with success, and the command does not run.
    if (parsed.Help) {
        Print_Command_Help(*command, out);
        return Cli_Success;
    }
    try {
        return command->Run(parsed, out, err);
    } catch (const FileError& error) {
        // Its text already names the file and, for XML, the line and column.
        err << Program_Name << ": " << Terminal_Text(error.what()) << '\n';
        return Cli_Failure;
    } catch (const std::exception& error) {
        // Anything else (memory ran out, say) is named after what the command was working on.
        err << Program_Name << ": " << Terminal_Text(parsed.Operands[0]) << ": " << Terminal_Text(error.what())
            << '\n';
        return Cli_Failure;
    }
}

} // namespace ordinor
