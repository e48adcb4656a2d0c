/*
 * Tests which file Missing_Update_File reports before an update runs. Choose_Update_Utility picks
 * the utility from the program folder and an optional Wine path. Missing_Update_File then checks
 * that utility and, for options that write firmware, the firmware image in MASTER. It returns the
 * first missing file with its kind, or nothing when all are present.
 */
#include "core/update/UpdateFiles.h"
#include "core/update/UpdateParameters.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace ordinor {
namespace {

namespace fs = std::filesystem;

TEST(MissingUpdateFile, UtilityFirstThenTheFirmwareWhenTheOptionWritesIt) {
    struct Case {
        bool Utility;
        bool Firmware;
        int Option;
        std::optional<UpdateFileKind> Missing;
    };
    // The utility is checked before the firmware, so with both absent the utility is reported;
    // Configuration_Only never asks for the firmware image, so a missing image passes there.
    const Case cases[] = {
        {true, true, Firmware_And_Configuration, std::nullopt},
        {true, true, Firmware_Only, std::nullopt},
        {false, true, Configuration_Only, UpdateFileKind::Update_Utility},
        {false, false, Firmware_And_Configuration, UpdateFileKind::Update_Utility},
        {true, false, Firmware_And_Configuration, UpdateFileKind::Firmware_Image},
        {true, false, Firmware_Only, UpdateFileKind::Firmware_Image},
        {true, false, Configuration_Only, std::nullopt},
    };
    // Each case gets a fresh TempFolder, so no file from one case is seen by the next.
    for (const Case& c : cases) {
        test::TempFolder folder;
        const fs::path master = folder.Path() / "MASTER";
        fs::create_directories(master);
        if (c.Utility)
            folder.Write(Update_Utility_File(folder.Path()).filename(), "program");
        if (c.Firmware)
            folder.Write(fs::path("MASTER") / Firmware_Image_File(master).filename(), "image");
        const auto missing =
            Missing_Update_File(Choose_Update_Utility(folder.Path(), std::nullopt), master, c.Option);
        // The streamed values identify which case failed.
        ASSERT_EQ(missing.has_value(), c.Missing.has_value()) << c.Utility << c.Firmware << c.Option;
        if (!missing)
            continue;
        EXPECT_EQ(missing->Kind, *c.Missing);
        EXPECT_EQ(missing->File, *c.Missing == UpdateFileKind::Update_Utility
                                     ? Update_Utility_File(folder.Path())
                                     : Firmware_Image_File(master));
    }
}

TEST(MissingUpdateFile, AFolderInPlaceOfTheFileIsMissing) {
    test::TempFolder folder;
    const fs::path master = folder.Path() / "MASTER";
    // A directory standing at the utility's path does not count as the utility.
    fs::create_directories(Update_Utility_File(folder.Path()));
    fs::create_directories(master);
    const auto missing =
        Missing_Update_File(Choose_Update_Utility(folder.Path(), std::nullopt), master, Configuration_Only);
    ASSERT_TRUE(missing.has_value());
    EXPECT_EQ(missing->Kind, UpdateFileKind::Update_Utility);
}

// Where the maker's Windows utility is not the native one, it counts as there only when Wine can start it.
TEST(MissingUpdateFile, TheWindowsUtilityAloneNeedsWine) {
    test::TempFolder folder;
    // Where the native utility is the Windows one, there is no Wine case to test.
    if (Update_Utility_File(folder.Path()) == Windows_Update_Utility_File(folder.Path()))
        GTEST_SKIP() << "the native utility is the Windows one here";
    const fs::path master = folder.Path() / "MASTER";
    fs::create_directories(master);
    folder.Write(Windows_Update_Utility_File(folder.Path()).filename(), "program");
    // The wine path is never created on disk, yet passing it makes the Windows utility count as
    // present.
    const fs::path wine = folder.Path() / "wine";
    const auto without =
        Missing_Update_File(Choose_Update_Utility(folder.Path(), std::nullopt), master, Configuration_Only);
    ASSERT_TRUE(without.has_value());
    // Without Wine, the Windows utility file exists but is reported with kind Windows_Host, naming
    // that file.
    EXPECT_EQ(without->Kind, UpdateFileKind::Windows_Host);
    EXPECT_EQ(without->File, Windows_Update_Utility_File(folder.Path()));
    EXPECT_FALSE(Missing_Update_File(Choose_Update_Utility(folder.Path(), wine), master, Configuration_Only));
}

} // namespace
} // namespace ordinor
