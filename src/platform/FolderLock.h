#pragma once
// The system's own lock on an open file (flock on Linux, LockFileEx on Windows): the system frees it
// however the holder ends (a crash, a kill, a power cut on another computer sharing the folder), so a
// lock never has to be judged stale. The file's content is never read: any file may stand there.
#include <cstdint>
#include <filesystem>

namespace ordinor {

enum class FolderLockState {
    Held,       // this object holds the lock until it is destroyed
    Held_Elsewhere, // another open file (another program, or another object here) holds it
    Unavailable // no lock could be made (a read-only folder, a file system without locks)
};

class FolderLock {
public:
    // Opens or makes `lock_file` and tries to lock it without waiting. Anything that is not a regular
    // file in its place (a folder, a link, a FIFO, a device) is moved aside as "<lock_file>.bad" first.
    explicit FolderLock(const std::filesystem::path& lock_file);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    FolderLockState State() const { return state_; }
    // Where something that was not a lock file was moved to; empty when nothing was.
    const std::filesystem::path& Moved_Aside() const { return moved_aside_; }

private:
    std::intptr_t handle_ = -1; // a file descriptor, or a HANDLE on Windows
    FolderLockState state_ = FolderLockState::Unavailable;
    std::filesystem::path moved_aside_;
};

} // namespace ordinor
