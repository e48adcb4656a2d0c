/*
 * Runs the "modbus read", "modbus write" and "scan" commands. Run_Network_Command checks the
 * action word, picks that command's Usage and Options, parses the remaining words with
 * Parse_Arguments, and passes the result to Run_Read, Run_Write or Run_Scan. Argument faults are
 * thrown as UsageError and end with exit code 2 and a usage line. Any other exception, including
 * ServerError from Talk_To, ends with exit code 1. Every client is made by the NetworkServices
 * passed in, and Network_Command_Lines and Is_Network_Command let the rest of the CLI list and
 * recognise these commands.
 */
#include "NetworkCommands.h"

#include "CliCommands.h"
#include "TerminalText.h"
#include "core/lang/StringTable.h"
#include "core/modbus/DeviceSearch.h"
#include "core/modbus/ModbusMessages.h"
#include "core/modbus/ScanRange.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <optional>
#include <ostream>
#include <stdexcept>

namespace ordinor {

namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view Program_Name = "ordinor-cli";
// Used by Run_Read when --count is not given.
constexpr int Default_Read_Count = 10;

// Keeps argument faults apart from run-time failures: Run_Network_Command catches it before
// std::exception, so it alone leads to exit code 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parse_Endpoint rewrites Host into the normalised dotted form that Format_Address returns; Port
// stays at the Modbus default unless ":PORT" was given.
struct Endpoint {
    std::string Host;
    int Port = Modbus_Default_Port;
};

// Operands are the words not starting with "--", in the order given; an empty optional means the
// option was absent, which is how Parse_Arguments spots an option given twice.
struct NetworkArguments {
    std::vector<std::string> Operands;
    std::optional<int> Start;
    std::optional<int> Count;
    std::optional<int> Port;
    bool Input = false;
    bool Json = false;
    bool Help = false;
};

// Name prefixes error messages and the "--help" hint, Synopsis fills the usage lines, Summary
// feeds Network_Command_Lines, and Details follows the synopsis under --help.
struct Usage {
    std::string_view Name; // "modbus read", "modbus write", "scan"
    std::string_view Synopsis;
    std::string_view Summary;
    std::string_view Details;
};

constexpr Usage Read_Usage = {
    "modbus read", "modbus read HOST[:PORT] [--start N] [--count M] [--input] [--json]",
    "read registers of a Modbus TCP server, such as a converter",
    "Reads M registers (10 unless --count says otherwise) from register N (0 unless --start says) of the\n"
    "Modbus TCP server at HOST (a dotted IPv4 address) on PORT (502 unless given), as holding registers\n"
    "(function 3) or, with --input, as input registers (function 4), in requests of at most 125\n"
    "registers. Prints one line per register: its number, its value and the value in hexadecimal.\n"
    "\n"
    "  --json  print one JSON object instead\n"
    "\n"
    "Example: ordinor-cli modbus read 192.168.2.205 --start 0 --count 256\n"};
constexpr Usage Write_Usage = {
    "modbus write", "modbus write HOST[:PORT] --start N VALUE...",
    "write registers of a Modbus TCP server, such as a converter",
    "Writes the VALUEs (0 to 65535 each) to the holding registers from register N of the Modbus TCP\n"
    "server at HOST (a dotted IPv4 address) on PORT (502 unless given): one value with function 6,\n"
    "more with function 16, in requests of at most 123 registers. On a converter whose DMX direction is\n"
    "OUT this changes the live DMX output.\n"
    "\n"
    "Example: ordinor-cli modbus write 192.168.2.205:502 --start 0 65535 0\n"};
constexpr Usage Scan_Usage = {
    "scan", "scan ADDRESS/PREFIX [--port P] [--json]", "find the devices that answer on a network",
    "Asks every address of the network ADDRESS/PREFIX (a /22 at most) with an echo request and a Modbus\n"
    "TCP connection on port P (502 unless given), 64 addresses at a time and at most 400 a second, and\n"
    "lists the addresses that answered either way: the echo's round trip and whether the Modbus port is\n"
    "open. Exits with 1 when nothing answered.\n"
    "\n"
    "  --json  print one JSON object instead\n"
    "\n"
    "Example: ordinor-cli scan 192.168.2.0/24\n"};

// Builds a fresh default table on each call; it is used to look up the texts of Modbus failures
// and scan-range errors.
StringTable English_Texts() {
    StringTable table;
    table.Fill_Default_Strings();
    return table;
}

// Decimal only, whole words only: "08" is 8 and "1e3" is no number.
std::optional<int> Whole_Number(std::string_view text, int low, int high) {
    // The digit check rejects signs, spaces and empty text. The nine-digit cap keeps std::stoi
    // below the int limit, so it cannot throw. Example: "70000" with high 65535 parses, fails the
    // range test and gives nullopt.
    if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), [](char c) {
            return c >= '0' && c <= '9';
        }))
        return std::nullopt;
    const int value = std::stoi(std::string(text));
    return value >= low && value <= high ? std::optional<int>(value) : std::nullopt;
}

