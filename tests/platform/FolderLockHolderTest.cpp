// The lock on every system: one holder at a time, and free again once the holder ends.
#include "platform/FolderLock.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>

namespace ordinor {
namespace {

TEST(FolderLock, ASecondHolderIsRefusedUntilTheFirstEnds) {
    test::TempFolder folder;
    const std::filesystem::path file = folder.Path() / "Ordinor.lock";
    auto first = std::make_unique<FolderLock>(file);
    EXPECT_EQ(first->State(), FolderLockState::Held);
    EXPECT_EQ(FolderLock(file).State(), FolderLockState::Held_Elsewhere);
    first.reset();
    EXPECT_EQ(FolderLock(file).State(), FolderLockState::Held);
}

} // namespace
} // namespace ordinor
