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
    const Case cases[] = {
        {true, true, Firmware_And_Configuration, std::nullopt},
        {true, true, Firmware_Only, std::nullopt},
        {false, true, Configuration_Only, UpdateFileKind::Update_Utility},
        {false, false, Firmware_And_Configuration, UpdateFileKind::Update_Utility},
        {true, false, Firmware_And_Configuration, UpdateFileKind::Firmware_Image},
        {true, false, Firmware_Only, UpdateFileKind::Firmware_Image},
        {true, false, Configuration_Only, std::nullopt},
    };
    for (const Case& c : cases) {
        test::TempFolder folder;
        const fs::path master = folder.Path() / "MASTER";
        fs::create_directories(master);
        if (c.Utility)
            folder.Write(Update_Utility_File(folder.Path()).filename(), "program");
        if (c.Firmware)
            folder.Write(fs::path("MASTER") / Firmware_Image_File(master).filename(), "image");
        const auto missing = Missing_Update_File(folder.Path(), master, c.Option);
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
    fs::create_directories(Update_Utility_File(folder.Path()));
    fs::create_directories(master);
    const auto missing = Missing_Update_File(folder.Path(), master, Configuration_Only);
    ASSERT_TRUE(missing.has_value());
    EXPECT_EQ(missing->Kind, UpdateFileKind::Update_Utility);
}

} // namespace
} // namespace ordinor
