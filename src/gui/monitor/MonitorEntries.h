#pragma once
// The ways into the device monitor and the converter search, in one place for every window that opens
// them.
#include "core/modbus/ModbusClient.h"
#include "core/modbus/MonitorTarget.h"
#include "gui/monitor/MonitorPoller.h"

#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace ordinor {

struct SharedState;
class StringTable;

enum class ConverterAction { None, Monitor, Update };

// What the engineer chose to do with a converter the search found.
struct ConverterChoice {
    ConverterAction Action = ConverterAction::None;
    std::string Address; // dotted IPv4
    int Port = Modbus_Default_Port;
};

// Shows the converter search modally and returns the choice made in it.
using ConverterSearch = std::function<ConverterChoice(QWidget* parent)>;
// The search with the system's echo client, Modbus clients from `modbus` and the workstation's networks.
ConverterChoice Find_Converters(QWidget* parent, SharedState& state, const ModbusFactory& modbus);

// The active project's target, on `address` and `port` instead of the project's where given.
MonitorTarget Monitor_Target_For(const SharedState& state, const std::optional<std::string>& address,
                                 std::optional<int> port = {});

// Shows the device monitor modally on `target`; its reads end when it closes.
void Show_Device_Monitor(QWidget* parent, const StringTable& strings, const MonitorTarget& target,
                         const ModbusFactory& factory);

} // namespace ordinor
