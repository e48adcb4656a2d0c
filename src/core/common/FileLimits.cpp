/*
 * Builds the error text used when a file is refused for its size.
 */
#include "FileLimits.h"

namespace ordinor {

std::string Too_Large_Reason(const FileLimit& limit) {
    // Whole mebibytes read as MiB: 16 * 1048576 gives "16 MiB", while 1000000 gives "1000000
    // bytes".
    const std::string size = limit.Max_Bytes % Mebibyte == 0
                                 ? std::to_string(limit.Max_Bytes / Mebibyte) + " MiB"
                                 : std::to_string(limit.Max_Bytes) + " bytes";
    return "the file is larger than " + size + ", the most allowed for " + limit.Kind;
}

} // namespace ordinor
