/*
 * Checks how Choose_Update_Utility decides what to start, based on which utility files lie in a
 * program folder and whether a Wine path is given. It prefers the native utility, then the Windows
 * one run through Wine, and otherwise reports whether the utility or Wine is missing. Each case
 * builds a fresh temporary folder holding only the chosen files, so nothing else on disk affects
 * the choice.
 */
#include "core/update/UtilityLaunch.h"
#include "core/update/UpdateParameters.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace ordinor {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

// Which files lie in the program folder and whether Wine is there decide what is started.
TEST(UtilityLaunchTest, PrefersTheNativeUtilityThenTheWindowsOneThroughWine) {
    // The two helpers give the same path only where the native utility is the Windows one. That
    // decides which cases can run and how many files are reported as looked for.
    const bool native_is_windows = Update_Utility_File("x") == Windows_Update_Utility_File("x");
    struct Case {
        const char* Name;
        bool Native;
        bool Windows;
        bool Wine;
        UtilityMissing Missing;
        bool Through_Wine;
    };
    const Case cases[] = {
        {"native only", true, false, false, UtilityMissing::Nothing, false},
        {"native beside the Windows one, with Wine", true, true, true, UtilityMissing::Nothing, false},
        {"Windows one with Wine", false, true, true, UtilityMissing::Nothing, true},
        {"Windows one without Wine", false, true, false, UtilityMissing::Wine, false},
        {"none, with Wine", false, false, true, UtilityMissing::Utility, false},
        {"none", false, false, false, UtilityMissing::Utility, false},
    };
    const fs::path wine = "/usr/bin/wine";
    for (const Case& c : cases) {
        // On Windows the native utility is the Windows one: only the cases without that split apply.
        if (native_is_windows && c.Native != c.Windows)
            continue;
        TempFolder folder;
        const fs::path native = Update_Utility_File(folder.Path());
        const fs::path windows = Windows_Update_Utility_File(folder.Path());
        if (c.Native)
            folder.Write(native.filename(), "native");
        if (c.Windows)
            folder.Write(windows.filename(), "MZ");
        const UtilityLaunch launch =
            Choose_Update_Utility(folder.Path(), c.Wine ? std::optional<fs::path>(wine) : std::nullopt);
        EXPECT_EQ(launch.Missing, c.Missing) << c.Name;
        if (c.Missing != UtilityMissing::Nothing) {
            EXPECT_TRUE(launch.Program.empty()) << c.Name;
        } else if (c.Through_Wine) {
            EXPECT_EQ(launch.Program, wine) << c.Name;
            // When run through Wine, the Windows utility's path is the only argument and is also
            // reported as the utility chosen.
            EXPECT_EQ(launch.Parameters, windows.string()) << c.Name;
            EXPECT_EQ(launch.Utility, windows) << c.Name;
        } else {
            EXPECT_EQ(launch.Program, native) << c.Name;
            EXPECT_EQ(launch.Parameters, "") << c.Name;
        }
        // When only Wine is lacking, the Windows utility that was found is still named in Utility.
        if (c.Missing == UtilityMissing::Wine) {
            EXPECT_EQ(launch.Utility, windows) << c.Name;
        }
        // Every message that something is missing names each file looked for.
        std::vector<fs::path> looked_for{native};
        // On Windows the list holds one file, because both helpers name the same path.
        if (!native_is_windows)
            looked_for.push_back(windows);
        EXPECT_EQ(launch.Looked_For, looked_for) << c.Name;
    }
}

} // namespace
} // namespace ordinor
