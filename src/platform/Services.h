#pragma once
// The running system's own implementation of each service core declares; one Services.cpp per system.
#include "core/modbus/ModbusClient.h"
#include "core/modbus/ScanRange.h"
#include "core/options/HttpClient.h"
#include "core/update/EchoCheck.h"
#include "core/update/ProgramRunner.h"

#include <memory>

namespace ordinor {

std::unique_ptr<EchoClient> Make_Echo_Client();
std::unique_ptr<ProgramRunner> Make_Program_Runner();
std::unique_ptr<HttpClient> Make_Http_Client();
std::unique_ptr<ModbusClient> Make_Modbus_Client();
// The workstation's IPv4 networks (up interfaces, loopback included; Default_Scan_Ranges drops it).
std::vector<LocalNetwork> Local_Networks();

} // namespace ordinor
