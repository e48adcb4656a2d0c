// ordinor-cli: the configurator's commands without a window, for scripts and headless machines.
#include "cli/CliCommands.h"
#include "cli/ProgramArguments.h"
#include "platform/Services.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> args = ordinor::Program_Arguments(argc, argv);
    const ordinor::NetworkServices network{ordinor::Make_Modbus_Client, ordinor::Make_Echo_Client};
    const int code = ordinor::Run_Cli(args, std::cout, std::cerr, network);
    // Output that could not be written (a full disk, a closed pipe) must not pass for success.
    std::cout.flush();
    if (!std::cout && code == ordinor::Cli_Success) {
        std::cerr << "ordinor-cli: the output could not be written\n";
        return ordinor::Cli_Failure;
    }
    return code;
}
