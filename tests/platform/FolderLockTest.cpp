/*
 * Checks FolderLock against a holder that is killed, against whatever a user or a crash may leave
 * at the lock path, against an occupied entry already moved aside, and against a folder it cannot
 * write. Each test makes its own TempFolder and builds the path "Ordinor.lock" inside it. It then
 * constructs a FolderLock there and reads State() and Moved_Aside(). A second FolderLock on the
 * same path is the probe that the first one really holds it.
 */
#include "platform/FolderLock.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ordinor {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

// The holder lives in a forked child, so SIGKILL ends it without running any destructor. The pipe
// carries one byte so the parent probes only after the child has tried the lock.
TEST(FolderLock, AKilledHolderFreesIt) {
    TempFolder folder;
    const fs::path file = folder.Path() / "Ordinor.lock";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const FolderLock lock(file);
        // 'y' only when the child itself got the lock; the parent checks this byte below.
        const char held = lock.State() == FolderLockState::Held ? 'y' : 'n';
        (void)!::write(ready[1], &held, 1);
        // The child never leaves on its own: pause() returns only for a handled signal, so only
        // the kill below ends it.
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char held = 0;
    // This read blocks until the child has written, which orders the probe after the child's
    // attempt.
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(held, 'y');
    // While the child is alive, a lock taken in this process must be refused.
    EXPECT_EQ(FolderLock(file).State(), FolderLockState::Held_Elsewhere);
    ::kill(child, SIGKILL);
    int status = 0;
    // Reaping the child means it has fully exited and its descriptors are closed before the last
    // probe.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(FolderLock(file).State(), FolderLockState::Held);
}

// What users and crashes leave in the lock file's place. A regular file of any content or size is
// locked as it is, unread and unchanged; anything else is moved aside and a new file locked.
TEST(FolderLock, WhateverStandsInItsPlaceNeitherHangsNorStopsTheStart) {
    // name labels the case in SCOPED_TRACE. make builds the thing at the lock path, from the
    // folder and the full path. moved_aside says whether FolderLock is expected to rename it to
    // "Ordinor.lock.bad".
    struct Case {
        const char* name;
        std::function<void(const TempFolder&, const fs::path&)> make;
        bool moved_aside;
    };
    const Case cases[] = {
        {"a lock naming another host",
         [](const TempFolder& folder, const fs::path&) { folder.Write("Ordinor.lock", "4242\nordinor\nother-pc\n"); },
         false},
        {"4 KB of random bytes",
         [](const TempFolder& folder, const fs::path&) {
             std::string bytes(4096, '\0');
             // A fixed seed gives the same bytes on every run.
             std::mt19937 random(25);
             for (char& byte : bytes)
                 byte = static_cast<char>(random());
             folder.Write("Ordinor.lock", bytes);
         },
         false},
        {"a sparse file of 8 GiB",
         [](const TempFolder&, const fs::path& file) {
             const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT, 0644);
             ASSERT_GE(fd, 0);
             // 8 << 30 is 8 GiB, shifted as off_t so it cannot overflow an int. ftruncate grows
             // the file without writing data, so it stays sparse.
             ASSERT_EQ(::ftruncate(fd, off_t(8) << 30), 0);
             ::close(fd);
         },
         false},
        {"a FIFO", [](const TempFolder&, const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0); },
         true},
        {"a folder",
         [](const TempFolder& folder, const fs::path&) { folder.Write("Ordinor.lock/inside.txt", "kept"); }, true},
        {"a link to a file elsewhere",
         [](const TempFolder& folder, const fs::path& file) {
             // The link points outside the lock path; the check at the end of the loop proves its
             // target is left with "kept".
             fs::create_symlink(folder.Write("elsewhere.txt", "kept"), file);
         },
         true},
        {"a link leading nowhere",
         [](const TempFolder& folder, const fs::path& file) { fs::create_symlink(folder.Path() / "gone", file); },
         true},
        {"a folder, with a file moved aside before",
         [](const TempFolder& folder, const fs::path&) {
             // Here "Ordinor.lock.bad" is already taken by a plain file. The expectations below
             // still want the folder moved there, unlike the test after this one, where an
             // occupied folder stops the lock.
             folder.Write("Ordinor.lock/inside.txt", "kept");
             folder.Write("Ordinor.lock.bad", "old");
         },
         true},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        TempFolder folder;
        const fs::path file = folder.Path() / "Ordinor.lock";
        each.make(folder, file);
        // symlink_status records a link as a link rather than following it, so the moved entry can
        // be compared type for type.
        const auto before = fs::symlink_status(file).type();
        // The size matters only for regular files, which must keep it; for any other type it is
        // unused.
        const auto size = before == fs::file_type::regular ? fs::file_size(file) : 0;

        const FolderLock lock(file);
        EXPECT_EQ(lock.State(), FolderLockState::Held);
        EXPECT_EQ(FolderLock(file).State(), FolderLockState::Held_Elsewhere);
        // Whatever stood there before, the lock path ends as a regular file.
        EXPECT_EQ(fs::symlink_status(file).type(), fs::file_type::regular);
        if (each.moved_aside) {
            EXPECT_EQ(lock.Moved_Aside(), folder.Path() / "Ordinor.lock.bad");
            EXPECT_EQ(fs::symlink_status(lock.Moved_Aside()).type(), before);
            // A newly created lock file is empty.
            EXPECT_EQ(fs::file_size(file), 0u);
        } else {
            EXPECT_TRUE(lock.Moved_Aside().empty());
            // A regular file is locked as it is, e.g. the 4096 random bytes or the 8 GiB sparse
            // length.
            EXPECT_EQ(fs::file_size(file), size);
        }
        // Only the link-to-a-file case creates elsewhere.txt.
        if (fs::exists(folder.Path() / "elsewhere.txt")) {
            EXPECT_EQ(folder.Read("elsewhere.txt"), "kept");
        }
    }
}

// What was moved aside before and holds anything is never deleted to make room: then there is no lock.
TEST(FolderLock, AFolderMovedAsideBeforeIsKeptWhole) {
    TempFolder folder;
    folder.Write("Ordinor.lock/inside.txt", "new");
    folder.Write("Ordinor.lock.bad/old.txt", "old");
    // The lock path is a folder, and the moved-aside name is a folder that still holds a file.
    const FolderLock lock(folder.Path() / "Ordinor.lock");
    EXPECT_EQ(lock.State(), FolderLockState::Unavailable);
    EXPECT_EQ(folder.Read("Ordinor.lock.bad/old.txt"), "old");
    EXPECT_EQ(folder.Read("Ordinor.lock/inside.txt"), "new");
}

TEST(FolderLock, AReadOnlyFolderGivesNoLockAndNoError) {
    // Root is not held back by permission bits, so the folder would not refuse it.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    TempFolder folder;
    // Read and search only: no entry can be created or renamed in the folder.
    fs::permissions(folder.Path(), fs::perms::owner_read | fs::perms::owner_exec);
    const FolderLock lock(folder.Path() / "Ordinor.lock");
    EXPECT_EQ(lock.State(), FolderLockState::Unavailable);
    // Write permission is given back so the folder can be emptied and removed again.
    fs::permissions(folder.Path(), fs::perms::owner_all);
}

} // namespace
} // namespace ordinor
