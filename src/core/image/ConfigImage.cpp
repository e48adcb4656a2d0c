/*
 * Turns a project's ParGen.xml and DMX default file into the device's configuration image, saves
 * it, and reads images back. Read_Project_Bank starts from the ConfigRecord member defaults and
 * overlays whatever the files hold. Serialise_Bank walks the record in Visit_Fields order through
 * FieldWriter, appends the byte-sum checksum where the writer stops, and then copies the DMX bytes
 * to Dmx_Bytes_Offset. Decode_Bank walks the same list with FieldReader, and Field_Values walks it
 * with FieldLister. Because all three walk one list, a field added to Visit_Fields moves every
 * later offset in the writer, the reader and the listing together.
 */
#include "ConfigImage.h"

#include "core/common/FileChecks.h"
#include "core/common/FileError.h"
#include "core/common/TextConv.h"
#include "core/common/WholeFile.h"
#include "core/common/XmlFile.h"
#include "core/editors/DmxDefaults.h"
#include "core/editors/ParGenFormat.h"
#include "core/editors/ParGenSettings.h"
#include "core/project/ProjectStore.h"

#include <algorithm>
#include <stdexcept>
#include <system_error>
#include <type_traits>

namespace ordinor {

namespace tags = ParGenTags;

namespace {

// Writes each field little-endian, element by element, whatever the machine's byte order.
class FieldWriter {
public:
    explicit FieldWriter(std::span<std::uint8_t> out) : out_(out) {}

    template <class T> void operator()(const char*, const T& field) { Put(field); }
    void Gap(std::size_t size) {
        // The gap is written as zeros explicitly, so a decoded image reports Gap_Is_Zero as true.
        std::fill_n(out_.begin() + static_cast<std::ptrdiff_t>(at_), size, std::uint8_t{0});
        at_ += size;
    }
    std::size_t Position() const { return at_; }

private:
    template <class T, std::size_t N> void Put(const std::array<T, N>& values) {
        for (const T& value : values)
            Put(value);
    }
    // Writes the lowest byte first: Slave_Port 10001 (0x2711) becomes the bytes 0x11, 0x27.
    template <class T> void Put(T value) requires std::is_unsigned_v<T> {
        for (std::size_t i = 0; i < sizeof(T); ++i)
            out_[at_++] = static_cast<std::uint8_t>(value >> (8 * i));
    }

    std::span<std::uint8_t> out_;
    std::size_t at_ = 0;
};

// The reader has no bounds checks of its own; Decode_Bank checks the length against Image_Size
// before it builds one.
class FieldReader {
public:
    explicit FieldReader(std::span<const std::uint8_t> in) : in_(in) {}

    template <class T> void operator()(const char*, T& field) { Get(field); }
    void Gap(std::size_t size) {
        // This records only the most recent gap, and Visit_Fields calls Gap once per walk.
        Gap_Is_Zero = std::all_of(in_.begin() + static_cast<std::ptrdiff_t>(at_),
                                  in_.begin() + static_cast<std::ptrdiff_t>(at_ + size),
                                  [](std::uint8_t byte) { return byte == 0; });
        at_ += size;
    }
    bool Gap_Is_Zero = true;

private:
    template <class T, std::size_t N> void Get(std::array<T, N>& values) {
        for (T& value : values)
            Get(value);
    }
    template <class T> void Get(T& value) requires std::is_unsigned_v<T> {
        value = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i)
            value = static_cast<T>(value | static_cast<T>(in_[at_++]) << (8 * i));
    }

