#pragma once
#include "platform/FolderLock.h"

#include <filesystem>

namespace ordinor {

struct AppFolders;

// One configurator per program folder: two would undo each other's settings when they close. The lock
// is the system's own lock on a file in the program folder, which the system frees when the program
// ends, however and wherever (another computer sharing the folder) it ends.
class InstanceLock {
public:
    explicit InstanceLock(const std::filesystem::path& app_folder);
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // False only while another running configurator holds the folder. A folder the lock cannot be made
    // in (a read-only one) does not stop the program: the start-up warns about that folder itself.
    bool Acquired() const { return lock_.State() != FolderLockState::Held_Elsewhere; }
    // Where something that stood in the lock file's place was moved; empty when nothing was.
    const std::filesystem::path& Moved_Aside() const { return lock_.Moved_Aside(); }

private:
    FolderLock lock_;
};

std::filesystem::path Lock_File(const std::filesystem::path& app_folder);

// Tells the user, in the language the settings name, that the configurator already runs from the
// folder, naming the lock file. Reads the settings and the language file; writes and creates nothing.
void Show_Already_Running(const AppFolders& folders);

// Tells the user that something that was not a lock file stood in its place and where it was kept.
void Show_Lock_Moved_Aside(const AppFolders& folders, const std::filesystem::path& kept_as);

} // namespace ordinor
