#include "core/common/FileChecks.h"

#include <cstdlib>
#include <unistd.h>

namespace ordinor {

bool Can_Create_File_In(const std::filesystem::path& folder) {
    std::string pattern = (folder / ".ordinor-write-test.XXXXXX").string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(pattern.c_str());
    return true;
}

bool Is_Kept_Folder_Name(std::string_view) {
    return true;
}

} // namespace ordinor
