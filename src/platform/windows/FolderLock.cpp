#include "platform/FolderLock.h"

#include <windows.h>

namespace ordinor {

namespace fs = std::filesystem;

namespace {

constexpr DWORD Share_All = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A folder, or a reparse point that leads elsewhere (a link or junction; a tag that reads 0 is how Wine
// shows a host's link), is not a lock file. A cloud placeholder or deduplicated file is a file.
bool Not_A_File(const fs::path& file) {
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW(file.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return false; // nothing there yet
    ::FindClose(search);
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return true;
    return (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
           (found.dwReserved0 == 0 || IsReparseTagNameSurrogate(found.dwReserved0));
}

// The reparse point itself is opened, never what it leads to; the content is never read.
HANDLE Open_Lock_File(const fs::path& file) {
    HANDLE handle = ::CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, Share_All, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_ACCESS_DENIED)
        handle = ::CreateFileW(file.c_str(), GENERIC_READ, Share_All, nullptr, OPEN_EXISTING,
                               FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    return handle;
}

} // namespace

FolderLock::FolderLock(const fs::path& lock_file) {
    HANDLE handle = INVALID_HANDLE_VALUE;
    // Twice at most: whatever stands in the way is moved aside once, then a plain file is made.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!Not_A_File(lock_file)) {
            handle = Open_Lock_File(lock_file);
            if (handle != INVALID_HANDLE_VALUE && ::GetFileType(handle) == FILE_TYPE_DISK)
                break;
            if (handle != INVALID_HANDLE_VALUE) {
                ::CloseHandle(handle);
                handle = INVALID_HANDLE_VALUE;
            } else {
                return; // a read-only folder: no lock, and the start-up says why of the folder itself
            }
        }
        if (attempt == 1)
            return;
        fs::path bad = lock_file;
        bad += ".bad";
        // One moved aside before goes if it can: an empty folder, a link or junction (itself, never
        // what it leads to), a file. Nothing is removed recursively through a junction.
        const DWORD attributes = ::GetFileAttributesW(bad.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES) {
            if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
                ::RemoveDirectoryW(bad.c_str());
            else
                ::DeleteFileW(bad.c_str());
        }
        if (!::MoveFileExW(lock_file.c_str(), bad.c_str(), MOVEFILE_WRITE_THROUGH))
            return;
        moved_aside_ = bad;
    }
    handle_ = reinterpret_cast<std::intptr_t>(handle);
    // The first byte: a lock on Windows also bars others from reading what it covers, and nobody reads
    // this file.
    OVERLAPPED where{};
    if (::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &where))
        state_ = FolderLockState::Held;
    else if (const DWORD error = ::GetLastError(); error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING)
        state_ = FolderLockState::Held_Elsewhere;
}

FolderLock::~FolderLock() {
    // The file stays, as on every system: the handle's end frees the lock.
    if (handle_ != -1)
        ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

} // namespace ordinor
