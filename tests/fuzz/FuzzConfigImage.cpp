// The image compiler on both project files; the input is split into the two files at the first
// 0xFF byte (never part of well-formed UTF-8 text, so seeds split cleanly).
#include "FuzzSupport.h"
#include "core/common/FileError.h"
#include "core/image/ConfigImage.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ordinor;
    const std::string_view bytes = fuzz::As_Text(data, size);
    const std::size_t split = std::min(bytes.find('\xFF'), bytes.size());
    static const auto pargen = fuzz::Scratch_File("ParGen.xml");
    static const auto dmx = fuzz::Scratch_File("DMX_Default_Values.xml");
    fuzz::Write_File(pargen, bytes.substr(0, split));
    fuzz::Write_File(dmx, bytes.substr(std::min(split + 1, bytes.size())));
    BankImage image;
    try {
        image = Compile_Bank(pargen, dmx);
    } catch (const FileError&) {
        return 0;
    }
    fuzz::Check(image.size() == Image_Size, "image size");
    const DecodedBank decoded = Decode_Bank(image);
    fuzz::Check(decoded.Stored_Checksum == decoded.Computed_Checksum, "checksum of a compiled image");
    fuzz::Check(decoded.Gap_Is_Zero, "gap of a compiled image is not zero");
    fuzz::Check(Serialise_Bank(decoded.Bank) == image, "decoded image does not serialise back");
    return 0;
}
