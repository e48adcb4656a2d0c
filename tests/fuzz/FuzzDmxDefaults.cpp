// DMX_Default_Values.xml: read with a channel count from the first two bytes, check, write; what was
// written must read back as the same rows.
#include "FuzzSupport.h"
#include "core/common/FileError.h"
#include "core/editors/DmxDefaults.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ordinor;
    if (size < 2)
        return 0;
    // The channel count is little-endian from the first two bytes, so 0x10 0x02 gives 16 + 512 =
    // 528 channels, and any count from 0 to 65535 can be reached.
    const int count = data[0] | (data[1] << 8);
    static const auto file = fuzz::Scratch_File("DMX_Default_Values.xml");
    // A second file, so the read back sees what was written and not the fuzz input.
    static const auto again = fuzz::Scratch_File("DMX_Default_Values-again.xml");
    fuzz::Write_File(file, fuzz::As_Text(data + 2, size - 2));
    std::vector<DmxRow> rows;
    try {
        rows = Read_Dmx_Defaults(file, count);
    } catch (const FileError&) {
        return 0;
    }
    // Whatever the file held, the reader must give exactly one row per channel.
    fuzz::Check(rows.size() == static_cast<std::size_t>(count), "row count is not the channel count");
    // A row named by the check counts from 1, so it must lie in 1..count.
    if (auto bad = Controllo_dati(rows))
        fuzz::Check(*bad >= 1 && *bad <= count, "Controllo_dati named a row outside the table");
    fuzz::Write_File(again, Dmx_Defaults_Xml_Text(rows));
    std::vector<DmxRow> read_back;
    try {
        read_back = Read_Dmx_Defaults(again, count);
    } catch (const FileError&) {
        // Fail aborts, so read_back is never compared when the written text did not parse.
        fuzz::Fail("Dmx_Defaults_Xml_Text wrote a file that does not parse");
    }
    fuzz::Check(read_back == rows, "DMX rows changed on save and read back");
    return 0;
}