// Turns a rejected number into a UsageError that names the argument and its allowed range.
int Number_Argument(std::string_view what, std::string_view text, int low, int high) {
    if (const std::optional<int> value = Whole_Number(text, low, high))
        return *value;
    throw UsageError(std::string(what) + " must be a whole number from " + std::to_string(low) + " to " +
                     std::to_string(high) + ", not '" + std::string(text) + "'");
}

Endpoint Parse_Endpoint(const std::string& text) {
    Endpoint endpoint;
    const std::size_t colon = text.rfind(':');
    endpoint.Host = text.substr(0, colon);
    if (colon != std::string::npos)
        endpoint.Port = Number_Argument("PORT", std::string_view(text).substr(colon + 1), 1, 65535);
    try {
        // The reading every address here gets: decimal, and never a name to look up.
        endpoint.Host = Format_Address(Echo_Address(endpoint.Host));
    } catch (const EchoError&) {
        throw UsageError("'" + endpoint.Host + "' is no IPv4 address (four numbers from 0 to 255 joined by dots)");
    }
    return endpoint;
}

// Gives "host:port", the form that server errors and the write confirmation show.
std::string Endpoint_Text(const Endpoint& endpoint) {
    return endpoint.Host + ':' + std::to_string(endpoint.Port);
}

// Which options a command takes.
struct Options {
    bool Start = false;
    bool Count = false;
    bool Input = false;
    bool Port = false;
    bool Json = false;
};
// The fields follow the order Start, Count, Input, Port, Json: read takes --start, --count,
// --input and --json, write takes only --start, and scan takes --port and --json.
constexpr Options Read_Options = {true, true, true, false, true};
constexpr Options Write_Options = {true, false, false, false, false};
constexpr Options Scan_Options = {false, false, false, true, true};

NetworkArguments Parse_Arguments(std::span<const std::string> words, const Options& takes) {
    NetworkArguments parsed;
    // Help is looked for in every word first, so "--help" wins even after an unknown option or in
    // the place of an option's value.
    if (std::any_of(words.begin(), words.end(), [](const std::string& w) { return w == "--help" || w == "-h"; })) {
        parsed.Help = true;
        return parsed;
    }
    // Moves the caller's iterator onto the value, so the loop's own ++at then steps past it; an
    // option given as the last word has no value and is refused.
    const auto value_of = [&](auto& at, const std::string& option) -> const std::string& {
        if (std::next(at) == words.end())
            throw UsageError(option + " needs a number");
        return *++at;
    };
    for (auto at = words.begin(); at != words.end(); ++at) {
        const std::string& word = *at;
        // Words with a single dash, such as "-5", become operands, so a negative VALUE reaches
        // Number_Argument and is rejected there.
        if (!word.starts_with("--")) {
            parsed.Operands.push_back(word);
        } else if (word == "--json" && takes.Json) {
            parsed.Json = true;
        } else if (word == "--input" && takes.Input) {
            parsed.Input = true;
        } else if (word == "--start" && takes.Start) {
            if (parsed.Start)
                throw UsageError("--start is given twice");
            parsed.Start = Number_Argument("--start", value_of(at, word), 0, 65535);
        } else if (word == "--count" && takes.Count) {
            if (parsed.Count)
                throw UsageError("--count is given twice");
            // Allows up to 65536, so that --start 0 --count 65536 covers every register.
            parsed.Count = Number_Argument("--count", value_of(at, word), 1, 65536);
        } else if (word == "--port" && takes.Port) {
            if (parsed.Port)
                throw UsageError("--port is given twice");
            parsed.Port = Number_Argument("--port", value_of(at, word), 1, 65535);
        } else {
            // Options this command does not take end up here as well and are reported as unknown.
            throw UsageError("unknown option '" + word + "'");
        }
    }
    return parsed;
}

