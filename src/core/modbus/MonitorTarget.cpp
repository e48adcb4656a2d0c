/*
 * Builds the device monitor's target from a project's ParGen settings file. Each group of values
 * (the channel count, the four address octets, the port) comes from the file when every edit in
 * the group passes the editor's check, and else from Default_ParGen_Settings. Note_Invalid keeps
 * the first failing group's message as the shown reason. A file that cannot be read keeps all the
 * struct's defaults and carries the file error. Monitor_Target deals with a missing project before
 * it reaches the file.
 */
#include "MonitorTarget.h"

#include "core/app/ActiveProject.h"
#include "core/common/FileError.h"
#include "core/common/TextConv.h"
#include "core/editors/ParGenSettings.h"
#include "core/modbus/ScanRange.h"

#include <system_error>

namespace ordinor {

namespace {

// The first of the edits the monitor uses that fails the editor's check, by the check's message.
int First_Failure(const ParGenSettings& settings, std::initializer_list<ParGenEdit> edits) {
    // Edits are checked in the order given; 0 means every one passed.
    for (const ParGenEdit edit : edits) {
        if (const auto message = Check_ParGen_Edit(edit, settings.Edit(edit), settings.EN_GAT))
            return *message;
    }
    return 0;
}

// Only the first failure is kept: once Reason_Text is set, later groups still fall back to the
// defaults but do not replace the detail. A message of 0 is no failure.
void Note_Invalid(MonitorTarget& target, int message) {
    if (message == 0 || target.Reason_Text != 0)
        return;
    target.Reason_Text = Monitor_Defaults_Assumed_Text;
    target.Reason_Detail_Text = message;
}

} // namespace

MonitorTarget Monitor_Target_From_File(const std::filesystem::path& pargen_file) {
    MonitorTarget target;
    // With the error_code overload, a path that cannot be examined counts as missing rather than
    // throwing.
    std::error_code ignored;
    // A new project's settings before their first save: the editor shows these defaults too, unremarked.
    if (!std::filesystem::exists(pargen_file, ignored))
        return target;
    ParGenSettings settings;
    try {
        settings = Read_ParGen_Settings(pargen_file);
    } catch (const FileError& error) {
        // Reason_Detail_Text stays 0, so the shown reason is followed by the file's error text.
        target.Reason_Text = Monitor_Defaults_Assumed_Text;
        target.Reason_Detail = error.what();
        return target;
    }
    const ParGenSettings defaults = Default_ParGen_Settings();

    // Anything but DMX_In counts as an output.
    target.Dmx_Out = settings.DMX_DMX != DMX_In;
    target.Map.One_Channel_Per_Register = settings.DMX_Map;

    const int channels_failure = First_Failure(settings, {ParGenEdit::DMX_Num_Channels});
    target.Map.Channel_Count =
        Text_To_Int((channels_failure == 0 ? settings : defaults).Edit(ParGenEdit::DMX_Num_Channels), 512);
    Note_Invalid(target, channels_failure);

    const int address_failure =
        First_Failure(settings, {ParGenEdit::IP1, ParGenEdit::IP2, ParGenEdit::IP3, ParGenEdit::IP4});
    // The octets are taken as one group: a single failing octet replaces the whole address with
    // the defaults'.
    const ParGenSettings& address_from = address_failure == 0 ? settings : defaults;
    std::uint32_t address = 0;
    for (const ParGenEdit octet : {ParGenEdit::IP1, ParGenEdit::IP2, ParGenEdit::IP3, ParGenEdit::IP4})
        address = address << 8 | static_cast<std::uint32_t>(Text_To_Int(address_from.Edit(octet), 0));
    // "007" is the editor's text; the address is written the way every tool reads it.
    target.Address = Format_Address(address);
    Note_Invalid(target, address_failure);

    const int port_failure = First_Failure(settings, {ParGenEdit::Port});
    target.Port =
        Text_To_Int((port_failure == 0 ? settings : defaults).Edit(ParGenEdit::Port), Modbus_Default_Port);
    Note_Invalid(target, port_failure);
    return target;
}

MonitorTarget Monitor_Target(const ActiveProject& project) {
    if (!project.Is_Active()) {
        MonitorTarget target;
        target.Reason_Text = Monitor_Defaults_Assumed_Text;
        target.Reason_Detail_Text = Monitor_No_Project_Text;
        return target;
    }
    return Monitor_Target_From_File(project.ParGen_File);
}

} // namespace ordinor
