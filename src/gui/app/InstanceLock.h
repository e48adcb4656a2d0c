#pragma once
#include <QLockFile>
#include <filesystem>

namespace ordinor {

struct AppFolders;

// One configurator per program folder: two would undo each other's settings when they close. The lock
// is a file in the program folder that the system frees when the program ends, however it ends.
class InstanceLock {
public:
    explicit InstanceLock(const std::filesystem::path& app_folder);
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // False only while another running configurator holds the folder. A folder the lock cannot be made
    // in (a read-only one) does not stop the program: the start-up warns about that folder itself.
    bool Acquired() const { return acquired_; }

private:
    QLockFile lock_;
    bool acquired_ = false;
};

// Tells the user, in the language the settings name, that the configurator already runs from the
// folder. Reads the settings and the language file; writes and creates nothing.
void Show_Already_Running(const AppFolders& folders);

} // namespace ordinor
