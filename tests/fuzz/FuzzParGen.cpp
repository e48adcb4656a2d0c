// ParGen.xml: read, check, write; what was written must read back as the same settings.
#include "FuzzSupport.h"
#include "core/common/FileError.h"
#include "core/editors/ParGenSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ordinor;
    static const auto file = fuzz::Scratch_File("ParGen.xml");
    static const auto again = fuzz::Scratch_File("ParGen-again.xml");
    fuzz::Write_File(file, fuzz::As_Text(data, size));
    ParGenSettings settings;
    try {
        settings = Read_ParGen_Settings(file);
    } catch (const FileError&) {
        return 0; // not well-formed: reported to the user, nothing more to check
    }
    (void)Controllo_Dati(settings);
    fuzz::Write_File(again, ParGen_Xml_Text(settings));
    ParGenSettings read_back;
    try {
        read_back = Read_ParGen_Settings(again);
    } catch (const FileError&) {
        fuzz::Fail("ParGen_Xml_Text wrote a file that does not parse");
    }
    fuzz::Check(read_back == settings, "ParGen settings changed on save and read back");
    return 0;
}
