#pragma once
#include <string>

namespace ordinor {

// The options that survive between runs, each with its own default.
struct AppSettings {
    std::string IP_Address = "192.168.2.205";
    std::string Language = "English";
    bool Enable_Internet = false;
    bool Enable_Update = false;
    bool Enable_Jump_Field_Tables = false;
    bool Double_Click_Auto_Size = false;

    // The version-check timer runs only when both internet use and the update check are allowed.
    bool Version_Check_Enabled() const { return Enable_Internet && Enable_Update; }
};

} // namespace ordinor
