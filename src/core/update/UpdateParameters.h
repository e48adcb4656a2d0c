#pragma once
// The parameter file Ethernet_Update.xml that tells the update utility what to send to the device.
#include <array>
#include <filesystem>
#include <string>

namespace ordinor {

// Fixed per product; the update utility checks it before it writes anything to the device.
inline constexpr const char* Update_Protection_Code = "0x5A3";

enum UpdateOption : int { Firmware_And_Configuration = 0, Firmware_Only = 1, Configuration_Only = 2 };

struct UpdateParameters {
    std::array<std::string, 4> Address_Boxes; // as typed
    int Option = Firmware_And_Configuration;
    bool Read_Back = true;
    std::filesystem::path Master_Folder;
    std::filesystem::path Project_Folder;
};

std::filesystem::path Firmware_Image_File(const std::filesystem::path& master_folder);
std::filesystem::path Parameter_File(const std::filesystem::path& app_folder);
// The update utility's program file in the program's folder.
std::filesystem::path Update_Utility_File(const std::filesystem::path& app_folder);

// The box texts joined with ".", unchanged.
std::string Joined_Address(const std::array<std::string, 4>& boxes);

std::string Ethernet_Update_Xml(const UpdateParameters& parameters);

// Replaces the file whole; raises FileError with the system's reason.
void Compile_XML_Parameter(const std::filesystem::path& file, const UpdateParameters& parameters);

} // namespace ordinor
