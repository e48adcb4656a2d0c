/*
 * Opens the converter search and the device monitor as modal windows and turns their outcomes into
 * plain values for the callers. The search's choice becomes a ConverterChoice with the address and
 * port the search reports; the monitor's target starts from the active project's and takes any
 * address or port the caller gives instead.
 */
#include "MonitorEntries.h"

#include "core/app/SharedState.h"
#include "gui/monitor/UDeviceMonitor.h"
#include "gui/monitor/UFindConverters.h"
#include "platform/Services.h"

namespace ordinor {

ConverterChoice Find_Converters(QWidget* parent, SharedState& state, const ModbusFactory& modbus) {
    TFFindConverters find(state, SearchClients{[] { return Make_Echo_Client(); }, modbus}, Local_Networks(),
                          parent);
    find.exec();
    // A search closed without a choice, or any choice the switch does not name, yields the
    // default: action None and the default Modbus port.
    switch (find.Chosen_Action()) {
    case FindChoice::None:
        return {};
    case FindChoice::Monitor:
        return {ConverterAction::Monitor, find.Chosen_Address(), find.Chosen_Port()};
    case FindChoice::Update:
        return {ConverterAction::Update, find.Chosen_Address(), find.Chosen_Port()};
    }
    return {};
}

MonitorTarget Monitor_Target_For(const SharedState& state, const std::optional<std::string>& address,
                                 std::optional<int> port) {
    MonitorTarget target = Monitor_Target(state.Project);
    if (address)
        target.Address = *address;
    if (port)
        target.Port = *port;
    return target;
}

void Show_Device_Monitor(QWidget* parent, const StringTable& strings, const MonitorTarget& target,
                         const ModbusFactory& factory) {
    TFDeviceMonitor monitor(strings, target, factory, parent);
    monitor.exec();
}

} // namespace ordinor
