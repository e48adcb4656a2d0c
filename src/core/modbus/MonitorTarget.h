#pragma once
// What the device monitor talks to and how it reads it, taken from the active project's communication
// settings: the converter's address and port, its DMX direction, and the channels' place among its
// registers. The monitor always opens, also on a project whose settings it cannot use: then with the
// editor's defaults and a reason it shows.
#include "core/modbus/DmxRegisters.h"

#include <filesystem>
#include <string>

namespace ordinor {

struct ActiveProject;

struct MonitorTarget {
    std::string Address = "192.168.0.5"; // dotted IPv4, decimal
    int Port = Modbus_Default_Port;
    bool Dmx_Out = true; // the converter's DMX port is an output
    DmxRegisterMap Map;  // Channel_Count and One_Channel_Per_Register from the project

    // StringTable entry saying that (some of) the defaults stand in for the project's values; 0 when the
    // project's own values are used. It is followed by Reason_Detail_Text's entry when that is not 0,
    // else by Reason_Detail (the file's error, naming it).
    int Reason_Text = 0;
    int Reason_Detail_Text = 0;
    std::string Reason_Detail;

    bool operator==(const MonitorTarget&) const = default;
};

inline constexpr int Monitor_Defaults_Assumed_Text = 1229;
// Shown after Monitor_Defaults_Assumed_Text when no project is active ("None Configuration Opened ").
inline constexpr int Monitor_No_Project_Text = 9;

// From ParGen.xml: a missing file gives the defaults, as the editor shows them; a file that cannot be
// read and values that fail the editor's checks give the defaults (for those values alone) and a reason. The
// direction follows the image compiler: anything but IN is OUT.
MonitorTarget Monitor_Target_From_File(const std::filesystem::path& pargen_file);

// The active project's; the defaults and a reason when no project is active.
MonitorTarget Monitor_Target(const ActiveProject& project);

} // namespace ordinor
