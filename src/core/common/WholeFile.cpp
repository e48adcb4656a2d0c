#include "WholeFile.h"

#include "FileError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ordinor {

namespace fs = std::filesystem;

namespace {

std::string System_Reason(int error) {
    return std::strerror(error);
}

// Closes the descriptor and removes the temporary file unless the rename has taken it over.
class TemporaryFile {
public:
    explicit TemporaryFile(const fs::path& target) {
        std::string name = ".";
        name += target.filename().string();
        name += ".XXXXXX";
        std::string pattern = (target.parent_path() / name).string();
        fd_ = ::mkstemp(pattern.data());
        if (fd_ < 0)
            throw FileError(target, System_Reason(errno));
        path_ = pattern;
    }
    ~TemporaryFile() {
        if (fd_ >= 0)
            ::close(fd_);
        if (!committed_)
            ::unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int Fd() const { return fd_; }
    const std::string& Path() const { return path_; }
    int Close() {
        int result = ::close(fd_);
        fd_ = -1;
        return result;
    }
    void Commit() { committed_ = true; }

private:
    int fd_ = -1;
    std::string path_;
    bool committed_ = false;
};

// umask can only be read by setting it; the program has one thread, so nothing sees the moment between.
mode_t Current_Umask() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

void Write_All(int fd, std::string_view bytes, const fs::path& target) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            throw FileError(target, System_Reason(errno));
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
}

} // namespace

void Replace_File_Atomically(const fs::path& file, std::string_view bytes) {
    struct stat existing {};
    bool exists = ::stat(file.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        throw FileError(file, System_Reason(EISDIR));
    if (exists && (existing.st_mode & S_IWUSR) == 0)
        throw FileError(file, "the file is read-only");

    TemporaryFile temporary(file);
    Write_All(temporary.Fd(), bytes, file);
    // The new file keeps the old one's permissions; a new file gets the usual ones.
    mode_t mode = exists ? (existing.st_mode & 07777) : (0666 & ~Current_Umask());
    if (::fchmod(temporary.Fd(), mode) != 0 || ::fsync(temporary.Fd()) != 0)
        throw FileError(file, System_Reason(errno));
    if (temporary.Close() != 0)
        throw FileError(file, System_Reason(errno));
    if (::rename(temporary.Path().c_str(), file.c_str()) != 0)
        throw FileError(file, System_Reason(errno));
    temporary.Commit();
    // Make the rename itself survive a power loss.
    int folder =
        ::open(file.parent_path().empty() ? "." : file.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

std::string Read_Whole_File(const fs::path& file) {
    // Plain POSIX reads: a stream would throw its own exception type for a folder given as a file.
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw FileError(file, System_Reason(errno));
    std::string bytes;
    char buffer[65536];
    for (;;) {
        ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            int error = errno;
            ::close(fd);
            throw FileError(file, System_Reason(error));
        }
        if (count == 0)
            break;
        bytes.append(buffer, static_cast<size_t>(count));
    }
    ::close(fd);
    return bytes;
}

void Keep_Damaged_File(const fs::path& file) {
    std::error_code ignored;
    if (!fs::exists(file, ignored))
        return;
    fs::path bad = file;
    bad += ".bad";
    Replace_File_Atomically(bad, Read_Whole_File(file));
}

} // namespace ordinor
