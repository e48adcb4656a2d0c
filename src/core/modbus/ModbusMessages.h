#pragma once
// What a failed Modbus request says to the user, the same in every window and on the command line.
#include "core/modbus/ModbusClient.h"

#include <string>

namespace ordinor {

class StringTable;

// The failure's text in the user's language, with the exception code or the system's reason after it
// where the text alone does not say enough.
std::string Modbus_Failure_Message(const StringTable& texts, const ModbusError& error);

} // namespace ordinor