    std::span<const std::uint8_t> in_;
    std::size_t at_ = 0;
};

class FieldLister {
public:
    template <class T> void operator()(const char* name, const T& field) {
        FieldValue value{name, at_, 0, {}};
        Add(value, field);
        // The offset advances by element size times element count; a std::array<std::uint32_t, 5>
        // at 20 moves it to 40.
        at_ += value.Element_Size * value.Values.size();
        Fields.push_back(std::move(value));
    }
    // The gap moves the offset but adds no entry, so Fixed_1912 is listed at 1912.
    void Gap(std::size_t size) { at_ += size; }
    std::vector<FieldValue> Fields;

private:
    template <class T, std::size_t N> static void Add(FieldValue& value, const std::array<T, N>& values) {
        for (const T& element : values)
            Add(value, element);
    }
    template <class T> static void Add(FieldValue& value, T element) requires std::is_unsigned_v<T> {
        value.Element_Size = sizeof(T);
        value.Values.push_back(element);
    }
    std::size_t at_ = 0;
};

bool Exists(const std::filesystem::path& file) {
    // This uses the error_code overload, so a path whose status cannot be read counts as missing
    // instead of throwing.
    std::error_code ignored;
    return std::filesystem::exists(file, ignored);
}

// Each element on its own: missing, or text that is no integer, gives this reader's fallback.
int Integer_Or(pugi::xml_node root, const char* tag, int fallback) {
    const auto text = ParGen_Value(root, tag);
    return text ? Text_To_Int(*text, fallback) : fallback;
}

bool Is_Exactly_One(pugi::xml_node root, const char* tag) {
    // A missing value compares unequal, so an absent tag counts as off.
    return ParGen_Value(root, tag) == "1";
}

// Only the low bits fit the field; the editors keep the values in range, hand-edited files may not.
std::uint8_t Low_8(int value) {
    // Only the low byte survives: 300 gives 44, and -1 gives 255.
    return static_cast<std::uint8_t>(value);
}
std::uint16_t Low_16(int value) {
    return static_cast<std::uint16_t>(value);
}

void Read_Octets(pugi::xml_node root, const char* const (&tags_of)[4], const std::array<int, 4>& fallbacks,
                 std::array<std::uint8_t, 4>& octets) {
    // Each byte is read and falls back on its own, so a file missing only the third IP byte keeps
    // the other three.
    for (std::size_t i = 0; i < 4; ++i)
        octets[i] = Low_8(Integer_Or(root, tags_of[i], fallbacks[i]));
}

void Read_ParGen(const std::filesystem::path& file, ConfigRecord& record) {
    if (!Exists(file))
        return;
    pugi::xml_document document;
    Load_Xml_File(document, file, ParGen_File_Limit);
    Read_ParGen_Record(First_Top_Level_Node(document), record);
}

} // namespace

void Read_ParGen_Record(pugi::xml_node root, ConfigRecord& record) {
    // The direction value 0 means input; any other value, including the fallback 1 for a missing
    // tag, means output. With direction 0 and 128 channels, In is 128 and Out is 0.
    const int direction = Integer_Or(root, tags::DMX_DMX, 1);
    const std::uint16_t count = Low_16(Integer_Or(root, tags::DMX_Num_Channels, 512));
    record.DMX_In_Channels = direction == 0 ? count : 0;
    record.DMX_Out_Channels = direction == 0 ? 0 : count;
    Read_Octets(root, tags::IP, {192, 168, 2, 205}, record.Slave_IP);
    Read_Octets(root, tags::SM, {255, 255, 255, 0}, record.Slave_SM);
    Read_Octets(root, tags::GAT, {192, 168, 2, 1}, record.Slave_GAT);
    // If the gateway is not enabled, the gateway bytes read above are discarded and all four
    // become 255.
    if (!Is_Exactly_One(root, tags::EN_GAT))
        record.Slave_GAT = {255, 255, 255, 255};
    record.Slave_Port = Low_16(Integer_Or(root, tags::Port, 502));
    record.Slave_Port_2 = record.Slave_Port;
    // Only bit 0 is set here; the other bits of Map_Flags keep the value the record already held.
    if (Is_Exactly_One(root, tags::DMX_Map))
        record.Map_Flags |= 1;
}

