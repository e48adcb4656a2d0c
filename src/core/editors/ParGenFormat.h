/*
 * Element names of ParGen.xml. The four-entry arrays hold one name per octet in order, and
 * ParGenSettings.cpp picks an entry by the octet's offset from the first octet of its group.
 */
#pragma once
// Tags of a project's ParGen.xml, shared by everything that reads or writes it.

namespace ordinor::ParGenTags {

inline constexpr const char* Root = "Par_Gen";

inline constexpr const char* DMX_DMX = "DMX_DMX";
inline constexpr const char* DMX_Num_Channels = "DMX_Num_Channels";
// IP, SM and GAT hold the octets that GatewayRule combines as address, mask and gateway.
inline constexpr const char* IP[4] = {"Modbus_TCP_Slave_IP1", "Modbus_TCP_Slave_IP2", "Modbus_TCP_Slave_IP3",
                                      "Modbus_TCP_Slave_IP4"};
inline constexpr const char* SM[4] = {"Modbus_TCP_Slave_SM1", "Modbus_TCP_Slave_SM2", "Modbus_TCP_Slave_SM3",
                                      "Modbus_TCP_Slave_SM4"};
inline constexpr const char* GAT[4] = {"Modbus_TCP_Slave_GAT1", "Modbus_TCP_Slave_GAT2",
                                       "Modbus_TCP_Slave_GAT3", "Modbus_TCP_Slave_GAT4"};
inline constexpr const char* EN_GAT = "Modbus_TCP_Slave_EN_GAT";
inline constexpr const char* Port = "Modbus_TCP_Slave_Port";
inline constexpr const char* DMX_Map = "Modbus_TCP_Slave_DMX_Map";

} // namespace ordinor::ParGenTags
