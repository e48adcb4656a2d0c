// The lock on Windows: LockFileEx on an open handle, which the system frees however the holder ends.
// Wine makes neither links nor FIFOs; a folder and a large sparse file stand for what may lie there.
#include "platform/FolderLock.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace ordinor {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

TEST(FolderLockWindows, WhateverStandsInItsPlaceIsLockedOrMovedAside) {
    {
        SCOPED_TRACE("a folder");
        TempFolder folder;
        const fs::path file = folder.Write("Ordinor.lock/inside.txt", "kept").parent_path();
        const FolderLock lock(file);
        EXPECT_EQ(lock.State(), FolderLockState::Held);
        EXPECT_EQ(lock.Moved_Aside(), folder.Path() / "Ordinor.lock.bad");
        EXPECT_EQ(folder.Read("Ordinor.lock.bad/inside.txt"), "kept");
        EXPECT_TRUE(fs::is_regular_file(file));
    }
    {
        SCOPED_TRACE("a sparse file of 3 GiB and a lock of another computer");
        TempFolder folder;
        const fs::path file = folder.Write("Ordinor.lock", "4242\nordinor\nother-pc\n");
        fs::resize_file(file, std::uintmax_t(3) << 30);
        const FolderLock lock(file);
        EXPECT_EQ(lock.State(), FolderLockState::Held);
        EXPECT_TRUE(lock.Moved_Aside().empty());
        EXPECT_EQ(fs::file_size(file), std::uintmax_t(3) << 30);
    }
}

} // namespace
} // namespace ordinor