DmxDefaultBytes Read_Dmx_Default_Bytes(const std::filesystem::path& dmx_file) {
    // The editor's reader gives "0" for a child that is no element and "" for a missing value, which
    // both convert to 0, and blank rows after the last child: the image's rules exactly.
    const std::vector<DmxRow> rows = Read_Dmx_Defaults(dmx_file, static_cast<int>(Image_Dmx_Channels));
    DmxDefaultBytes bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = Low_8(Dmx_Default_Value(rows[i].Default_Value, 0));
    return bytes;
}

CompiledBank Read_Project_Bank(const std::filesystem::path& pargen_file,
                               const std::filesystem::path& dmx_file) {
    CompiledBank bank;
    Read_ParGen(pargen_file, bank.Record);
    bank.Dmx_Default_Bytes = Read_Dmx_Default_Bytes(dmx_file);
    return bank;
}

std::uint32_t Checksum(std::span<const std::uint8_t> image) {
    std::uint32_t sum = 0;
    // The sum stops at Checksum_Offset or at the end of a shorter span. At most 2044 × 255 =
    // 521220, so it cannot overflow 32 bits.
    for (std::size_t i = 0; i < Checksum_Offset && i < image.size(); ++i)
        sum += image[i];
    return sum;
}

BankImage Serialise_Bank(const CompiledBank& bank) {
    BankImage image{};
    FieldWriter writer(image);
    Visit_Fields(bank.Record, writer);
    // The sum is taken after the record is written but before the checksum or the DMX bytes go in,
    // so it covers exactly the bytes in front of Checksum_Offset.
    const std::uint32_t sum = Checksum(image);
    // After Fixed_2040 the writer stands at 2044, so the checksum fills bytes 2044 to 2047.
    writer(nullptr, sum);
    // The DMX bytes come after the parameter block and lie outside the checksum.
    std::copy(bank.Dmx_Default_Bytes.begin(), bank.Dmx_Default_Bytes.end(),
              image.begin() + static_cast<std::ptrdiff_t>(Dmx_Bytes_Offset));
    return image;
}

BankImage Compile_Bank(const std::filesystem::path& pargen_file, const std::filesystem::path& dmx_file) {
    return Serialise_Bank(Read_Project_Bank(pargen_file, dmx_file));
}

std::filesystem::path Bank_File(const std::filesystem::path& project_folder) {
    return project_folder / "bin" / "bank.bin";
}

void Save_Bank(const std::filesystem::path& file, const BankImage& image) {
    // A linked bin folder (on Windows also a junction) would carry the image out of the project.
    if (Own_Status(file.parent_path()).Type == std::filesystem::file_type::symlink)
        throw FileError(file.parent_path(), Linked_Folder_Reason);
    Replace_File_Atomically(file,
                            std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
}

DecodedBank Decode_Bank(std::span<const std::uint8_t> bytes) {
    // Any length other than Image_Size is rejected before FieldReader reads a byte, which is what
    // keeps its unchecked indexing inside the span.
    if (bytes.size() != Image_Size)
        throw std::invalid_argument("an image is " + std::to_string(Image_Size) + " bytes long, not " +
                                    std::to_string(bytes.size()));
    DecodedBank decoded;
    FieldReader reader(bytes);
    Visit_Fields(decoded.Bank.Record, reader);
    // The stored checksum is read with the same call shape the writer used, directly after the
    // record.
    reader(nullptr, decoded.Stored_Checksum);
    decoded.Gap_Is_Zero = reader.Gap_Is_Zero;
    // Both sums are returned without being compared; whether a mismatch matters is left to the
    // caller.
    decoded.Computed_Checksum = Checksum(bytes);
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(Dmx_Bytes_Offset), Image_Dmx_Channels,
                decoded.Bank.Dmx_Default_Bytes.begin());
    return decoded;
}

std::vector<FieldValue> Field_Values(const ConfigRecord& record) {
    FieldLister lister;
    Visit_Fields(record, lister);
    // The lister holds one entry per field in image order, and none for the gap.
    return std::move(lister.Fields);
}

} // namespace ordinor
