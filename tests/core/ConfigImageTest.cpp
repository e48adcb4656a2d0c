/*
 * Checks that the compiler turns a project's ParGen.xml and DMX_Default_Values.xml into the bank
 * image byte for byte. It also checks that the image can be saved and decoded again. ExpectedImage
 * rebuilds the default image without using the record, and tests change single fields on top of
 * it. Its Bytes method sums bytes 0 to 2043 and stores the total little-endian at 2044. Project
 * writes the given files into a temporary folder and compiles them, with an empty text meaning the
 * file is absent. Par_Gen, With and Dmx_File build the XML text that feeds each case.
 */
#include "core/image/ConfigImage.h"
#include "core/common/FileError.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <map>

namespace ordinor {
namespace {

using test::TempFolder;
namespace fs = std::filesystem;

// The image of the layout table, built here byte by byte without the record, so the compiler is checked
// against an independent picture of what the device reads.
class ExpectedImage {
public:
    // These are the values of an image compiled with no files. Each number is stored
    // little-endian, so U16(52, 10000) writes 0x10 then 0x27.
    ExpectedImage() {
        U32(0, 125000);
        U32(12, 9600);
        U16(16, 8);
        Octets(40, {192, 168, 0, 10});
        Octets(44, {255, 255, 255, 0});
        Octets(48, {255, 255, 255, 255});
        U16(52, 10000);
        U16(54, 10001);
        U16(56, 10001);
        U32(60, 9600);
        U16(64, 8);
        for (std::size_t i = 436; i < 444; ++i)
            bytes_[i] = 8;
        U32(480, 428032);
    }
    ExpectedImage& U16(std::size_t at, unsigned value) {
        bytes_[at] = static_cast<std::uint8_t>(value);
        bytes_[at + 1] = static_cast<std::uint8_t>(value >> 8);
        return *this;
    }
    ExpectedImage& U32(std::size_t at, std::uint32_t value) {
        for (std::size_t i = 0; i < 4; ++i)
            bytes_[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
        return *this;
    }
    ExpectedImage& Octets(std::size_t at, std::array<std::uint8_t, 4> octets) {
        std::copy(octets.begin(), octets.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(at));
        return *this;
    }
    ExpectedImage& Byte(std::size_t at, std::uint8_t value) {
        bytes_[at] = value;
        return *this;
    }
    // Only bytes 0 to 2043 count toward the sum, so bytes from 2048 onward, such as the DMX
    // defaults, never change the checksum.
    BankImage Bytes() const {
        BankImage image = bytes_;
        std::uint32_t sum = 0;
        for (std::size_t i = 0; i < 2044; ++i)
            sum += image[i];
        for (std::size_t i = 0; i < 4; ++i)
            image[2044 + i] = static_cast<std::uint8_t>(sum >> (8 * i));
        return image;
    }

private:
    BankImage bytes_{};
};

std::uint32_t Stored_Checksum(const BankImage& image) {
    // The first three bytes are promoted to int before shifting. The top byte is cast to uint32_t
    // first, so a value of 0x80 or more is not shifted into the sign bit.
    return image[2044] | image[2045] << 8 | image[2046] << 16 | static_cast<std::uint32_t>(image[2047]) << 24;
}

// The std::map sorts the tags, so children come out in alphabetical order, followed by the
// trailing version comment.
std::string Par_Gen(const std::map<std::string, std::string>& values) {
    std::string text = "<Par_Gen>";
    for (const auto& [tag, value] : values)
        text += "<" + tag + ">" + value + "</" + tag + ">";
    return text + "</Par_Gen><!--SW_VERSION = 1.000-->";
}

const std::map<std::string, std::string> Dialog_Defaults = {
    {"DMX_DMX", "1"},
    {"DMX_Num_Channels", "512"},
    {"Modbus_TCP_Slave_IP1", "192"},
    {"Modbus_TCP_Slave_IP2", "168"},
    {"Modbus_TCP_Slave_IP3", "0"},
    {"Modbus_TCP_Slave_IP4", "5"},
    {"Modbus_TCP_Slave_SM1", "255"},
    {"Modbus_TCP_Slave_SM2", "255"},
    {"Modbus_TCP_Slave_SM3", "255"},
    {"Modbus_TCP_Slave_SM4", "0"},
    {"Modbus_TCP_Slave_GAT1", "192"},
    {"Modbus_TCP_Slave_GAT2", "168"},
    {"Modbus_TCP_Slave_GAT3", "0"},
    {"Modbus_TCP_Slave_GAT4", "1"},
    {"Modbus_TCP_Slave_EN_GAT", "0"},
    {"Modbus_TCP_Slave_Port", "502"},
    {"Modbus_TCP_Slave_DMX_Map", "0"},
};

// Entries in changes overwrite entries with the same tag and add those that are missing.
std::map<std::string, std::string> With(std::map<std::string, std::string> values,
                                        const std::map<std::string, std::string>& changes) {
    for (const auto& [tag, value] : changes)
        values[tag] = value;
    return values;
}

// A project folder with the given files (an empty text: no file).
struct Project {
    TempFolder Folder;
    Project(const std::string& pargen, const std::string& dmx) {
        if (!pargen.empty())
            Folder.Write("ParGen.xml", pargen);
        if (!dmx.empty())
            Folder.Write("DMX_Default_Values.xml", dmx);
    }
    BankImage Compile() const {
        return Compile_Bank(Folder.Path() / "ParGen.xml", Folder.Path() / "DMX_Default_Values.xml");
    }
};

// Each value becomes one Row element with an empty Mnemonic. The prefix is placed before the root,
// which lets a test put a node ahead of it.
std::string Dmx_File(const std::vector<std::string>& values, const std::string& prefix = "") {
    std::string text = prefix + "<DMX_Default_Values>";
    for (const std::string& value : values)
        text += "<Row Default_Value=\"" + value + "\" Mnemonic=\"\"/>";
    return text + "</DMX_Default_Values>";
}

// Fields named "Fixed_" carry their offset as the decimal suffix, so Fixed_0780 must sit at 780.
// Every other field must be one of the eight listed here, and all eight must appear.
TEST(ConfigRecord, EveryFieldSitsAtItsOffset) {
    const std::vector<FieldValue> fields = Field_Values(ConfigRecord{});
    const std::map<std::string, std::size_t> named = {
        {"Slave_IP", 40},     {"Slave_SM", 44},  {"Slave_GAT", 48},        {"Slave_Port", 54},
        {"Slave_Port_2", 56}, {"Map_Flags", 98}, {"DMX_In_Channels", 476}, {"DMX_Out_Channels", 478},
    };
    std::size_t named_seen = 0;
    for (const FieldValue& field : fields) {
        if (field.Name.starts_with("Fixed_")) {
            EXPECT_EQ(field.Offset, std::stoul(field.Name.substr(6))) << field.Name;
        } else {
            ASSERT_TRUE(named.contains(field.Name)) << field.Name;
            EXPECT_EQ(field.Offset, named.at(field.Name)) << field.Name;
            ++named_seen;
        }
    }
    EXPECT_EQ(named_seen, named.size());
    const FieldValue& last = fields.back();
    // The last field must end exactly at Checksum_Offset, so the record leaves no bytes before the
    // checksum.
    EXPECT_EQ(last.Offset + last.Element_Size * last.Values.size(), Checksum_Offset);
}

TEST(CompileBank, NoFilesGiveTheDefaultImage) {
    const BankImage image = Project("", "").Compile();
    EXPECT_EQ(image, ExpectedImage().Bytes());
    // 3179 is 0x0C6B, which is why bytes 2044 and 2045 are checked as 0x6B and 0x0C.
    EXPECT_EQ(Stored_Checksum(image), 3179u);
    const std::vector<std::uint8_t> first_64 = {
        0x48, 0xE8, 0x01, 0x00, 0,    0,    0,    0,    0,    0,    0,    0,    0x80, 0x25, 0x00, 0x00,
        0x08, 0x00, 0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
        0,    0,    0,    0,    0,    0,    0,    0,    0xC0, 0xA8, 0x00, 0x0A, 0xFF, 0xFF, 0xFF, 0x00,
        0xFF, 0xFF, 0xFF, 0xFF, 0x10, 0x27, 0x11, 0x27, 0x11, 0x27, 0x00, 0x00, 0x80, 0x25, 0x00, 0x00};
    EXPECT_TRUE(std::equal(first_64.begin(), first_64.end(), image.begin()));
    EXPECT_EQ(image[2044], 0x6B);
    EXPECT_EQ(image[2045], 0x0C);
}

TEST(CompileBank, ParGenSettings) {
    struct Case {
        const char* Name;
        std::string File;
        ExpectedImage Expected;
        std::optional<std::uint32_t> Checksum;
    };
    // An image from a Par_Gen with no usable values, where the compiler falls back to the
    // project's own IP and port values.
    const auto project_fallbacks = [] {
        return ExpectedImage().Octets(40, {192, 168, 2, 205}).U16(54, 502).U16(56, 502).U16(478, 512);
    };
    const auto dialog = [] {
        return ExpectedImage().Octets(40, {192, 168, 0, 5}).U16(54, 502).U16(56, 502).U16(478, 512);
    };
    // As the cases show, only the exact text "1" turns the gateway or the map on, and only "0"
    // makes DMX an input. Numbers keep their low bits, so a count or port of 70000 becomes 4464
    // and octets 300 and -1 become 44 and 255. A comment before the root means none of the values
    // are read, while a root with another name is still read.
    const Case cases[] = {
        {"a root without children", "<Par_Gen/>", project_fallbacks(), 3760},
        {"the dialog's defaults", Par_Gen(Dialog_Defaults), dialog(), 3558},
        {"gateway and map on",
         Par_Gen(
             With(Dialog_Defaults, {{"Modbus_TCP_Slave_EN_GAT", "1"}, {"Modbus_TCP_Slave_DMX_Map", "1"}})),
         dialog().Octets(48, {192, 168, 0, 1}).Byte(98, 1), 2900},
        {"gateway on without octets", Par_Gen({{"Modbus_TCP_Slave_EN_GAT", "1"}}),
         project_fallbacks().Octets(48, {192, 168, 2, 1}), std::nullopt},
        {"flags given as 0",
         Par_Gen(
             With(Dialog_Defaults, {{"Modbus_TCP_Slave_EN_GAT", "0"}, {"Modbus_TCP_Slave_DMX_Map", "0"}})),
         dialog(), std::nullopt},
        {"flags empty",
         Par_Gen(With(Dialog_Defaults, {{"Modbus_TCP_Slave_EN_GAT", ""}, {"Modbus_TCP_Slave_DMX_Map", ""}})),
         dialog(), std::nullopt},
        {"flags with a blank",
         Par_Gen(
             With(Dialog_Defaults, {{"Modbus_TCP_Slave_EN_GAT", " 1"}, {"Modbus_TCP_Slave_DMX_Map", " 1"}})),
         dialog(), std::nullopt},
        {"flags as words",
         Par_Gen(With(Dialog_Defaults,
                      {{"Modbus_TCP_Slave_EN_GAT", "yes"}, {"Modbus_TCP_Slave_DMX_Map", "true"}})),
         dialog(), std::nullopt},
        {"DMX input", Par_Gen({{"DMX_DMX", "0"}, {"DMX_Num_Channels", "24"}}),
         project_fallbacks().U16(476, 24).U16(478, 0), std::nullopt},
        {"direction 2", Par_Gen({{"DMX_DMX", "2"}, {"DMX_Num_Channels", "24"}}),
         project_fallbacks().U16(478, 24), std::nullopt},
        {"direction -1", Par_Gen({{"DMX_DMX", "-1"}, {"DMX_Num_Channels", "24"}}),
         project_fallbacks().U16(478, 24), std::nullopt},
        {"direction a word", Par_Gen({{"DMX_DMX", "in"}, {"DMX_Num_Channels", "24"}}),
         project_fallbacks().U16(478, 24), std::nullopt},
        {"low 16 bits of a count", Par_Gen({{"DMX_Num_Channels", "70000"}}),
         project_fallbacks().U16(478, 4464), std::nullopt},
        {"low 8 bits of octets", Par_Gen({{"Modbus_TCP_Slave_IP1", "300"}, {"Modbus_TCP_Slave_IP2", "-1"}}),
         project_fallbacks().Octets(40, {44, 255, 2, 205}), std::nullopt},
        {"low 16 bits of a port", Par_Gen({{"Modbus_TCP_Slave_Port", "70000"}}),
         project_fallbacks().U16(54, 4464).U16(56, 4464), std::nullopt},
        {"a port that is no number", Par_Gen({{"Modbus_TCP_Slave_Port", "x"}}), project_fallbacks(),
         std::nullopt},
        {"a leading comment", "<!--c-->" + Par_Gen(Dialog_Defaults), project_fallbacks(), 3760},
        {"another root name", "<Other><Modbus_TCP_Slave_IP4>7</Modbus_TCP_Slave_IP4></Other>",
         project_fallbacks().Octets(40, {192, 168, 2, 7}), std::nullopt},
    };
    for (const Case& c : cases) {
        const BankImage image = Project(c.File, "").Compile();
        EXPECT_EQ(image, c.Expected.Bytes()) << c.Name;
        if (c.Checksum) {
            EXPECT_EQ(Stored_Checksum(image), *c.Checksum) << c.Name;
        }
    }
}

TEST(CompileBank, DmxDefaultValues) {
    struct Case {
        const char* Name;
        std::string File;
        std::map<std::size_t, std::uint8_t> Non_Zero; // channel index -> byte
    };
    // The compiler uses only the first 512 rows.
    std::vector<std::string> six_hundred(600, "7");
    std::map<std::size_t, std::uint8_t> all_seven;
    for (std::size_t i = 0; i < 512; ++i)
        all_seven[i] = 7;
    // Values are reduced to their low 8 bits, so "256" gives 0 and "-1" gives 255, while words and
    // empty text give 0. Every child node takes a channel slot, which is why the comment puts 9 at
    // index 2. A comment before the root leaves all bytes zero.
    const Case cases[] = {
        {"600 rows, only 512 used", Dmx_File(six_hundred), all_seven},
        {"10 rows",
         Dmx_File({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}),
         {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8}, {8, 9}, {9, 10}}},
        {"words, empty and out of range",
         Dmx_File({"abc", "", "256", "-1", "007", "255"}),
         {{3, 255}, {4, 7}, {5, 255}}},
        {"absent value and other nodes",
         "<DMX_Default_Values><Row/><!--x--><Row Default_Value=\"9\"/></DMX_Default_Values>",
         {{2, 9}}},
        {"a leading comment", Dmx_File({"5"}, "<!--c-->"), {}},
    };
    for (const Case& c : cases) {
        const BankImage image = Project("", c.File).Compile();
        ExpectedImage expected;
        for (const auto& [channel, value] : c.Non_Zero)
            expected.Byte(Dmx_Bytes_Offset + channel, value);
        EXPECT_EQ(image, expected.Bytes()) << c.Name;
        EXPECT_EQ(Stored_Checksum(image), 3179u) << c.Name << ": the DMX bytes lie outside the checksum";
    }
}

// Compiling twice gives the same image. Removing ParGen.xml then drops the map flag, so nothing
// from an earlier compile is carried over.
TEST(CompileBank, EveryCompileStartsAfresh) {
    Project project(Par_Gen(With(Dialog_Defaults, {{"Modbus_TCP_Slave_DMX_Map", "1"}})), Dmx_File({"3"}));
    const BankImage first = project.Compile();
    EXPECT_EQ(project.Compile(), first);
    fs::remove(project.Folder.Path() / "ParGen.xml");
    EXPECT_EQ(project.Compile(), ExpectedImage().Byte(Dmx_Bytes_Offset, 3).Bytes());
}

TEST(CompileBank, DamagedFilesAreErrors) {
    // One case has an unclosed element in ParGen.xml, and the other a cut-off DMX file. Each must
    // throw FileError rather than produce an image.
    for (const auto& [pargen, dmx] : {std::pair<std::string, std::string>{"<Par_Gen><DMX_DMX></Par_Gen>", ""},
                                      {"", "<DMX_Default_Values><Row"}}) {
        Project project(pargen, dmx);
        EXPECT_THROW(project.Compile(), FileError) << pargen << dmx;
    }
}

TEST(SaveBank, WritesTheImageOrReportsWhy) {
    TempFolder folder;
    const BankImage image = Project("<Par_Gen/>", "").Compile();
    // Saving does not create the bin folder, so it fails until the test creates that folder.
    EXPECT_THROW(Save_Bank(Bank_File(folder.Path()), image), FileError) << "no bin folder";
    fs::create_directory(folder.Path() / "bin");
    Save_Bank(Bank_File(folder.Path()), image);
    const std::string saved = folder.Read("bin/bank.bin");
    ASSERT_EQ(saved.size(), Image_Size);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), reinterpret_cast<const std::uint8_t*>(saved.data())));
}

