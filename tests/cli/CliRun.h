#pragma once
// ordinor-cli run in process, its exit code and both outputs kept for the test to look at.
#include "cli/CliCommands.h"

#include <sstream>
#include <string>
#include <vector>

namespace ordinor::test {

struct CliResult {
    int Code;
    std::string Out;
    std::string Err;
};

inline CliResult Run_Command(const std::vector<std::string>& args, const NetworkServices& network = {}) {
    std::ostringstream out;
    std::ostringstream err;
    const int code = Run_Cli(args, out, err, network);
    return {code, out.str(), err.str()};
}

} // namespace ordinor::test