void Require_One_Operand(const NetworkArguments& args, std::string_view operand) {
    if (args.Operands.empty())
        throw UsageError("missing " + std::string(operand));
    if (args.Operands.size() > 1)
        throw UsageError("unexpected argument '" + args.Operands[1] + "'");
}

// A Modbus failure, named after the server it came from.
class ServerError : public std::runtime_error {
public:
    ServerError(const Endpoint& endpoint, const ModbusError& error)
        : std::runtime_error(Endpoint_Text(endpoint) + ": " + Modbus_Failure_Message(English_Texts(), error)) {}
};

// Connects, runs `requests` on the connection and closes it.
void Talk_To(const NetworkServices& services, const Endpoint& endpoint,
             const std::function<void(ModbusClient&)>& requests) {
    // A ModbusError from making, connecting, any request or closing becomes a ServerError that
    // names the server. If a request throws, Close is skipped. Exceptions of other types pass
    // through unchanged.
    try {
        const std::unique_ptr<ModbusClient> client = services.Make_Modbus();
        client->Connect(endpoint.Host, endpoint.Port, Modbus_Timeout_Ms);
        requests(*client);
        client->Close();
    } catch (const ModbusError& error) {
        throw ServerError(endpoint, error);
    }
}

int Run_Read(const NetworkArguments& args, std::ostream& out, const NetworkServices& services) {
    Require_One_Operand(args, "HOST");
    const Endpoint endpoint = Parse_Endpoint(args.Operands[0]);
    const int start = args.Start.value_or(0);
    const int count = args.Count.value_or(Default_Read_Count);
    // Example: start 65530 with count 10 gives 65540, which is more than 65536, so the message
    // reads "registers 65530 to 65539 run past register 65535".
    if (start + count > 65536)
        throw UsageError("registers " + std::to_string(start) + " to " + std::to_string(start + count - 1) +
                         " run past register 65535");
    const RegisterKind kind = args.Input ? RegisterKind::Input : RegisterKind::Holding;

    std::vector<std::uint16_t> values;
    values.reserve(static_cast<std::size_t>(count));
    Talk_To(services, endpoint, [&](ModbusClient& client) {
        // Splits the read into blocks of at most Modbus_Max_Read_Registers. With the 125 the help
        // text names, count 256 gives requests of 125, 125 and 6, appended in order.
        for (int done = 0; done < count; done += Modbus_Max_Read_Registers) {
            const std::vector<std::uint16_t> block =
                client.Read_Registers(kind, start + done, std::min(Modbus_Max_Read_Registers, count - done));
            values.insert(values.end(), block.begin(), block.end());
        }
    });

    if (args.Json) {
        Json json;
        json["host"] = endpoint.Host;
        json["port"] = endpoint.Port;
        json["kind"] = args.Input ? "input" : "holding";
        json["start"] = start;
        json["registers"] = values;
        out << json.dump(2) << '\n';
        return Cli_Success;
    }
    // "0x%04X" of a 16-bit value is at most six characters plus the terminator, which fits in
    // eight bytes.
    char hex[8];
    for (std::size_t i = 0; i < values.size(); ++i) {
        std::snprintf(hex, sizeof hex, "0x%04X", values[i]);
        out << start + static_cast<int>(i) << '\t' << values[i] << '\t' << hex << '\n';
    }
    return Cli_Success;
}

// "register 7 was" or "registers 7 to 9 were".
std::string Register_Span_Text(int first, int count) {
    if (count == 1)
        return "register " + std::to_string(first) + " was";
    return "registers " + std::to_string(first) + " to " + std::to_string(first + count - 1) + " were";
}

