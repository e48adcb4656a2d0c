#include "platform/FolderLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ordinor {

namespace fs = std::filesystem;

namespace {

// Without following a link and without waiting for a FIFO's other end. The content is never read;
// read access is enough for flock, so a read-only lock file left by another user still locks.
int Open_Lock_File(const fs::path& file) {
    constexpr int flags = O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    int fd;
    do
        fd = ::open(file.c_str(), O_RDWR | flags, 0644);
    while (fd < 0 && errno == EINTR);
    if (fd < 0 && errno == EACCES) {
        do
            fd = ::open(file.c_str(), O_RDONLY | flags, 0644);
        while (fd < 0 && errno == EINTR);
    }
    return fd;
}

bool Is_Regular(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

// What open says of a name that is not a regular file: a link (ELOOP), a folder, a socket.
bool Not_A_File(int error) {
    return error == ELOOP || error == EISDIR || error == ENXIO || error == EOPNOTSUPP;
}

} // namespace

FolderLock::FolderLock(const fs::path& lock_file) {
    int fd = -1;
    // Twice at most: whatever stands in the way is moved aside once, then a plain file is made.
    for (int attempt = 0; attempt < 2; ++attempt) {
        struct stat status {};
        if (::lstat(lock_file.c_str(), &status) != 0 || S_ISREG(status.st_mode)) {
            fd = Open_Lock_File(lock_file);
            if (fd >= 0 && Is_Regular(fd))
                break;
            if (fd >= 0) { // a FIFO or device: opened without blocking, never used
                ::close(fd);
                fd = -1;
            } else if (!Not_A_File(errno)) {
                return; // a read-only folder: no lock, and the start-up says why of the folder itself
            }
        }
        if (attempt == 1)
            return;
        fs::path bad = lock_file;
        bad += ".bad";
        // One moved aside before goes (a link itself, never what it leads to); a folder that holds
        // anything stays, and then no lock is made rather than anything of it deleted.
        std::error_code ignored;
        fs::remove(bad, ignored);
        if (::rename(lock_file.c_str(), bad.c_str()) != 0)
            return;
        moved_aside_ = bad;
    }
    handle_ = fd;
    int result;
    do
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result == 0)
        state_ = FolderLockState::Held;
    else if (errno == EWOULDBLOCK)
        state_ = FolderLockState::Held_Elsewhere;
}

FolderLock::~FolderLock() {
    // The file stays: removing it would let a later start lock a new file while another program still
    // holds the old one it opened before the removal.
    if (handle_ >= 0)
        ::close(static_cast<int>(handle_));
}

} // namespace ordinor
