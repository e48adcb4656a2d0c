// On Linux the maker's Windows utility runs through Wine when no native one is there. A stand-in plays
// Wine: it records the arguments it was given, as the real Wine would receive them.
#include "core/update/UpdateParameters.h"
#include "core/update/UtilityLaunch.h"
#include "platform/posix/SpawnProgramRunner.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace ordinor {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

// ORDINOR_FAKE_UPDATE_UTILITY is a build-time macro holding the path of the fake utility; the
// tests copy it under the name wine so that a PATH search finds a real executable file.
const fs::path Fake_Utility = ORDINOR_FAKE_UPDATE_UTILITY;

// Sets an environment variable for one scope and, on destruction, puts back the earlier value or
// removes the variable if it had none; copying is deleted so no two objects restore the same
// variable.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
        // The string getenv returns may not survive the setenv below, so the old value is copied
        // into old_ before the variable is overwritten.
        if (const char* old = std::getenv(name))
            old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* name_;
    // Left empty when the variable was absent, which is different from a variable set to an empty
    // string.
    std::optional<std::string> old_;
};

TEST(UtilityThroughWineTest, FindsWineOnlyInAbsoluteFoldersOfThePath) {
    TempFolder folder;
    fs::create_directories(folder.Path() / "bin");
    fs::copy_file(Fake_Utility, folder.Path() / "bin" / "wine");
    folder.Write("plain/wine", "not a program");
    ::chmod((folder.Path() / "plain" / "wine").c_str(), 0644);
    fs::create_directories(folder.Path() / "folder" / "wine");
    struct Case {
        const char* Name;
        std::string Path;
        std::optional<fs::path> Found;
    };
    const std::string bin = (folder.Path() / "bin").string();
    // Each case sets PATH and expects the first executable regular file named wine, in PATH order,
    // or nullopt. For example, "plain:folder:bin" skips the plain file and the folder and answers
    // bin/wine.
    const Case cases[] = {
        {"found", bin, folder.Path() / "bin" / "wine"},
        {"after a miss", (folder.Path() / "empty").string() + ":" + bin, folder.Path() / "bin" / "wine"},
        {"not executable or a folder first",
         (folder.Path() / "plain").string() + ":" + (folder.Path() / "folder").string() + ":" + bin,
         folder.Path() / "bin" / "wine"},
        {"empty path", "", std::nullopt},
        {"not executable", (folder.Path() / "plain").string(), std::nullopt},
    };
    for (const Case& c : cases) {
        // Declared inside the loop, so each case's PATH is restored before the next case sets its
        // own.
        const ScopedEnvironment path("PATH", c.Path);
        SpawnProgramRunner runner;
        EXPECT_EQ(runner.Windows_Program_Host(), c.Found) << c.Name;
    }
    // The working folder is anyone's: an empty or relative entry is never searched.
    const fs::path before = fs::current_path();
    // The working folder is made bin, where an executable wine lies. An empty, "." or relative
    // entry that resolved against it would find wine, so nullopt proves such entries are skipped.
    // In "bin:.", "bin" would point to bin/bin, which does not exist.
    fs::current_path(folder.Path() / "bin");
    for (const char* relative : {"", ":", ".", "bin:."}) {
        const ScopedEnvironment path("PATH", relative);
        EXPECT_EQ(Find_Program_On_Path("wine"), std::nullopt) << relative;
    }
    fs::current_path(before);
}

TEST(UtilityThroughWineTest, TheWindowsUtilityIsStartedThroughWineAndWaitedFor) {
    TempFolder host;
    TempFolder app;
    fs::copy_file(Fake_Utility, host.Path() / "wine");
    app.Write("Ethernet_Update.exe", "MZ");
    Compile_XML_Parameter(Parameter_File(app.Path()), UpdateParameters{});
    const fs::path marker = host.Path() / "marker.txt";
    const ScopedEnvironment marker_name("FAKE_UTILITY_MARKER", marker.string());
    const ScopedEnvironment sleep("FAKE_UTILITY_SLEEP_MS", "200");
    const ScopedEnvironment path("PATH", host.Path().string());

    SpawnProgramRunner runner;
    // Missing being Nothing means both the utility and a host to run it were found, so
    // launch.Program is wine and the exe is its parameter.
    const UtilityLaunch launch = Choose_Update_Utility(app.Path(), runner.Windows_Program_Host());
    ASSERT_EQ(launch.Missing, UtilityMissing::Nothing);
    std::string reason;
    int keep_alive_calls = 0;
    EXPECT_EQ(runner.Start_Program(
                  launch.Program, launch.Parameters, 0, [&] { ++keep_alive_calls; }, reason),
              ProgramEnd::Ended);
    EXPECT_EQ(reason, "");
    EXPECT_GE(keep_alive_calls, 1) << "the wait did not keep the windows alive";

    // The marker is read only after Start_Program reported Ended, and the fake renames a finished
    // file into place, so the text is complete.
    std::ifstream in(marker, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Wine got the utility's full name as its one argument, untouched by any shell.
    EXPECT_NE(text.find("arguments=1\nargument=" + (app.Path() / "Ethernet_Update.exe").string() + "\n"),
              std::string::npos)
        << text;
}

} // namespace
} // namespace ordinor