int Run_Write(const NetworkArguments& args, std::ostream& out, const NetworkServices& services) {
    // The checks run in this order, so a call that lacks everything reports the missing HOST
    // first, then --start, then VALUE.
    if (args.Operands.empty())
        throw UsageError("missing HOST");
    if (!args.Start)
        throw UsageError("--start N is needed: the first register to write");
    if (args.Operands.size() < 2)
        throw UsageError("missing VALUE");
    const Endpoint endpoint = Parse_Endpoint(args.Operands[0]);
    std::vector<std::uint16_t> values;
    for (std::size_t i = 1; i < args.Operands.size(); ++i)
        values.push_back(static_cast<std::uint16_t>(Number_Argument("VALUE", args.Operands[i], 0, 65535)));
    const int start = *args.Start;
    const int count = static_cast<int>(values.size());
    if (start + count > 65536)
        throw UsageError(std::to_string(count) + " values from register " + std::to_string(start) +
                         " run past register 65535");

    // It grows only after Write_Registers returns, so it counts whole confirmed requests and never
    // a request that failed.
    int written = 0; // registers whose request the server confirmed
    try {
        Talk_To(services, endpoint, [&](ModbusClient& client) {
            // A single value goes out with Write_Register and leaves written at 0, so its failure
            // is rethrown unchanged.
            if (count == 1) {
                client.Write_Register(start, values[0]);
                return;
            }
            // Example: 300 values with the 123-register limit go out as 123, 123 and 54. If the
            // third request fails, written is 246 and the message lists registers start to
            // start+245 as written.
            for (; written < count; written += std::min(Modbus_Max_Write_Registers, count - written)) {
                const int take = std::min(Modbus_Max_Write_Registers, count - written);
                client.Write_Registers(
                    start + written,
                    std::vector<std::uint16_t>(values.begin() + written, values.begin() + written + take));
            }
        });
    } catch (const ServerError& error) {
        // The converter now holds part of the values: say which, so the user knows what to write again.
        if (written == 0)
            throw;
        // This plain runtime_error reaches the std::exception handler in Run_Network_Command and
        // gives exit code 1.
        throw std::runtime_error(std::string(error.what()) + "; " + Register_Span_Text(start, written) +
                                 " written before the failure, " +
                                 Register_Span_Text(start + written, count - written) +
                                 " not known to be written");
    }
    out << "Wrote " << count << (count == 1 ? " register" : " registers") << " from register " << start
        << " of " << Endpoint_Text(endpoint) << '\n';
    return Cli_Success;
}

int Run_Scan(const NetworkArguments& args, std::ostream& out, std::ostream& err, const NetworkServices& services) {
    Require_One_Operand(args, "ADDRESS/PREFIX");
    const ScanRangeParse parsed = Parse_Scan_Range(args.Operands[0]);
    if (!parsed.Range)
        throw UsageError(English_Texts()[parsed.Error_Text]);
    SearchOptions options;
    options.Port = args.Port.value_or(Modbus_Default_Port);
    // The CLI has no way to stop a scan, so Search_Devices gets a flag that stays false.
    const std::atomic<bool> never_cancelled{false};
    std::mutex echo_lock;
    std::string echo_unusable;
    const std::vector<SearchHit> hits =
        Search_Devices(Scan_Hosts(*parsed.Range), options, {services.Make_Echo, services.Make_Modbus},
                       never_cancelled, {}, {}, [&](const std::string& reason) {
                           // The lock serialises the calls that set echo_unusable; when the reason
                           // is reported more than once, the last one set is kept.
                           const std::lock_guard lock(echo_lock);
                           echo_unusable = reason;
                       });
    const std::string range = Format_Scan_Range(*parsed.Range);
    // Said first and once: without it "no echo" on every row reads as a network that stays silent.
    if (!echo_unusable.empty())
        err << Program_Name
            << " scan: echo requests could not be sent, only Modbus connections were tried: " << echo_unusable
            << '\n';
    if (args.Json) {
        Json found = Json::array();
        for (const SearchHit& hit : hits) {
            Json entry;
            entry["address"] = Format_Address(hit.Address);
            // Null in JSON means no echo reply; a number is the round trip in milliseconds.
            entry["echo_ms"] = hit.Echo_Ms ? Json(*hit.Echo_Ms) : Json(nullptr);
            entry["modbus_open"] = hit.Modbus_Open;
            found.push_back(entry);
        }
        Json json;
        json["range"] = range;
        json["port"] = options.Port;
        json["found"] = found;
        out << json.dump(2) << '\n';
    } else {
        for (const SearchHit& hit : hits) {
            out << Format_Address(hit.Address) << '\t'
                << (hit.Echo_Ms ? "echo " + std::to_string(*hit.Echo_Ms) + " ms" : std::string("no echo")) << '\t'
                << "Modbus port " << options.Port << (hit.Modbus_Open ? " open" : " closed") << '\n';
        }
    }
    // The empty result is still printed first (an empty "found" array under --json), then the
    // message goes to err with exit code 1.
    if (hits.empty()) {
        err << Program_Name << " scan: nothing answered in " << range << '\n';
        return Cli_Failure;
    }
    return Cli_Success;
}

