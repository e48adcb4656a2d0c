// Settings file reader: any bytes must give settings (defaults where unreadable), never a crash.
#include "FuzzSupport.h"
#include "core/app/SettingsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ordinor;
    static const auto file = fuzz::Scratch_File("Settings.xml");
    fuzz::Write_File(file, fuzz::As_Text(data, size));
    const StoredSettings stored = Read_Settings_File(file);
    // Touch the result so the read is not optimised away.
    volatile std::size_t sink = stored.Project_Name.size();
    (void)sink;
    return 0;
}
