#include "IpAddress.h"

#include "core/common/TextConv.h"

namespace ordinor {

SplitAddress Split_IP_Address(std::string_view text) {
    SplitAddress split;
    std::string rest = Trim_Text(text);
    for (std::size_t i = 0; i < 3; ++i) {
        const std::size_t dot = rest.find('.');
        if (dot == std::string::npos)
            return split;
        split.Parts[i] = Trim_Text(std::string_view(rest).substr(0, dot));
        rest = Trim_Text(std::string_view(rest).substr(dot + 1));
    }
    split.Parts[3] = rest;
    // A part that is no number counts as 1000, out of range like any other bad part.
    split.Accepted = true;
    for (const std::string& part : split.Parts) {
        const int value = Text_To_Int(part, 1000);
        split.Accepted = split.Accepted && value >= 0 && value <= 255;
    }
    return split;
}

} // namespace ordinor
