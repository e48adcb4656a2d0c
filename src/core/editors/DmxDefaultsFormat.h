#pragma once
// Tags of a project's DMX_Default_Values.xml, shared by everything that reads or writes it.

namespace ordinor::DmxDefaultsTags {

inline constexpr const char* Root = "DMX_Default_Values";
inline constexpr const char* Row = "Row";
inline constexpr const char* Default_Value = "Default_Value";
inline constexpr const char* Mnemonic = "Mnemonic";

} // namespace ordinor::DmxDefaultsTags
