#include "WholeFile.h"

#include "FileError.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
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

// A save killed between creating its temporary file and the rename leaves that file behind; without
// this, every such kill would add one more hidden file beside the user's file.
constexpr std::time_t Stale_Temporary_Age_Seconds = 3600;

// Only names mkstemp makes from TemporaryFile's pattern for this very file: "." + name + "." + six
// letters or digits.
bool Is_Own_Temporary_Name(std::string_view name, std::string_view prefix) {
    if (name.size() != prefix.size() + 6 || name.substr(0, prefix.size()) != prefix)
        return false;
    for (char c : name.substr(prefix.size()))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

// Removes this file's leftover temporaries, best effort: only regular files, only those untouched for an
// hour, since a fresh one may belong to a save still running in another instance of the program.
void Remove_Stale_Temporaries(const fs::path& target) {
    fs::path parent = target.parent_path();
    DIR* folder = ::opendir(parent.empty() ? "." : parent.c_str());
    if (folder == nullptr)
        return;
    std::string prefix = "." + target.filename().string() + ".";
    std::time_t limit = std::time(nullptr) - Stale_Temporary_Age_Seconds;
    while (const dirent* entry = ::readdir(folder)) {
        if (!Is_Own_Temporary_Name(entry->d_name, prefix))
            continue;
        struct stat leftover {};
        if (::fstatat(::dirfd(folder), entry->d_name, &leftover, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(leftover.st_mode) && leftover.st_mtime < limit)
            ::unlinkat(::dirfd(folder), entry->d_name, 0);
    }
    ::closedir(folder);
}

} // namespace

void Replace_File_Atomically(const fs::path& file, std::string_view bytes) {
    struct stat existing {};
    bool exists = ::stat(file.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        throw FileError(file, System_Reason(EISDIR));
    if (exists && (existing.st_mode & S_IWUSR) == 0)
        throw FileError(file, "the file is read-only");

    Remove_Stale_Temporaries(file);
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
