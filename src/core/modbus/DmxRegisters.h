#pragma once
// Where the converter keeps its DMX channels among its Modbus registers. The project's map option says
// one channel per register, or two per register; the rest (first register, register kind, which byte of
// a shared register holds the lower channel) is the user's choice, with these defaults.
#include "core/modbus/ModbusClient.h"

#include <cstdint>
#include <vector>

namespace ordinor {

struct DmxRegisterMap {
    int Channel_Count = 512;          // 1..65535
    bool One_Channel_Per_Register = false; // the project's "Map one DMX Channel in one Register"
    bool High_Byte_First = true;      // two per register: the lower channel in the high byte
    int Start_Register = 0;           // 0..65535
    RegisterKind Kind = RegisterKind::Holding;
};

// One request's worth of registers.
struct RegisterBlock {
    int Start = 0;
    int Count = 0;
};

// Registers the channels take, from Start_Register.
int Register_Count(const DmxRegisterMap& map);

// 0 when the map is usable, else the StringTable entry saying why not: 1246 a channel count outside
// 1..65535, 1247 a first register outside 0..65535 or channels whose registers run past 65535.
int Check_Map(const DmxRegisterMap& map);

// The reads that cover all channels, each at most Modbus_Max_Read_Registers long, in order.
std::vector<RegisterBlock> Read_Blocks(const DmxRegisterMap& map);

// Channel values (index 0 = channel 1) from the registers read by Read_Blocks, in that order. One
// channel per register: the register's low byte (a register above 255 shows as its low byte).
std::vector<std::uint8_t> Decode_Channels(const DmxRegisterMap& map, const std::vector<std::uint16_t>& registers);

// One write request: Values.size() == 1 is function 6, more is function 16.
struct RegisterWrite {
    int Start = 0;
    std::vector<std::uint16_t> Values;
};

// The writes that set channels first..last (1-based, inclusive) to `value`, leaving every other
// channel as `current` (the decoded channels of the last read; missing ones count as 0) has it; split
// to at most Modbus_Max_Write_Registers per request, never leaving one register of a range to a lone
// single write. Empty when the channels or the map are not usable.
std::vector<RegisterWrite> Encode_Channel_Write(const DmxRegisterMap& map, int first_channel, int last_channel,
                                                std::uint8_t value, const std::vector<std::uint8_t>& current);

} // namespace ordinor
