#include "core/common/FileChecks.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace ordinor {

bool Is_Usable_Regular_File(const std::filesystem::path& file) {
    struct stat status {};
    if (::lstat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    return (status.st_mode & S_IWUSR) != 0 && ::access(file.c_str(), R_OK) == 0;
}

bool Can_Create_File_In(const std::filesystem::path& folder) {
    std::string pattern = (folder / ".ordinor-write-test.XXXXXX").string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(pattern.c_str());
    return true;
}

} // namespace ordinor
