#include "MonitorEntries.h"

#include "core/app/SharedState.h"
#include "gui/monitor/UDeviceMonitor.h"

namespace ordinor {

ConverterChoice Find_Converters(QWidget*, SharedState&) {
    // The search window is not part of this build: nothing is found, nothing to do.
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
