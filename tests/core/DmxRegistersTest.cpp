/*
 * Tests the mapping between DMX channel bytes and Modbus registers. A DmxRegisterMap gives the
 * channel count, the start register, and whether a register holds one channel in its low byte or
 * two channels ordered by High_Byte_First. Register_Count and Read_Blocks plan reads in contiguous
 * blocks of at most Modbus_Max_Read_Registers. Check_Map refuses maps that fall outside the
 * register space. Decode_Channels turns registers into bytes, and Encode_Channel_Write builds the
 * writes that change a channel range while keeping the other channel in any shared register. The
 * last test chains encode and decode to show that they agree.
 */
#include "core/modbus/DmxRegisters.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace ordinor;

namespace {

// Defaults are high byte first and start register 0.
DmxRegisterMap Map(int channels, bool one_per_register, bool high_first = true, int start = 0) {
    DmxRegisterMap map;
    map.Channel_Count = channels;
    map.One_Channel_Per_Register = one_per_register;
    map.High_Byte_First = high_first;
    map.Start_Register = start;
    return map;
}

// Channel n (1-based) holds n mod 256, so every byte shows where it came from.
std::vector<std::uint8_t> Numbered_Channels(int count) {
    std::vector<std::uint8_t> channels(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        channels[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((i + 1) & 0xFF);
    return channels;
}

} // namespace

TEST(DmxRegistersTest, RegisterCountAndBlocks) {
    struct Case {
        DmxRegisterMap Map;
        int Registers;
        std::vector<int> Block_Starts;
        int Last_Block;
    };
    // Blocks hold 125 registers. 512 channels two per register need 256 registers, read as 125,
    // 125 and 6. One per register they need 512, read as four blocks of 125 and then 12.
    const Case cases[] = {
        {Map(512, false), 256, {0, 125, 250}, 6},
        {Map(512, true), 512, {0, 125, 250, 375, 500}, 12},
        {Map(513, false), 257, {0, 125, 250}, 7}, // the odd last channel takes a register of its own
        {Map(1, false, true, 100), 1, {100}, 1},
        {Map(125, true, true, 7), 125, {7}, 125},
        {Map(65535, true, true, 1), 65535, {}, 0}, // checked below: the last block ends at 65535
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Map.Channel_Count);
        EXPECT_EQ(Register_Count(c.Map), c.Registers);
        const std::vector<RegisterBlock> blocks = Read_Blocks(c.Map);
        int covered = 0;
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            // Each block must start where the previous one ended, counting from Start_Register.
            EXPECT_EQ(blocks[i].Start, c.Map.Start_Register + covered);
            EXPECT_LE(blocks[i].Count, Modbus_Max_Read_Registers);
            covered += blocks[i].Count;
            if (i < c.Block_Starts.size()) {
                EXPECT_EQ(blocks[i].Start, c.Block_Starts[i]);
            }
        }
        EXPECT_EQ(covered, c.Registers);
        if (!c.Block_Starts.empty()) {
            EXPECT_EQ(blocks.size(), c.Block_Starts.size());
            EXPECT_EQ(blocks.back().Count, c.Last_Block);
        } else {
            EXPECT_EQ(blocks.back().Start + blocks.back().Count, 65536);
        }
    }
}

TEST(DmxRegistersTest, MapsThatCannotBeReadAreRefused) {
    struct Case {
        DmxRegisterMap Map;
        int Text;
    };
    // Check_Map returns 0 for a usable map. Here, bad channel counts give 1246 and bad start
    // registers give 1247. 65535 channels two per register need 32768 registers, which fit from
    // 32768 but not from 32769.
    const Case cases[] = {
        {Map(0, false), 1246},
        {Map(65536, true), 1246},
        {Map(512, true, true, -1), 1247},
        {Map(512, true, true, 65025), 1247}, // 512 registers from 65025 end past 65535
        {Map(512, true, true, 65024), 0},    // ... from 65024 they end at it
        {Map(65535, false, true, 32768), 0},
        {Map(65535, false, true, 32769), 1247},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Map.Channel_Count) + " from " + std::to_string(c.Map.Start_Register));
        EXPECT_EQ(Check_Map(c.Map), c.Text);
        // A refused map yields no blocks, so nothing is read from it.
        EXPECT_EQ(Read_Blocks(c.Map).empty(), c.Text != 0);
    }
}

TEST(DmxRegistersTest, DecodesBothMappingsAndByteOrders) {
    struct Case {
        DmxRegisterMap Map;
        std::vector<std::uint16_t> Registers;
        std::vector<std::uint8_t> Channels;
    };
    // 0x0102 gives 1 then 2 high-first, and 2 then 1 low-first. Channel 3 takes 0x03 or 0x04 from
    // the second register.
    const Case cases[] = {
        {Map(3, false, true), {0x0102, 0x0304}, {1, 2, 3}},
        {Map(3, false, false), {0x0102, 0x0304}, {2, 1, 4}},
        // One per register shows the low byte, whatever the high byte holds.
        {Map(3, true), {0x00FF, 0x1234, 0x0000}, {0xFF, 0x34, 0}},
        // Fewer registers than channels (a read that stopped short) leaves the rest at 0.
        {Map(4, false), {0xAABB}, {0xAA, 0xBB, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Registers));
        EXPECT_EQ(Decode_Channels(c.Map, c.Registers), c.Channels);
    }
}

