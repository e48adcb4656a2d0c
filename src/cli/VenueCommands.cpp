/*
 * Runs the "venue" verbs. Run_Venue_Command finds the verb in the Verbs table, and Parse_Arguments
 * turns the remaining words into VenueArguments under that verb's allowed options and operand
 * count. The verb's Run function then reads the PROJECTS folder through core, prints through
 * VenueOutput and returns the exit code. Usage mistakes travel as UsageError and become a message
 * with the verb's synopsis; other exceptions end the command with a failure code. Import and
 * series share Carry_Out, which writes a plan unless it is a dry run, then reports it.
 */
#include "VenueCommands.h"

#include "CliCommands.h"
#include "TerminalText.h"
#include "VenueOutput.h"
#include "core/common/FileError.h"
#include "core/common/FileLimits.h"
#include "core/common/PathText.h"
#include "core/common/WholeFile.h"
#include "core/lang/StringTable.h"
#include "core/venue/VenueChanges.h"
#include "core/venue/VenueCompile.h"
#include "core/venue/VenueCsv.h"
#include "core/venue/VenueRules.h"
#include "core/venue/VenueSheet.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <ostream>
#include <span>
#include <stdexcept>

namespace ordinor {

namespace {

namespace fs = std::filesystem;

// Leads every error message and usage line.
constexpr std::string_view Program_Name = "ordinor-cli";

// Its own type, so Run_Venue_Command can tell a wrong command line (usage exit code, usage lines)
// from a failure while running (failure exit code).
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Which options a verb takes.
enum Takes : unsigned {
    // Each is a separate bit, so a verb's Options combines them with | and the parser tests one
    // with &. Series_Options alone admits --name, --first, --count, --step and --number-from.
    Json_Option = 1,
    Output_Option = 2,
    Template_Option = 4,
    Dry_Run_Option = 8,
    Series_Options = 16
};

// What Parse_Arguments makes of the words after the verb. The optional fields stay empty until
// their option is seen, which lets the parser refuse an option given twice and lets Run_Series
// name one that is missing.
struct VenueArguments {
    std::vector<std::string> Operands;
    std::optional<fs::path> Output;
    std::optional<std::string> Template;
    std::optional<std::string> Pattern;
    std::optional<std::string> First;
    // Parsed by Number_Argument, so never negative and at most 999999999.
    std::optional<int> Count;
    std::optional<int> Step;
    std::optional<int> Number_From;
    bool Json = false;
    bool Dry_Run = false;
    // When set, nothing else was parsed: the caller prints the verb's help and stops.
    bool Help = false;
};

// One row of the Verbs table, which drives dispatch, parsing, the help pages and the general
// help's lines alike.
struct Verb {
    std::string_view Name;
    std::string_view Synopsis; // what follows the program name in a usage line
    std::string_view Summary;
    std::string_view Details;
    // A set of Takes bits; an option whose bit is absent is reported as unknown.
    unsigned Options;
    std::vector<std::string_view> Operands; // the required ones, in order
    bool More_Operands;                     // NAME... after them
    // Called with the parsed arguments once the operand counts were checked; returns the exit
    // code.
    int (*Run)(const VenueArguments& args, std::ostream& out, std::ostream& err);
};

// A fresh table of the default texts; each verb builds its own before formatting.
StringTable English_Texts() {
    StringTable table;
    table.Fill_Default_Strings();
    return table;
}

// Decimal only, whole words only: "08" is 8 and "1e3" is no number.
int Number_Argument(std::string_view option, std::string_view text) {
    // At most nine digits, so 999999999 is the largest value and std::stoi cannot overflow an int;
    // a sign, a space or an empty word is refused as a usage error.
    if (text.empty() || text.size() > 9 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        throw UsageError(std::string(option) + " must be a whole number, not '" + std::string(text) + "'");
    return std::stoi(std::string(text));
}

std::vector<VenueRow> Read_Venue_Of(const VenueArguments& args) {
    // Operands[0] is there for every verb: each has PROJECTS_DIR as its first required operand,
    // and Parse_Arguments refuses fewer operands than required.
    return Read_Venue(Path_From_Utf8(args.Operands[0]));
}

// ---- list and check -------------------------------------------------------------------------------

int Run_List(const VenueArguments& args, std::ostream& out, std::ostream&) {
    const std::vector<VenueRow> rows = Read_Venue_Of(args);
    const StringTable strings = English_Texts();
    // The JSON form carries the check's problems as well, the same document that 'venue check
    // --json' prints.
    if (args.Json)
        Print_Venue_Json(rows, Check_Venue(rows), strings, out);
    else
        Print_Venue_Sheet(rows, strings, out);
    return Cli_Success;
}

int Run_Check(const VenueArguments& args, std::ostream& out, std::ostream& err) {
    const std::vector<VenueRow> rows = Read_Venue_Of(args);
    const std::vector<VenueProblem> problems = Check_Venue(rows);
    const StringTable strings = English_Texts();
    const bool errors = Has_Errors(problems);
    // With --json, the exit code follows the errors alone; no counts or summary line are printed.
    if (args.Json) {
        Print_Venue_Json(rows, problems, strings, out);
        return errors ? Cli_Failure : Cli_Success;
    }
    Print_Venue_Sheet(rows, strings, out);
    const auto error_count = std::count_if(problems.begin(), problems.end(), [](const VenueProblem& problem) {
        return Rule_Severity(problem.Rule) == Severity::Error;
    });
    // Every problem that is not an error counts as a warning: 3 problems with 1 error give "1
    // error, 2 warnings".
    const auto warning_count = static_cast<std::ptrdiff_t>(problems.size()) - error_count;
    // A blank line between the sheet and the problem lines, only when there are any.
    if (!problems.empty())
        out << '\n';
    Print_Venue_Problems(problems, strings, out);
    const std::string counts = std::to_string(error_count) + (error_count == 1 ? " error, " : " errors, ") +
                               std::to_string(warning_count) +
                               (warning_count == 1 ? " warning" : " warnings");
    const std::string folder = Terminal_Path(Path_From_Utf8(args.Operands[0]));
    // With an error, the summary goes to err and the exit code is a failure; otherwise it goes to
    // out with the project count, e.g. "No errors in 4 projects (0 errors, 1 warning): PROJECTS".
    if (errors) {
        err << Program_Name << " venue check: " << folder << ": " << counts << '\n';
        return Cli_Failure;
    }
    out << "No errors in " << rows.size() << (rows.size() == 1 ? " project" : " projects") << " (" << counts
        << "): " << folder << '\n';
    return Cli_Success;
}

// ---- export and import ----------------------------------------------------------------------------

int Run_Export(const VenueArguments& args, std::ostream& out, std::ostream& err) {
    const std::vector<VenueRow> rows = Read_Venue_Of(args);
    // Each unreadable project is named on err with its reason; the export still succeeds.
    for (const VenueRow& row : rows) {
        if (!row.Is_Readable())
            err << Program_Name << " venue export: left out " << Terminal_Text(row.Name) << ": "
                << Terminal_Text(row.Error) << '\n';
    }
    const std::string csv = Venue_To_Csv(rows);
    // No -o, or -o -, sends the CSV to standard output, and nothing else is written to out, so out
    // holds the CSV alone.
    if (!args.Output || *args.Output == fs::path("-")) {
        out << csv;
        return Cli_Success;
    }
    // A path the user named may be a FIFO or a device, which is written into, never replaced.
    Write_Output_File(*args.Output, csv);
    // The summary counts readable rows only: 5 projects of which 1 is unreadable print "Wrote 4
    // projects".
    const auto written =
        std::count_if(rows.begin(), rows.end(), [](const VenueRow& row) { return row.Is_Readable(); });
    out << "Wrote " << written << (written == 1 ? " project" : " projects") << " to "
        << Terminal_Path(*args.Output) << '\n';
    return Cli_Success;
}

// The plan is written (unless this is a dry run), then said: what it created and what it changed.
int Carry_Out(const VenuePlanOrRefusal& planned, const VenueArguments& args, std::span<const VenueRow> before,
              std::string_view verb, std::string_view refused_file, std::ostream& out, std::ostream& err) {
    const StringTable strings = English_Texts();
    // A refusal writes nothing and fails. refused_file is empty for series, which then leaves out
    // the file name and its ": ".
    if (const auto* refusal = std::get_if<VenueRefusal>(&planned)) {
        err << Program_Name << " venue " << verb << ": " << Terminal_Text(refused_file)
            << (refused_file.empty() ? "" : ": ") << Terminal_Text(Refusal_Text(*refusal, strings))
            << "\nNothing was written.\n";
        return Cli_Failure;
    }
    const VenuePlan& plan = std::get<VenuePlan>(planned);
    const fs::path folder = Path_From_Utf8(args.Operands[0]);
    // Written before anything is printed: if Write_Venue_Plan throws, nothing below runs, so
    // nothing is reported as created or changed.
    if (!args.Dry_Run)
        Write_Venue_Plan(folder, plan);
    // Print_Venue_Plan compares each write with the rows read before planning; dry_run changes
    // only its wording.
    const PlanCounts counts = Print_Venue_Plan(plan, before, args.Dry_Run, strings, out);
    out << counts.Created << " created, " << counts.Changed << " changed";
    // A dry run stops here, without the folder and the compile hint.
    if (args.Dry_Run) {
        out << "; dry run, nothing was written\n";
        return Cli_Success;
    }
    out << " in " << Terminal_Path(folder) << '\n';
    // The hint to compile follows any plan that wrote at least one project.
    if (!plan.Writes.empty())
        out << "Their images are compiled with: " << Program_Name << " venue compile " << Terminal_Path(folder)
            << '\n';
    return Cli_Success;
}

int Run_Import(const VenueArguments& args, std::ostream& out, std::ostream& err) {
    const std::vector<VenueRow> rows = Read_Venue_Of(args);
    // Operands[1] is the CSV file; import's two required operands guarantee it is there.
    const fs::path file = Path_From_Utf8(args.Operands[1]);
    // Read under the CSV size limit. A sheet that Venue_From_Csv refuses skips planning and goes
    // to Carry_Out as the refusal.
    const VenueCsvImport sheet = Venue_From_Csv(Read_Regular_File(file, Venue_Csv_File_Limit));
    const VenuePlanOrRefusal planned = sheet.Refusal ? VenuePlanOrRefusal(*sheet.Refusal)
                                                     : Plan_Import(Path_From_Utf8(args.Operands[0]), rows,
                                                                   sheet.Entries, args.Template.value_or(""));
    // The CSV's path is what a refusal message names.
    return Carry_Out(planned, args, rows, "import", Path_To_Utf8(file), out, err);
}

int Run_Series(const VenueArguments& args, std::ostream& out, std::ostream& err) {
    // The required options are checked in this order, and only the first missing one is reported:
    // with none given, the message is "--template NAME is needed".
    for (const auto& [given, option] : {std::pair{args.Template.has_value(), "--template NAME"},
                                        std::pair{args.Pattern.has_value(), "--name PATTERN"},
                                        std::pair{args.Count.has_value(), "--count N"},
                                        std::pair{args.First.has_value(), "--first ADDRESS"}}) {
        if (!given)
            throw UsageError(std::string(option) + " is needed");
    }
    // The address is checked before the folder is read, so a malformed one is a usage error that
    // touches nothing.
    if (!Parse_Ipv4(*args.First))
        throw UsageError("'" + *args.First +
                         "' is no IPv4 address (four numbers from 0 to 255 joined by dots)");
    const std::vector<VenueRow> rows = Read_Venue_Of(args);
    SeriesRequest request;
    request.Template = *args.Template;
    request.Pattern = *args.Pattern;
    request.Count = *args.Count;
    request.First = *args.First;
    // --step and --number-from default to 1, as the series help says.
    request.Step = args.Step.value_or(1);
    request.Number_From = args.Number_From.value_or(1);
    // Series passes no file name, so a refusal is printed without one.
    return Carry_Out(Plan_Series(Path_From_Utf8(args.Operands[0]), rows, request), args, rows, "series", "",
                     out, err);
}

// ---- compile --------------------------------------------------------------------------------------

int Run_Compile(const VenueArguments& args, std::ostream& out, std::ostream& err) {
    const fs::path folder = Path_From_Utf8(args.Operands[0]);
    // Every operand after PROJECTS_DIR is a project name. Giving none passes an empty list, which
    // the help describes as compiling every project.
    const std::vector<std::string> names(args.Operands.begin() + 1, args.Operands.end());
    // A name that is no project fails as a project does: the others are compiled all the same.
    int failed = 0;
    const std::vector<CompileOutcome> outcomes = Compile_Projects(folder, names);
    // An empty outcome list only prints a note; the exit code is still success.
    if (outcomes.empty())
        out << "No projects to compile in " << Terminal_Path(folder) << '\n';
    for (const CompileOutcome& outcome : outcomes) {
        if (outcome.Error.empty()) {
            out << "Compiled " << Terminal_Text(outcome.Name) << '\n';
        } else {
            // Failures are counted and reported one by one, and the loop goes on.
            ++failed;
            err << Program_Name << " venue compile: " << Terminal_Text(outcome.Name) << ": "
                << Terminal_Text(outcome.Error) << '\n';
        }
    }
    // One failure makes the exit code a failure: 2 errors in 5 outcomes print "2 of 5 projects
    // failed; the others were compiled".
    if (failed > 0) {
        err << Program_Name << " venue compile: " << failed << " of " << outcomes.size()
            << (outcomes.size() == 1 ? " project" : " projects") << " failed; the others were compiled\n";
        return Cli_Failure;
    }
    return Cli_Success;
}

// ---- the verbs and their parser -------------------------------------------------------------------

const std::array<Verb, 6> Verbs = {{
    {"list",
     "venue list PROJECTS_DIR [--json]",
     "list every project of a PROJECTS folder",
     "Lists every project of the PROJECTS folder, one line each, with what its converter will get: the\n"
     "address and mask, the gateway (or none), the Modbus TCP port, the DMX direction, the channel\n"
     "count, the map (one channel per register) and whether bin/bank.bin is ok, missing or outdated. A\n"
     "project whose files cannot be read shows why.\n"
     "\n"
     "  --json  print the JSON of 'venue check --json' instead\n"
     "\n"
     "Example: ordinor-cli venue list PROJECTS\n",
     Json_Option,
     {"PROJECTS_DIR"},
     false,
     Run_List},
    {"check",
     "venue check PROJECTS_DIR [--json]",
     "check the projects of a PROJECTS folder together",
     "Checks the projects of the PROJECTS folder together: the same address twice, network or broadcast\n"
     "addresses, bad masks, an address that is a gateway, the reserved port, settings that fail Set\n"
     "Communication's checks, unreadable projects (errors); a gateway outside the subnet, a missing or\n"
     "outdated image, a project without ParGen.xml (warnings). Prints one line per project and one per\n"
     "problem. Exits with 1 when there is an error, 0 with warnings only.\n"
     "\n"
     "  --json  print {\"projects\": [...], \"problems\": [...]} instead\n"
     "\n"
     "Example: ordinor-cli venue check PROJECTS --json\n",
     Json_Option,
     {"PROJECTS_DIR"},
     false,
     Run_Check},
    {"export",
     "venue export PROJECTS_DIR [-o FILE]",
     "write the sheet of a PROJECTS folder as CSV",
     "Writes the sheet of the PROJECTS folder as CSV (UTF-8 with a byte-order mark, CRLF), columns\n"
     "Name,Address,Mask,Gateway,Port,Direction,Channels,Map, one line per readable project.\n"
     "\n"
     "  -o, --output FILE  write to FILE instead of standard output (\"-\" is standard output)\n"
     "\n"
     "Example: ordinor-cli venue export PROJECTS -o venue.csv\n",
     Output_Option,
     {"PROJECTS_DIR"},
     false,
     Run_Export},
    {"import",
     "venue import PROJECTS_DIR FILE [--template NAME] [--dry-run]",
     "set or create projects from a CSV sheet",
     "Reads the CSV sheet FILE (the columns of 'venue export') and gives each project it names those\n"
     "communication settings; a name that is no project yet is created from the project NAME (or with a\n"
     "new project's defaults). The whole sheet is checked first: a bad line, or an error it would cause,\n"
     "refuses it with its line, and nothing is written. Says what was created and changed.\n"
     "\n"
     "  --template NAME  the project new ones are made from\n"
     "  --dry-run        say what would be created and changed, and write nothing\n"
     "\n"
     "Example: ordinor-cli venue import PROJECTS venue.csv --dry-run\n",
     Template_Option | Dry_Run_Option,
     {"PROJECTS_DIR", "FILE"},
     false,
     Run_Import},
    {"series",
     "venue series PROJECTS_DIR --template NAME --name PATTERN --count N --first ADDRESS "
     "[--step K] [--number-from S] [--dry-run]",
     "make N projects from a template, numbered and addressed in turn",
     "Makes N new projects as copies of the project NAME, named after PATTERN (\"#\" is the number, \"##\"\n"
     "the number with two digits, and so on; a larger number is written in full), numbered from S (1\n"
     "unless given), their addresses from ADDRESS in steps of K (1 unless given), skipping addresses the\n"
     "venue uses. Refused whole, writing nothing, when a name exists or an address would leave the\n"
     "template's subnet.\n"
     "\n"
     "  --dry-run  say what would be created, and write nothing\n"
     "\n"
     "Example: ordinor-cli venue series PROJECTS --template Example --name Truss_## --count 4 --first "
     "192.168.1.60\n",
     Template_Option | Dry_Run_Option | Series_Options,
     {"PROJECTS_DIR"},
     false,
     Run_Series},
    {"compile",
     "venue compile PROJECTS_DIR [NAME...]",
     "compile the images of many projects",
     "Compiles the named projects (all of them without a NAME) into their bin/bank.bin, as 'compile'\n"
     "does one. A project that fails does not stop the others; the exit code is then 1.\n"
     "\n"
     "Example: ordinor-cli venue compile PROJECTS\n",
     0,
     {"PROJECTS_DIR"},
     true,
     Run_Compile},
}};

// Options may stand anywhere; "--" ends them, so a name may start with "-".
VenueArguments Parse_Arguments(const Verb& verb, std::span<const std::string> words) {
    // Help wins over everything: a help option before "--" returns at once, before any other word
    // is checked, so even a wrong option beside it goes unreported.
    VenueArguments parsed;
    // Only the first "--" ends the options; a later "--" is an operand.
    const auto options_end = std::find(words.begin(), words.end(), "--");
    if (std::any_of(words.begin(), options_end, Is_Help_Option)) {
        parsed.Help = true;
        return parsed;
    }
    for (auto at = words.begin(); at != words.end(); ++at) {
        const std::string& word = *at;
        // Takes the option's value, the next word, and advances past it. The value may start with
        // "-", but it may not be the "--" or be missing.
        const auto value_of = [&](auto& slot, std::string_view what) -> const std::string& {
            // An optional that is already set means the option came earlier.
            if (slot)
                throw UsageError(word + " is given twice");
            if (std::next(at) == options_end || std::next(at) == words.end())
                throw UsageError(word + " needs " + std::string(what));
            return *++at;
        };
        const bool series = (verb.Options & Series_Options) != 0;
        // Words after "--", a lone "-", and any word not starting with "-" are operands. With the
        // words PROJECTS --template T -- -odd, the operands are PROJECTS and -odd and the template
        // is T.
        if (at > options_end || word == "-" || !word.starts_with("-")) {
            parsed.Operands.push_back(word);
        } else if (at == options_end) {
            // The "--" itself is dropped.
            continue;
        } else if (word == "--json" && (verb.Options & Json_Option)) {
            parsed.Json = true;
        } else if (word == "--dry-run" && (verb.Options & Dry_Run_Option)) {
            parsed.Dry_Run = true;
        } else if ((word == "-o" || word == "--output") && (verb.Options & Output_Option)) {
            parsed.Output = Path_From_Utf8(value_of(parsed.Output, "a FILE"));
        } else if (word == "--template" && (verb.Options & Template_Option)) {
            parsed.Template = value_of(parsed.Template, "a NAME");
        } else if (word == "--name" && series) {
            parsed.Pattern = value_of(parsed.Pattern, "a PATTERN");
        } else if (word == "--first" && series) {
            parsed.First = value_of(parsed.First, "an ADDRESS");
        } else if (word == "--count" && series) {
            // The value is taken first, so a missing or repeated --count is reported as such
            // before its digits are checked.
            parsed.Count = Number_Argument(word, value_of(parsed.Count, "a number"));
        } else if (word == "--step" && series) {
            parsed.Step = Number_Argument(word, value_of(parsed.Step, "a number"));
        } else if (word == "--number-from" && series) {
            parsed.Number_From = Number_Argument(word, value_of(parsed.Number_From, "a number"));
        } else {
            // An option the verb does not take is reported just as an unknown one is: --json given
            // to export gives "unknown option '--json'".
            throw UsageError("unknown option '" + word + "'");
        }
    }
    // The first missing operand is named: import with only PROJECTS_DIR gives "missing FILE".
    if (parsed.Operands.size() < verb.Operands.size())
        throw UsageError("missing " + std::string(verb.Operands[parsed.Operands.size()]));
    // Only a verb with More_Operands, compile, takes more; otherwise the first extra operand is
    // named.
    if (parsed.Operands.size() > verb.Operands.size() && !verb.More_Operands)
        throw UsageError("unexpected argument '" + parsed.Operands[verb.Operands.size()] + "'");
    return parsed;
}

// Two lines per verb: the usage line, then its summary, indented.
void Print_Verb_Lines(std::ostream& out) {
    for (const Verb& verb : Verbs)
        out << "  " << Program_Name << ' ' << verb.Synopsis << "\n      " << verb.Summary << '\n';
}

// Shown on out by 'venue --help', and on err after a missing or unknown verb.
void Print_Venue_Usage(std::ostream& out) {
    out << "usage: " << Program_Name << " venue VERB PROJECTS_DIR [OPTIONS]\n"
        << "A venue is a PROJECTS folder seen whole, each folder in it a project. The verbs:\n";
    Print_Verb_Lines(out);
    out << "Try '" << Program_Name << " venue VERB --help' for more.\n";
}

} // namespace

// Built from the same Verbs table the parser uses, one line per verb in table order.
std::vector<VenueCommandLine> Venue_Command_Lines() {
    std::vector<VenueCommandLine> lines;
    for (const Verb& verb : Verbs)
        lines.push_back({verb.Synopsis, verb.Summary});
    return lines;
}

bool Is_Venue_Command(std::string_view name) {
    return name == "venue";
}

int Run_Venue_Command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // No verb at all is a usage error reported on err; a help option in the verb's place prints
    // the venue usage on out and succeeds.
    if (args.size() < 2 || Is_Help_Option(args[1])) {
        if (args.size() >= 2) {
            Print_Venue_Usage(out);
            return Cli_Success;
        }
        err << Program_Name << " venue: missing VERB\n";
        Print_Venue_Usage(err);
        return Cli_Usage;
    }
    const auto verb =
        std::find_if(Verbs.begin(), Verbs.end(), [&](const Verb& v) { return v.Name == args[1]; });
    if (verb == Verbs.end()) {
        err << Program_Name << " venue: unknown verb '" << Terminal_Text(args[1]) << "'\n";
        Print_Venue_Usage(err);
        return Cli_Usage;
    }
    // "venue export" and so on, for the messages below.
    const std::string name = "venue " + std::string(verb->Name);
    try {
        // The words after "venue" and the verb go to the parser.
        const VenueArguments parsed = Parse_Arguments(*verb, std::span(args).subspan(2));
        if (parsed.Help) {
            out << "usage: " << Program_Name << ' ' << verb->Synopsis << "\n\n" << verb->Details;
            return Cli_Success;
        }
        return verb->Run(parsed, out, err);
    } catch (const UsageError& error) {
        // A usage error repeats the verb's synopsis and points to its help; the exit code is
        // Cli_Usage.
        err << Program_Name << ' ' << name << ": " << Terminal_Text(error.what()) << '\n'
            << "usage: " << Program_Name << ' ' << verb->Synopsis << '\n'
            << "Try '" << Program_Name << ' ' << name << " --help' for more.\n";
        return Cli_Usage;
    } catch (const FileError& error) {
        // Its text already names the file and, for XML, the line and column.
        err << Program_Name << ": " << Terminal_Text(error.what()) << '\n';
        return Cli_Failure;
    } catch (const std::exception& error) {
        // Any other standard exception is a failure named after the verb. This handler comes last
        // so that UsageError, itself a std::exception, reaches its own handler first.
        err << Program_Name << ' ' << name << ": " << Terminal_Text(error.what()) << '\n';
        return Cli_Failure;
    }
}

} // namespace ordinor
