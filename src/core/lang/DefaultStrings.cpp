// The English texts built into the program. A language file overrides them entry by entry; the shipped
// English.lng repeats them so translators have a complete template.
#include "StringTable.h"

#include <array>

namespace ordinor {

namespace {

// Kept as one line per entry, exactly as shown to the user: leading and trailing blanks are part of the
// text (they separate the pieces of texts composed at run time).
constexpr std::array default_texts = std::to_array<DefaultText>({
    // Main window
    {0, "Begin"},
    {1, "Step 1"},
    {2, "Step 2"},
    {3, "Step 3"},
    {4, "Step 4"},
    {5, "Step 5"},
    {6, "Step 6"},
    {7, "Step 7"},
    {8, "Step 8"},
    {9, "None Configuration Opened "},
    {10, "Use Step1 to open or create new configuration"},
    {11, "Opened Configuration of the Converter : "},
    {12, "Information"},
    {13, "Options"},
    {14, "Close Configurator"},
    {15, "New Configuration"},
    {16, "Open Configuration"},
    {17, "Update Device"},
    {18, "Error! Project not Valid"},
    {19, "New Version Available. Click Here for more Details"},
    {20, "Set Communication"},
    {21, "DMX Default Value"},
    {22, "Create a new configuration for the device"},
    {23, "Open an exists configuration"},
    {24, "Set the main parameters of Protocols"},
    {25, "Set the Default Value for the DMX"},
    {26, "Update the actual Firmware and/or Configuration in the device"},
    // Added by us: messages the original texts had no entry for.
    {27, "Error! The settings could not be saved: "},
    {28, "Warning! The program folder cannot be written, so settings and projects cannot be saved there. "
         "Copy the program folder to a place you may write to: "},
    {29, "The configurator already runs from this folder, so it is not started a second time: "},
    // New project dialog
    {100, "Create New Configuration"},
    {101, "Create New Configuration"},
    {102, "Name of the new Configuration"},
    {103, "OK"},
    {104, "Cancel"},
    {105, "Error! Name project is not valid"},
    {106, "Error! Name project is not valid because directory already exists"},
    {107, "Error! Name Project is not valid"},
    {108, "Insert here the name of new configuration"},
    {109, "Confirm the Name of new Configuration"},
    {110, "Cancel the New Configuration"},
    // Open configuration dialog
    {200, "Open Configuration"},
    {201, "Open an Existing Configuration"},
    {202, "List of Avaliable Configurations"},
    {203, "OK"},
    {204, "Cancel"},
    {205, "Select from this list the configuration to open"},
    {206, "Open the Selected Configuration"},
    {207, "Cancel open of Configuration"},
    // Software options dialog
    {300, "Software Options"},
    {301, "Software Options"},
    {302, "Language"},
    {303, "Connection Options"},
    {304, "Selected Language : "},
    {305, "Page "},
    {306, " / "},
    {307, "Previous"},
    {308, "Next"},
    {309, "Enable Internet Connection"},
    {310, "Check Software Update at Start of Program"},
    {311, "Check Available Update"},
    {312, "OK"},
    {313, "Cancel"},
    {314, "New Version Available. Click Here for more Details"},
    {315, "No Update Available"},
    {316, "Do you want to change the Language from "},
    {317, " to "},
    {318, "?"},
    {319, "Software Settings"},
    {320, "Jump into next field in the tables by pressing the Enter Key"},
    {321, "Enable Auto Size of Table Columns by Double Click"},
    // DMX default values dialog
    {500, "DMX Default Value"},
    {501, "DMX Default Value"},
    {502, "OK"},
    {503, "Cancel"},
    {504, "Channel"},
    {505, "Default Value"},
    {506, "Mnemonic"},
    {507, "Error row "},
    {508, "!! Default Value must be between 0 and 255"},
    {509, "Insert the Default Value for the Channel"},
    {510, "Insert a description of the Channel"},
    {511, "Confirm and Save DMX Default Values"},
    {512, "Exit and Discard the current configuration"},
    {513, "Import..."},
    {514, "Import Default Values and Mnemonics from a CSV file"},
    {515, "Export..."},
    {516, "Export the table to a CSV file"},
    {517, "Copy"},
    {518, "Paste"},
    {519, "Undo"},
    {520, "Redo"},
    {521, "CSV files (*.csv)"},
    {522, "Error! The CSV file could not be read: "},
    {523, "Error! The CSV file could not be written: "},
    {524, "Error in the CSV file, line "},
    {525, "!! A line must hold three fields: Channel, Default Value, Mnemonic"},
    {526, "!! Channel must be a number between 1 and the number of channels"},
    {527, "!! Default Value must be between 0 and 255"},
    {528, "!! This channel is already given on an earlier line"},
    {529, "!! A quoted field is not closed"},
    {530, "!! The text is not UTF-8"},
    // Device update dialog
    {802, "Update Device by Ethernet (UDP)"},
    {803, "Update Device Using the Ethernet Port"},
    {806, "Insert the IP Address of Device"},
    {814, "Select Update Options"},
    {815, "Firmware + Configuration"},
    {816, "Firmware"},
    {817, "Configuration"},
    {818, "Read Back"},
    {819, "Cancel"},
    {820, "Execute Update Firmware"},
    {821, "Insert first byte of IP Address"},
    {822, "Insert second byte of IP Address"},
    {823, "Insert third byte of IP Address"},
    {824, "Insert fourth byte of IP Address"},
    {832, "Select the operation to do in update"},
    {833, "Enable or disable the possibility to read back the Firmware/Configuration"},
    {834, "Exit without to do the Update"},
    {835, "Start the update of Device"},
    {836, "Device Not Found!"},
    {837, "Error!!! Check the Ip Address"},
    {838, "Error! The update utility could not be started: "},
    {839, "No echo request can be sent from this computer: "},
    {840, "The echo request could not be sent: "},
    {870, "Error! The update utility is not in the program folder. Looked for: "},
    {871,
     "Error! Only the Windows update utility is in the program folder, and Wine, which starts it on this "
     "system, is not installed: "},
    // Communication settings dialog
    {1000, "Set Communication"},
    {1001, "Set Communication Setting"},
    {1002, "OK"},
    {1003, "Cancel"},
    {1004, "Confirm and Save the current configuration"},
    {1005, "Exit and Discard the current configuration"},
    {1006, "DMX"},
    {1007, "DMX"},
    {1008, "Select if the DMX is in Input or in Output"},
    {1009, "Channel Number"},
    {1010, "Insert the Channel Number for the DMX, between 24 and 512"},
    {1011, "Error DMX!! Channel Number must be between 24 and 512"},
    {1012, "Modbus TCP Slave"},
    {1013, "IP Address"},
    {1014, "Insert First byte of IP Address"},
    {1015, "Insert Second byte of IP Address"},
    {1016, "Insert Third byte of IP Address"},
    {1017, "Insert Fourth byte of IP Address"},
    {1018, "SubNet Mask"},
    {1019, "Insert First byte of SubNet Mask"},
    {1020, "Insert Second byte of SubNet Mask"},
    {1021, "Insert Third byte of SubNet Mask"},
    {1022, "Insert Fourth byte of SubNet Mask"},
    {1023, "Gateway"},
    {1024, "Enable/disable the Default Gateway"},
    {1025, "Insert First byte of Default Gateway"},
    {1026, "Insert Second byte of Default Gateway"},
    {1027, "Insert Third byte of Default Gateway"},
    {1028, "Insert Fourth byte of Default Gateway"},
    {1029, "Port"},
    {1030, "Insert the communication port to use for Modbus, from 0 to 65535 but different from 10000"},
    {1031, "Error Modbus TCP Slave!! IP Address 1 must be between 0 and 255"},
    {1032, "Error Modbus TCP Slave!! IP Address 2 must be between 0 and 255"},
    {1033, "Error Modbus TCP Slave!! IP Address 3 must be between 0 and 255"},
    {1034, "Error Modbus TCP Slave!! IP Address 4 must be between 0 and 255"},
    {1035, "Error Modbus TCP Slave!! SUBNET Mask 1 must be between 0 and 255"},
    {1036, "Error Modbus TCP Slave!! SUBNET Mask 2 must be between 0 and 255"},
    {1037, "Error Modbus TCP Slave!! SUBNET Mask 3 must be between 0 and 255"},
    {1038, "Error Modbus TCP Slave!! SUBNET Mask 4 must be between 0 and 255"},
    {1039, "Error Modbus TCP Slave!! GATEWAY IP 1 must be between 0 and 255"},
    {1040, "Error Modbus TCP Slave!! GATEWAY IP 2 must be between 0 and 255"},
    {1041, "Error Modbus TCP Slave!! GATEWAY IP 3 must be between 0 and 255"},
    {1042, "Error Modbus TCP Slave!! GATEWAY IP 4 must be between 0 and 255"},
    {1043, "Error Modbus TCP Slave!! Port must be between 0 and 65535, and different from 10000"},
    {1139, "Map one DMX Channel in one Register"},
    {1140, "Enable/Disable the possibility to map each DMX Chanel in one Modbus Register"},
});

// Fill_Default_Strings walks this list once alongside the indices, so it must be strictly ascending;
// and an entry never holds an empty text.
constexpr bool Default_Texts_Well_Formed() {
    // Starting at -1 lets index 0 pass the ascending test.
    int previous = -1;
    for (const auto& entry : default_texts) {
        // Each entry must be strictly greater than the one before it, so a repeated index fails as
        // well as an index out of order. It must also lie below String_Table_Size and have a
        // non-empty text.
        if (entry.Index <= previous || entry.Index >= String_Table_Size || entry.Text.empty())
            return false;
        // Only the index of the last entry checked is kept; each entry is compared with its
        // predecessor alone, which is enough to prove the whole list ascending.
        previous = entry.Index;
    }
    return true;
}
// The list is checked at compile time, so an entry added out of order, past the table's end or
// with empty text stops the build instead of surfacing at run time.
static_assert(Default_Texts_Well_Formed(), "default texts must be ascending, in range and non-empty");

} // namespace

std::span<const DefaultText> Default_Texts() {
    // The span views a namespace-scope constexpr array, so it stays valid for the whole run of the
    // program.
    return default_texts;
}

} // namespace ordinor
