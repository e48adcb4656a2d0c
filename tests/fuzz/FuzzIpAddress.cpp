// A typed address: when accepted, its four parts are each a decimal 0..255.
#include "FuzzSupport.h"
#include "core/common/TextConv.h"
#include "core/update/IpAddress.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ordinor;
    const SplitAddress split = Split_IP_Address(fuzz::As_Text(data, size));
    if (split.Accepted) {
        for (const std::string& part : split.Parts) {
            const int value = Text_To_Int(part, -1);
            fuzz::Check(value >= 0 && value <= 255, "accepted address part outside 0..255");
        }
    }
    return 0;
}
