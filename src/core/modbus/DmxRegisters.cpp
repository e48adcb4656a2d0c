/*
 * Maps 1-based DMX channels onto the converter's Modbus registers, one or two channels per
 * register. Check_Map gates Read_Blocks and Encode_Channel_Write. Read_Blocks yields the read
 * requests, Decode_Channels turns their registers, concatenated, back into channel bytes, and
 * Encode_Channel_Write rebuilds whole registers from those decoded channels so a write leaves the
 * neighbouring byte unchanged.
 */
#include "core/modbus/DmxRegisters.h"

#include <algorithm>

namespace ordinor {

namespace {

constexpr int Max_Channels = 65535;
constexpr int Register_Space = 65536;

// Which channel (0-based) a shared register's high and low byte hold.
int High_Byte_Channel(const DmxRegisterMap& map, int register_offset) {
    // Example with High_Byte_First: register offset 3 holds 0-based channels 6 (high byte) and 7
    // (low byte); with it false the two swap.
    return 2 * register_offset + (map.High_Byte_First ? 0 : 1);
}
int Low_Byte_Channel(const DmxRegisterMap& map, int register_offset) {
    return 2 * register_offset + (map.High_Byte_First ? 1 : 0);
}

std::uint8_t Channel_Or_Zero(const std::vector<std::uint8_t>& channels, int index) {
    return index < static_cast<int>(channels.size()) ? channels[static_cast<std::size_t>(index)] : 0;
}

} // namespace

int Register_Count(const DmxRegisterMap& map) {
    // Two per register rounds up: 513 channels take 257 registers, the last with one unused byte.
    return map.One_Channel_Per_Register ? map.Channel_Count : (map.Channel_Count + 1) / 2;
}

int Check_Map(const DmxRegisterMap& map) {
    if (map.Channel_Count < 1 || map.Channel_Count > Max_Channels)
        return 1246;
    // Example: 512 channels two per register need 256 registers, so a start of 65400 ends at
    // 65656, past 65536, giving 1247.
    if (map.Start_Register < 0 || map.Start_Register + Register_Count(map) > Register_Space)
        return 1247;
    return 0;
}

std::vector<RegisterBlock> Read_Blocks(const DmxRegisterMap& map) {
    std::vector<RegisterBlock> blocks;
    if (Check_Map(map) != 0)
        return blocks;
    const int end = map.Start_Register + Register_Count(map);
    // Example: 256 registers from 0 give the blocks (0,125), (125,125) and (250,6).
    for (int start = map.Start_Register; start < end; start += Modbus_Max_Read_Registers)
        blocks.push_back({start, std::min(Modbus_Max_Read_Registers, end - start)});
    return blocks;
}

std::vector<std::uint8_t> Decode_Channels(const DmxRegisterMap& map, const std::vector<std::uint16_t>& registers) {
    std::vector<std::uint8_t> channels(static_cast<std::size_t>(std::max(map.Channel_Count, 0)), 0);
    const int count = static_cast<int>(channels.size());
    // Registers past the channel count are ignored; channels no register reached stay 0.
    for (int offset = 0; offset < static_cast<int>(registers.size()); ++offset) {
        const std::uint16_t value = registers[static_cast<std::size_t>(offset)];
        if (map.One_Channel_Per_Register) {
            if (offset < count)
                channels[static_cast<std::size_t>(offset)] = static_cast<std::uint8_t>(value & 0xFF);
            continue;
        }
        const int high = High_Byte_Channel(map, offset);
        const int low = Low_Byte_Channel(map, offset);
        if (high < count)
            channels[static_cast<std::size_t>(high)] = static_cast<std::uint8_t>(value >> 8);
        if (low < count)
            channels[static_cast<std::size_t>(low)] = static_cast<std::uint8_t>(value & 0xFF);
    }
    return channels;
}

std::vector<RegisterWrite> Encode_Channel_Write(const DmxRegisterMap& map, int first_channel, int last_channel,
                                                std::uint8_t value, const std::vector<std::uint8_t>& current) {
    if (Check_Map(map) != 0 || first_channel < 1 || last_channel < first_channel ||
        last_channel > map.Channel_Count)
        return {};

    const int first = first_channel - 1;
    const int last = last_channel - 1;
    const auto channel_value = [&](int channel) {
        // The unused byte of a shared last register is written as 0.
        if (channel >= map.Channel_Count)
            return std::uint8_t{0};
        return channel >= first && channel <= last ? value : Channel_Or_Zero(current, channel);
    };

    // Only registers touching the range are written. Example, two per register: channels 4..6 are
    // 0-based 3..5, so registers 1..2; their other bytes, channels 3 and 7, come from `current`.
    const int first_register = map.One_Channel_Per_Register ? first : first / 2;
    const int last_register = map.One_Channel_Per_Register ? last : last / 2;
    std::vector<std::uint16_t> values;
    for (int offset = first_register; offset <= last_register; ++offset) {
        if (map.One_Channel_Per_Register) {
            values.push_back(channel_value(offset));
        } else {
            values.push_back(static_cast<std::uint16_t>(channel_value(High_Byte_Channel(map, offset)) << 8 |
                                                        channel_value(Low_Byte_Channel(map, offset))));
        }
    }

    std::vector<RegisterWrite> writes;
    const int total = static_cast<int>(values.size());
    for (int done = 0; done < total;) {
        int take = std::min(Modbus_Max_Write_Registers, total - done);
        // A range is written with multiple writes only: its last piece must not be a single register.
        if (total - done - take == 1)
            --take;
        RegisterWrite write;
        // Start is relative to Start_Register, plus the first touched register's offset and the
        // values already taken.
        write.Start = map.Start_Register + first_register + done;
        write.Values.assign(values.begin() + done, values.begin() + done + take);
        writes.push_back(std::move(write));
        done += take;
    }
    return writes;
}

} // namespace ordinor
