#include "core/common/FileChecks.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace ordinor {

namespace fs = std::filesystem;

bool Can_Create_File_In(const fs::path& folder) {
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

OwnStatus Own_Status(const fs::path& path) {
    std::error_code error;
    OwnStatus status{fs::symlink_status(path, error).type(), {}};
    // A missing name or folder on the way is not_found; anything else the system refused (a path longer
    // than PATH_MAX, a folder that may not be searched) is told in its words.
    if (error && status.Type == fs::file_type::none)
        status.Reason = error.message();
    return status;
}

FolderMade Make_Folder(const fs::path& folder) {
    if (::mkdir(folder.c_str(), 0777) == 0)
        return FolderMade::Created;
    switch (errno) {
    case EEXIST:
        return FolderMade::Exists;
    case ENAMETOOLONG:
        return FolderMade::Too_Long;
    default:
        return FolderMade::Failed;
    }
}

} // namespace ordinor
