#pragma once
// The converter's configuration record, field by field in image order. Only the named fields carry
// project settings; the others are written with fixed values the device expects, and are named after
// their byte offset in the image because nothing more is known of them.
#include <array>
#include <cstdint>

namespace ordinor {

struct ConfigRecord {
    std::uint32_t Fixed_0000 = 125000;
    std::array<std::uint32_t, 2> Fixed_0004{};
    std::uint32_t Fixed_0012 = 9600;
    std::uint16_t Fixed_0016 = 8;
    std::uint16_t Fixed_0018 = 0;
    std::array<std::uint32_t, 5> Fixed_0020{};
    std::array<std::uint8_t, 4> Slave_IP{192, 168, 0, 10};
    std::array<std::uint8_t, 4> Slave_SM{255, 255, 255, 0};
    std::array<std::uint8_t, 4> Slave_GAT{255, 255, 255, 255};
    std::uint16_t Fixed_0052 = 10000;
    std::uint16_t Slave_Port = 10001;
    std::uint16_t Slave_Port_2 = 10001;
    std::uint16_t Fixed_0058 = 0;
    std::uint32_t Fixed_0060 = 9600;
    std::uint16_t Fixed_0064 = 8;
    std::uint16_t Fixed_0066 = 0;
    std::array<std::uint32_t, 3> Fixed_0068{};
    std::array<std::uint8_t, 16> Fixed_0080{};
    std::array<std::uint8_t, 2> Fixed_0096{};
    std::uint8_t Map_Flags = 0;
    std::uint8_t Fixed_0099 = 0;
    std::array<std::uint8_t, 4> Fixed_0100{};
    std::array<std::uint16_t, 2> Fixed_0104{};
    std::array<std::uint32_t, 5> Fixed_0108{};
    std::array<std::uint8_t, 4> Fixed_0128{};
    std::array<std::uint32_t, 31> Fixed_0132{};
    std::array<std::uint8_t, 4> Fixed_0256{};
    std::array<std::uint32_t, 2> Fixed_0260{};
    std::array<std::uint16_t, 2> Fixed_0268{};
    std::uint32_t Fixed_0272 = 0;
    std::array<std::uint32_t, 7> Fixed_0276{};
    std::array<std::uint32_t, 21> Fixed_0304{};
    std::array<std::uint8_t, 12> Fixed_0388{}; // three 4-byte arrays
    std::array<std::uint32_t, 6> Fixed_0400{};
    std::array<std::uint8_t, 12> Fixed_0424{};
    std::array<std::uint8_t, 8> Fixed_0436{8, 8, 8, 8, 8, 8, 8, 8};
    std::array<std::uint32_t, 4> Fixed_0444{};
    std::array<std::uint16_t, 8> Fixed_0460{};
    std::uint16_t DMX_In_Channels = 0;
    std::uint16_t DMX_Out_Channels = 0;
    std::uint32_t Fixed_0480 = 428032;
    std::array<std::uint32_t, 2> Fixed_0484{};
    std::array<std::uint8_t, 32> Fixed_0492{};
    std::array<std::uint8_t, 256> Fixed_0524{};
    std::array<std::uint32_t, 256> Fixed_0780{};
    std::uint32_t Fixed_1804 = 0;
    std::array<std::uint8_t, 20> Fixed_1808{}; // five 4-byte arrays
    std::array<std::uint8_t, 8> Fixed_1828{};
    std::array<std::uint8_t, 8> Fixed_1836{};
    std::array<std::uint32_t, 2> Fixed_1844{};
    // 60 zero bytes lie here in the image (offset 1852), outside the record.
    std::array<std::uint8_t, 128> Fixed_1912{};
    std::uint32_t Fixed_2040 = 0;

    bool operator==(const ConfigRecord&) const = default;
};

inline constexpr std::size_t Image_Gap_Offset = 1852;
inline constexpr std::size_t Image_Gap_Size = 60;

// Calls `visit(name, field)` for every field in image order and `visit.Gap(size)` where the gap lies;
// the writer, the reader and the comparison of two records all walk this one list.
template <class Record, class Visitor> void Visit_Fields(Record& r, Visitor& visit) {
#define ORDINOR_FIELD(name) visit(#name, r.name)
    ORDINOR_FIELD(Fixed_0000);
    ORDINOR_FIELD(Fixed_0004);
    ORDINOR_FIELD(Fixed_0012);
    ORDINOR_FIELD(Fixed_0016);
    ORDINOR_FIELD(Fixed_0018);
    ORDINOR_FIELD(Fixed_0020);
    ORDINOR_FIELD(Slave_IP);
    ORDINOR_FIELD(Slave_SM);
    ORDINOR_FIELD(Slave_GAT);
    ORDINOR_FIELD(Fixed_0052);
    ORDINOR_FIELD(Slave_Port);
    ORDINOR_FIELD(Slave_Port_2);
    ORDINOR_FIELD(Fixed_0058);
    ORDINOR_FIELD(Fixed_0060);
    ORDINOR_FIELD(Fixed_0064);
    ORDINOR_FIELD(Fixed_0066);
    ORDINOR_FIELD(Fixed_0068);
    ORDINOR_FIELD(Fixed_0080);
    ORDINOR_FIELD(Fixed_0096);
    ORDINOR_FIELD(Map_Flags);
    ORDINOR_FIELD(Fixed_0099);
    ORDINOR_FIELD(Fixed_0100);
    ORDINOR_FIELD(Fixed_0104);
    ORDINOR_FIELD(Fixed_0108);
    ORDINOR_FIELD(Fixed_0128);
    ORDINOR_FIELD(Fixed_0132);
    ORDINOR_FIELD(Fixed_0256);
    ORDINOR_FIELD(Fixed_0260);
    ORDINOR_FIELD(Fixed_0268);
    ORDINOR_FIELD(Fixed_0272);
    ORDINOR_FIELD(Fixed_0276);
    ORDINOR_FIELD(Fixed_0304);
    ORDINOR_FIELD(Fixed_0388);
    ORDINOR_FIELD(Fixed_0400);
    ORDINOR_FIELD(Fixed_0424);
    ORDINOR_FIELD(Fixed_0436);
    ORDINOR_FIELD(Fixed_0444);
    ORDINOR_FIELD(Fixed_0460);
    ORDINOR_FIELD(DMX_In_Channels);
    ORDINOR_FIELD(DMX_Out_Channels);
    ORDINOR_FIELD(Fixed_0480);
    ORDINOR_FIELD(Fixed_0484);
    ORDINOR_FIELD(Fixed_0492);
    ORDINOR_FIELD(Fixed_0524);
    ORDINOR_FIELD(Fixed_0780);
    ORDINOR_FIELD(Fixed_1804);
    ORDINOR_FIELD(Fixed_1808);
    ORDINOR_FIELD(Fixed_1828);
    ORDINOR_FIELD(Fixed_1836);
    ORDINOR_FIELD(Fixed_1844);
    visit.Gap(Image_Gap_Size);
    ORDINOR_FIELD(Fixed_1912);
    ORDINOR_FIELD(Fixed_2040);
#undef ORDINOR_FIELD
}

} // namespace ordinor
