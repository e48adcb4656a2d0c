// Version texts from the maker's service: the number is -1 or 0..9999, and the decision never crashes.
#include "FuzzSupport.h"
#include "core/options/VersionCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ordinor;
    const std::string_view text = fuzz::As_Text(data, size);
    const int version = Conv_Version(text);
    fuzz::Check(version == -1 || (version >= 0 && version <= 9999), "Conv_Version out of range");
    // The reply is split from our own version at the first NUL, so both sides are fuzzed.
    const std::size_t split = text.find('\0');
    if (split == std::string_view::npos) {
        (void)Is_Newer_Version(text, "VER. 1.000");
    } else {
        (void)Is_Newer_Version(text.substr(0, split), text.substr(split + 1));
    }
    return 0;
}
