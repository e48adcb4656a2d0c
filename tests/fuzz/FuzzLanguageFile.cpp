// Language files: decoding, line splitting and applying them to the table take any bytes.
#include "FuzzSupport.h"
#include "core/common/TextConv.h"
#include "core/editors/DmxCsv.h"
#include "core/lang/LanguageFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ordinor;
    const std::string_view bytes = fuzz::As_Text(data, size);

    const std::string text = Decode_Language_Text(bytes);
    // Whatever the encoding, the result is shown by the program as UTF-8.
    fuzz::Check(Is_Valid_Utf8(text), "Decode_Language_Text gave invalid UTF-8");
    const std::vector<std::string> lines = Split_Lines(text);
    for (const std::string& line : lines)
        fuzz::Check(line.find_first_of("\r\n") == std::string::npos, "Split_Lines left a line end");

    static StringTable table = [] {
        StringTable filled;
        filled.Fill_Default_Strings();
        return filled;
    }();
    static const auto file = fuzz::Scratch_File("Fuzz.lng");
    fuzz::Write_File(file, bytes);
    Read_Language_File(table, file);
    fuzz::Check(table.Size() == static_cast<std::size_t>(String_Table_Size), "table size changed");
    // The table is reused between inputs to stay fast; its defaults are restored now and then.
    static unsigned runs = 0;
    if (++runs % 1024 == 0) {
        table.Fill_Default_Strings();
        table.Language_Version = std::string(No_Language_Version);
    }
    return 0;
}