TEST(DmxRegistersTest, ChannelWritesKeepTheirNeighbours) {
    const std::vector<std::uint8_t> current = Numbered_Channels(6); // 1 2 3 4 5 6
    struct Case {
        const char* Name;
        DmxRegisterMap Map;
        int First;
        int Last;
        std::vector<RegisterWrite> Writes;
    };
    const Case cases[] = {
        {"one channel, own register", Map(6, true, true, 10), 3, 3, {{12, {0x00AB}}}},
        {"range, own registers", Map(6, true), 2, 4, {{1, {0xAB, 0xAB, 0xAB}}}},
        // Channel 2 shares register 0 with channel 1, which keeps its value.
        {"one channel, shared, high first", Map(6, false, true), 2, 2, {{0, {0x01AB}}}},
        {"one channel, shared, low first", Map(6, false, false), 2, 2, {{0, {0xAB01}}}},
        {"range across shared registers", Map(6, false, true), 2, 5, {{0, {0x01AB, 0xABAB, 0xAB06}}}},
        // Channel 5 of 5 has the last register alone: its other byte is written as 0.
        {"odd last channel", Map(5, false, true), 5, 5, {{2, {0xAB00}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Every channel from First to Last gets 0xAB. `current` supplies the neighbours that share
        // a register.
        const std::vector<RegisterWrite> writes = Encode_Channel_Write(c.Map, c.First, c.Last, 0xAB, current);
        ASSERT_EQ(writes.size(), c.Writes.size());
        for (std::size_t i = 0; i < writes.size(); ++i) {
            EXPECT_EQ(writes[i].Start, c.Writes[i].Start);
            EXPECT_EQ(writes[i].Values, c.Writes[i].Values);
        }
    }
}

TEST(DmxRegistersTest, LongRangesSplitWithoutALoneLastRegister) {
    const std::vector<std::uint8_t> current(512, 0);
    struct Case {
        int Last;
        std::vector<int> Sizes;
    };
    // Channels 1..Last, one per register.
    const Case cases[] = {{123, {123}}, {124, {122, 2}}, {246, {123, 123}}, {247, {123, 122, 2}}, {512, {123, 123, 123, 123, 20}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Last);
        const std::vector<RegisterWrite> writes = Encode_Channel_Write(Map(512, true), 1, c.Last, 7, current);
        std::vector<int> sizes;
        int next = 0;
        for (const RegisterWrite& write : writes) {
            // Runs must be contiguous from register 0.
            EXPECT_EQ(write.Start, next);
            next += static_cast<int>(write.Values.size());
            sizes.push_back(static_cast<int>(write.Values.size()));
        }
        EXPECT_EQ(sizes, c.Sizes);
    }
}

TEST(DmxRegistersTest, WritesOutsideTheChannelsAreNone) {
    const std::vector<std::uint8_t> current(8, 0);
    const DmxRegisterMap map = Map(8, false);
    // Channel 0, channel 9 of 8, and a reversed range give no writes.
    EXPECT_TRUE(Encode_Channel_Write(map, 0, 1, 1, current).empty());
    EXPECT_TRUE(Encode_Channel_Write(map, 8, 9, 1, current).empty());
    EXPECT_TRUE(Encode_Channel_Write(map, 5, 4, 1, current).empty());
    // 8 channels two per register need 4 registers, which would run past 65535 from start 65535,
    // so there are no writes.
    EXPECT_TRUE(Encode_Channel_Write(Map(8, false, true, 65535), 1, 1, 1, current).empty());
}

TEST(DmxRegistersTest, WrittenRegistersDecodeToTheNewValues) {
    for (const bool high_first : {true, false}) {
        for (const bool one_per_register : {true, false}) {
            SCOPED_TRACE(std::to_string(high_first) + std::to_string(one_per_register));
            const DmxRegisterMap map = Map(300, one_per_register, high_first);
            std::vector<std::uint8_t> channels = Numbered_Channels(300);
            // What a server would hold: the registers the channels encode to.
            std::vector<std::uint16_t> registers(static_cast<std::size_t>(Register_Count(map)), 0);
            // Writes channel 1, then zeroes 2..300 while `channels` still holds channel 1. A
            // shared register 0 therefore keeps channel 1's byte.
            for (const RegisterWrite& write : Encode_Channel_Write(map, 1, 1, channels[0], channels))
                std::copy(write.Values.begin(), write.Values.end(), registers.begin() + write.Start);
            for (const RegisterWrite& write : Encode_Channel_Write(map, 2, 300, 0, channels))
                std::copy(write.Values.begin(), write.Values.end(), registers.begin() + write.Start);
            std::vector<std::uint8_t> expected(300, 0);
            expected[0] = channels[0];
            EXPECT_EQ(Decode_Channels(map, registers), expected);
            // Passes `expected` as current, so the neighbours of 77 and 201 stay 0. Channels
            // 77..201 are indices 76..200, matching the fill below.
            for (const RegisterWrite& write : Encode_Channel_Write(map, 77, 201, 0x5A, expected))
                std::copy(write.Values.begin(), write.Values.end(), registers.begin() + write.Start);
            std::fill(expected.begin() + 76, expected.begin() + 201, 0x5A);
            EXPECT_EQ(Decode_Channels(map, registers), expected);
        }
    }
}