// Expects args[0] to be "scan" or "modbus". Any action other than "write" gets the read usage,
// because Run_Network_Command has already rejected other actions.
const Usage& Usage_Of(const std::vector<std::string>& args) {
    if (args[0] == "scan")
        return Scan_Usage;
    return args.size() > 1 && args[1] == "write" ? Write_Usage : Read_Usage;
}

void Print_Usage_Line(const Usage& usage, std::ostream& err) {
    err << "usage: " << Program_Name << ' ' << usage.Synopsis << '\n'
        << "Try '" << Program_Name << ' ' << usage.Name << " --help' for more.\n";
}

} // namespace

// Gives the synopsis and summary of each of the three commands, for the CLI's overall command
// list.
std::vector<NetworkCommandLine> Network_Command_Lines() {
    return {{Read_Usage.Synopsis, Read_Usage.Summary},
            {Write_Usage.Synopsis, Write_Usage.Summary},
            {Scan_Usage.Synopsis, Scan_Usage.Summary}};
}

// Only the first word is checked; the action after "modbus" is checked by Run_Network_Command.
bool Is_Network_Command(std::string_view name) {
    return name == "modbus" || name == "scan";
}

int Run_Network_Command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                        const NetworkServices& services) {
    // Expects at least one word. A "modbus" line must go on with "read" or "write" before it
    // reaches the argument parser.
    const bool scan = args[0] == "scan";
    if (!scan && (args.size() < 2 || (args[1] != "read" && args[1] != "write"))) {
        // "modbus --help" prints both synopses to out and succeeds; a missing or unknown action
        // prints them to err and gives exit code 2.
        if (args.size() >= 2 && (args[1] == "--help" || args[1] == "-h")) {
            out << "usage: " << Program_Name << ' ' << Read_Usage.Synopsis << "\n       " << Program_Name << ' '
                << Write_Usage.Synopsis << '\n';
            return Cli_Success;
        }
        err << Program_Name << " modbus: "
            << (args.size() < 2 ? std::string("missing read or write")
                                : "unknown action '" + Terminal_Text(args[1]) + "'")
            << '\n'
            << "usage: " << Program_Name << ' ' << Read_Usage.Synopsis << "\n       " << Program_Name << ' '
            << Write_Usage.Synopsis << '\n';
        return Cli_Usage;
    }
    const Usage& usage = Usage_Of(args);
    const bool write = !scan && args[1] == "write";
    // Skips the command words (one word for scan, two for modbus), so Parse_Arguments sees only
    // options and operands.
    const std::span<const std::string> words = std::span(args).subspan(scan ? 1 : 2);
    try {
        const NetworkArguments parsed =
            Parse_Arguments(words, scan ? Scan_Options : write ? Write_Options : Read_Options);
        if (parsed.Help) {
            out << "usage: " << Program_Name << ' ' << usage.Synopsis << "\n\n" << usage.Details;
            return Cli_Success;
        }
        if (scan)
            return Run_Scan(parsed, out, err, services);
        return write ? Run_Write(parsed, out, services) : Run_Read(parsed, out, services);
    } catch (const UsageError& error) {
        // Text from the exception can contain user input, so it passes through Terminal_Text
        // before reaching the terminal.
        err << Program_Name << ' ' << usage.Name << ": " << Terminal_Text(error.what()) << '\n';
        Print_Usage_Line(usage, err);
        return Cli_Usage;
    } catch (const std::exception& error) {
        err << Program_Name << ' ' << usage.Name << ": " << Terminal_Text(error.what()) << '\n';
        return Cli_Failure;
    }
}

} // namespace ordinor
