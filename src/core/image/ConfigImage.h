#pragma once
// The configuration image the converter stores: the record's 2048-byte parameter block (fields
// little-endian, a 60-byte zero gap, a byte-sum checksum), then one default byte per DMX channel.
#include "ConfigRecord.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <pugixml.hpp>
#include <pugixml.hpp>
#include <span>
#include <string>
#include <vector>

namespace ordinor {

inline constexpr std::size_t Image_Size = 2560;
inline constexpr std::size_t Checksum_Offset = 2044;
inline constexpr std::size_t Dmx_Bytes_Offset = 2048;
inline constexpr std::size_t Image_Dmx_Channels = 512;

using DmxDefaultBytes = std::array<std::uint8_t, Image_Dmx_Channels>;
using BankImage = std::array<std::uint8_t, Image_Size>;

// The record and DMX bytes of a project: the defaults, then what ParGen.xml and DMX_Default_Values.xml
// hold. Missing files leave the defaults; a file that does not parse raises FileError.
struct CompiledBank {
    ConfigRecord Record;
    DmxDefaultBytes Dmx_Default_Bytes{};
};
CompiledBank Read_Project_Bank(const std::filesystem::path& pargen_file,
                               const std::filesystem::path& dmx_file);

// The parts of that reading, for a caller that has parsed ParGen.xml itself (`root` is the document's
// first top-level node) or reads the DMX defaults on their own.
void Read_ParGen_Record(pugi::xml_node root, ConfigRecord& record);
DmxDefaultBytes Read_Dmx_Default_Bytes(const std::filesystem::path& dmx_file);

// The parts of that reading, for a caller that has parsed ParGen.xml itself (`root` is the document's
// first top-level node) or reads the DMX defaults on their own.
void Read_ParGen_Record(pugi::xml_node root, ConfigRecord& record);
DmxDefaultBytes Read_Dmx_Default_Bytes(const std::filesystem::path& dmx_file);

BankImage Serialise_Bank(const CompiledBank& bank);

// The sum of the bytes before the checksum field, each 0 to 255.
std::uint32_t Checksum(std::span<const std::uint8_t> image);

// Reads both files and builds the image.
BankImage Compile_Bank(const std::filesystem::path& pargen_file, const std::filesystem::path& dmx_file);

// <project>/bin/bank.bin; the bin folder belongs to the project and is not made here.
std::filesystem::path Bank_File(const std::filesystem::path& project_folder);

// Replaces the file whole; a failure (no bin folder, read-only file, full disk) raises FileError and
// leaves the old image as it was.
void Save_Bank(const std::filesystem::path& file, const BankImage& image);

// An image read back: its record, DMX bytes and both checksums. `bytes` must be exactly Image_Size long.
struct DecodedBank {
    CompiledBank Bank;
    std::uint32_t Stored_Checksum = 0;
    std::uint32_t Computed_Checksum = 0;
    bool Gap_Is_Zero = true;
};
DecodedBank Decode_Bank(std::span<const std::uint8_t> bytes);

// Every field of a record with its place in the image, for listing and comparing.
struct FieldValue {
    std::string Name;
    std::size_t Offset = 0;
    std::size_t Element_Size = 0; // bytes of one element
    std::vector<std::uint32_t> Values;
    bool operator==(const FieldValue&) const = default;
};
std::vector<FieldValue> Field_Values(const ConfigRecord& record);

} // namespace ordinor
