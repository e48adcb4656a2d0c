#pragma once
// The commands of ordinor-cli, runnable in-process: each parses its arguments, calls core and formats
// what core returns. Nothing here knows more about the files than core does.
#include "cli/NetworkCommands.h"

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace ordinor {

inline constexpr int Cli_Success = 0;
inline constexpr int Cli_Failure = 1; // an error was reported, or a check failed
inline constexpr int Cli_Usage = 2;   // the arguments were wrong

// "--help" or "-h", which every command honours wherever it stands.
bool Is_Help_Option(std::string_view word);

// `args` are the words after the program name. Results and help go to `out`; errors and the usage
// text after wrong arguments go to `err`. `network` makes the clients of the commands that talk to a
// converter. Returns the program's exit code.
int Run_Cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
            const NetworkServices& network = {});

} // namespace ordinor