TEST(DecodeBank, ReadsBackWhatWasWritten) {
    CompiledBank bank;
    bank.Record.Slave_IP = {10, 0, 0, 7};
    bank.Record.Slave_Port = bank.Record.Slave_Port_2 = 1502;
    bank.Record.DMX_In_Channels = 48;
    bank.Record.Fixed_0780[255] = 0xDEADBEEF;
    bank.Dmx_Default_Bytes[511] = 200;
    // The decoded record and DMX bytes must match what was serialised, including the last array
    // element and the last DMX byte.
    BankImage image = Serialise_Bank(bank);
    DecodedBank decoded = Decode_Bank(image);
    EXPECT_EQ(decoded.Bank.Record, bank.Record);
    EXPECT_EQ(decoded.Bank.Dmx_Default_Bytes, bank.Dmx_Default_Bytes);
    EXPECT_EQ(decoded.Stored_Checksum, decoded.Computed_Checksum);
    EXPECT_TRUE(decoded.Gap_Is_Zero);

    // Byte 1860 lies inside the summed range but outside every field. Setting it to 1 flags the
    // gap as non-zero and raises the computed checksum by exactly 1.
    image[1860] = 1;
    decoded = Decode_Bank(image);
    EXPECT_FALSE(decoded.Gap_Is_Zero);
    EXPECT_EQ(decoded.Computed_Checksum, decoded.Stored_Checksum + 1);

    // An image one byte short of 2560 must be refused with invalid_argument.
    EXPECT_THROW(Decode_Bank(std::span(image).first(2559)), std::invalid_argument);
}

} // namespace
} // namespace ordinor
