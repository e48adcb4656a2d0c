#pragma once
// The commands of ordinor-cli that talk to a converter: Modbus TCP reads and writes, and the search for
// converters on a network. The clients come from the caller, so tests hand in their own.
#include "core/modbus/ModbusClient.h"
#include "core/update/EchoCheck.h"

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ordinor {

struct NetworkServices {
    std::function<std::unique_ptr<ModbusClient>()> Make_Modbus;
    std::function<std::unique_ptr<EchoClient>()> Make_Echo;
};

struct NetworkCommandLine {
    std::string_view Synopsis;
    std::string_view Summary;
};
// Their lines in the general help.
std::vector<NetworkCommandLine> Network_Command_Lines();

bool Is_Network_Command(std::string_view name);
// `args` start with the command's name ("modbus" or "scan"). Returns the exit code.
int Run_Network_Command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                        const NetworkServices& services);

} // namespace ordinor
