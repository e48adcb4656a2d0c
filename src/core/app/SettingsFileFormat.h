/*
 * Names the settings file's elements. Each option is a value element inside its own section under
 * Conf_Settings, and all four flags share the lastinternet section. The reader and the writer both
 * use these names, so a renamed tag changes both together.
 */
#pragma once
// Tags of the settings file Ordinor.xml.

namespace ordinor::SettingsTags {

inline constexpr const char* Root = "Conf_Settings";
inline constexpr const char* Last_Project = "lastproj";
inline constexpr const char* Project_Name = "projectname";
inline constexpr const char* Last_Ip_Address = "lastipadd";
inline constexpr const char* Ip_Address = "ipaddress";
inline constexpr const char* Last_Language = "lastlang";
inline constexpr const char* Language = "language";
inline constexpr const char* Last_Internet = "lastinternet";
inline constexpr const char* Enable_Internet = "enable_internet";
inline constexpr const char* Enable_Update = "enable_update";
inline constexpr const char* Enable_Jump_Field_Tables = "enable_jump_field_tables";
inline constexpr const char* Double_Click_Auto_Size = "Double_Click_Auto_Size";

} // namespace ordinor::SettingsTags
