#pragma once
// The product's fixed identity texts; they never pass through the string table.

namespace ordinor::ProductIdentity {

inline constexpr const char* Software_Code = "QT812-V350";
inline constexpr const char* Description = "DMX / Modbus TCP Slave - Converter";
inline constexpr const char* Window_Caption = "Veltrane - Configurator QT812-V350 - DMX / Modbus TCP Slave ";
inline constexpr const char* Software_Version = "1.000";
inline constexpr const char* Manual_Code = "QM812-V350";
inline constexpr const char* Device_Code = "QD812-V350";

} // namespace ordinor::ProductIdentity
