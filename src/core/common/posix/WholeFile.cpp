#include "core/common/WholeFile.h"

#include "core/common/FileError.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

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

// umask can only be read by setting it, so it is read once, at the first save, and not again while the
// window thread and a worker (compiling many images) may both be creating files; the program never
// changes it.
mode_t Current_Umask() {
    static const mode_t mask = [] {
        const mode_t found = ::umask(0);
        ::umask(found);
        return found;
    }();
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

// Closes a descriptor however the function that opened it ends.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor& operator=(Descriptor&&) = delete;
    int Fd() const { return fd_; }
    int Close() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

// What stands at `file` now, without following a link; refuses what a save must not replace.
struct Target {
    bool Exists = false;
    struct stat Status {};
};

Target Check_Target(const fs::path& file) {
    Target target;
    target.Exists = ::lstat(file.c_str(), &target.Status) == 0;
    if (target.Exists && S_ISDIR(target.Status.st_mode))
        throw FileError(file, System_Reason(EISDIR));
    if (target.Exists && S_ISREG(target.Status.st_mode) && (target.Status.st_mode & S_IWUSR) == 0)
        throw FileError(file, "the file is read-only");
    return target;
}

// The temporary file gets its content from `write`, then `mode`, and is renamed over `file`.
template <typename Writer> void Replace_With(const fs::path& file, mode_t mode, Writer&& write) {
    Remove_Stale_Temporaries(file);
    TemporaryFile temporary(file);
    write(temporary.Fd());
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

// Opens a regular file for reading, never through a link and never waiting on a FIFO or device.
Descriptor Open_Regular_File(const fs::path& file, struct stat& status) {
    // Looked at before opening: opening a device can do something by itself (a tape rewinds).
    if (::lstat(file.c_str(), &status) != 0)
        throw FileError(file, System_Reason(errno));
    if (S_ISLNK(status.st_mode))
        throw FileError(file, "the file is a symbolic link, which is not followed");
    if (!S_ISREG(status.st_mode))
        throw FileError(file, "the file is not a regular file");
    Descriptor opened(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    if (opened.Fd() < 0)
        throw FileError(file, errno == ELOOP
                                  ? std::string("the file is a symbolic link, which is not followed")
                                  : System_Reason(errno));
    // Checked again on what was opened: the name may have been swapped in between.
    if (::fstat(opened.Fd(), &status) != 0)
        throw FileError(file, System_Reason(errno));
    if (!S_ISREG(status.st_mode))
        throw FileError(file, "the file is not a regular file");
    return opened;
}

// The next piece of a file; 0 at its end.
size_t Read_Some(int fd, char* buffer, size_t size, const fs::path& file) {
    for (;;) {
        const ssize_t count = ::read(fd, buffer, size);
        if (count >= 0)
            return static_cast<size_t>(count);
        if (errno != EINTR)
            throw FileError(file, System_Reason(errno));
    }
}

} // namespace

void Replace_File_Atomically(const fs::path& file, std::string_view bytes) {
    const Target target = Check_Target(file);
    // The new file keeps the old one's permissions; a new file (or one replacing a link) gets the usual.
    const bool regular = target.Exists && S_ISREG(target.Status.st_mode);
    const mode_t mode = regular ? (target.Status.st_mode & 07777) : (0666 & ~Current_Umask());
    Replace_With(file, mode, [&](int fd) { Write_All(fd, bytes, file); });
}

void Write_Output_File(const fs::path& file, std::string_view bytes) {
    struct stat status {};
    // The user named this output, so a link to a device counts as the device.
    if (::stat(file.c_str(), &status) == 0) {
        if (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode)) {
            Descriptor output(::open(file.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
            if (output.Fd() < 0)
                throw FileError(file, System_Reason(errno));
            Write_All(output.Fd(), bytes, file);
            if (output.Close() != 0)
                throw FileError(file, System_Reason(errno));
            return;
        }
        if (S_ISBLK(status.st_mode))
            throw FileError(file, "the file is a block device, which is never written to");
        if (S_ISSOCK(status.st_mode))
            throw FileError(file, "the file is a socket");
    }
    Replace_File_Atomically(file, bytes);
}

std::string Read_Regular_File(const fs::path& file, const FileLimit& limit) {
    struct stat status {};
    Descriptor input = Open_Regular_File(file, status);
    return Read_Within_Limit(
        file, static_cast<std::uintmax_t>(status.st_size), limit,
        [&](char* buffer, std::size_t capacity) { return Read_Some(input.Fd(), buffer, capacity, file); });
}

bool Is_Usable_Regular_File(const fs::path& file) {
    struct stat status {};
    if (::lstat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    return (status.st_mode & S_IWUSR) != 0 && ::access(file.c_str(), R_OK) == 0;
}

void Keep_Damaged_File(const fs::path& file) {
    struct stat status {};
    if (::lstat(file.c_str(), &status) != 0) {
        if (errno == ENOENT)
            return;
        throw FileError(file, System_Reason(errno));
    }
    if (S_ISDIR(status.st_mode))
        return; // the save refuses a folder in the file's place by itself
    fs::path bad = file;
    bad += ".bad";
    Check_Target(bad); // a folder or read-only file of that name stops the save
    if (!S_ISREG(status.st_mode)) {
        // A link, FIFO or device is kept as it stands: copying would read what it leads to.
        if (::rename(file.c_str(), bad.c_str()) != 0)
            throw FileError(file, System_Reason(errno));
        return;
    }
    Descriptor input = Open_Regular_File(file, status);
    // The copy is no easier to read than the file: a 0600 file's secrets stay 0600.
    Replace_With(bad, status.st_mode & 0777, [&](int output) {
        char buffer[65536];
        while (const size_t count = Read_Some(input.Fd(), buffer, sizeof buffer, file))
            Write_All(output, std::string_view(buffer, count), bad);
    });
}

} // namespace ordinor
