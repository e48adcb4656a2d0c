// `ordinor-cli inspect` on any bytes, as text and as JSON: exit code 0 or 1, never a crash.
#include "FuzzSupport.h"
#include "cli/CliCommands.h"

#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ordinor;
    static const auto file = fuzz::Scratch_File("bank.bin");
    fuzz::Write_File(file, fuzz::As_Text(data, size));
    for (bool json : {false, true}) {
        std::vector<std::string> args{"inspect", file.string()};
        if (json)
            args.emplace_back("--json");
        std::ostringstream out;
        std::ostringstream err;
        const int code = Run_Cli(args, out, err);
        fuzz::Check(code == Cli_Success || code == Cli_Failure, "inspect exit code is not 0 or 1");
    }
    return 0;
}
