/*
 * Tests the project store against a real temporary folder. Create_Project is given an AppFolders
 * built on that folder, its result code is checked, and the folder tree is then inspected with
 * std::filesystem to see what was actually made. List_Projects is checked against folders and
 * files laid out by hand, and Search_Open_Conf against an in-memory list of names. Expectations
 * that depend on the platform are chosen through On_Windows and Names_Ignore_Case, so one case
 * table serves every system.
 */
#include "core/project/ProjectStore.h"
#include "core/app/AppFolders.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace ordinor {
namespace {

using test::TempFolder;
namespace fs = std::filesystem;

#ifdef _WIN32
constexpr bool On_Windows = true;
#else
constexpr bool On_Windows = false;
#endif
// Set equal to On_Windows: the cases below assume folder names ignore case exactly when running on
// Windows.
constexpr bool Names_Ignore_Case = On_Windows;

TEST(CreateProject, MakesTheFolderWithAnEmptyBinOnly) {
#ifdef _WIN32
    // The name " Hall A " has a blank at both ends, so the skip comes before any folder work.
    GTEST_SKIP() << "Windows drops blanks at the end of a folder name";
#endif
    TempFolder folder;
    AppFolders folders = AppFolders::From_Folder(folder.Path());
    // Create_Folders must run first: without the projects folder, Create_Project gives Not_Valid,
    // as FailsWithoutTheProjectsFolder shows.
    folders.Create_Folders();
    ASSERT_EQ(Create_Project(folders, " Hall A "), NewProjectResult::Created);
    const fs::path project = folders.Projects_Folder / " Hall A ";
    // Counting entries up to a default-constructed end iterator checks that bin is the only thing
    // made inside the project folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(project), {}), 1);
    EXPECT_TRUE(fs::is_directory(project / "bin"));
    EXPECT_TRUE(fs::is_empty(project / "bin"));
}

TEST(CreateProject, RefusesInTheDefinedOrder) {
    TempFolder folder;
    AppFolders folders = AppFolders::From_Folder(folder.Path());
    folders.Create_Folders();
    // "Existing" is a folder and "PlainFile" is a file under the projects folder, so the cases can
    // tell a clash with a folder (Already_Exists) from a clash with a file (Not_Valid).
    fs::create_directory(folders.Projects_Folder / "Existing");
    folder.Write("PROJECTS/PlainFile", "x");
    struct Case {
        std::string Name;
        NewProjectResult Expected;
    };
    // All cases run in table order against the same folder, so each Created entry stays on disk
    // and shows up in the final listing.
    const Case cases[] = {
        {"", NewProjectResult::Empty_Name},
        {"Existing", NewProjectResult::Already_Exists},
        // Names compare as the file system compares them.
        {"existing", Names_Ignore_Case ? NewProjectResult::Already_Exists : NewProjectResult::Created},
        {"PlainFile", NewProjectResult::Not_Valid},
        {"Missing/Second", NewProjectResult::Not_Valid},
        {"Existing/Second", NewProjectResult::Not_Valid},
        {"..", NewProjectResult::Not_Valid},
        {".", NewProjectResult::Not_Valid},
        {"a\\b", NewProjectResult::Not_Valid},
        // Longer than a folder name may be: said as such, not as a name that is not valid.
        {std::string(300, 'x'), NewProjectResult::Too_Long},
        // Windows would make "Stage" of these, or refuse them; elsewhere they are names like any other.
        {"Stage ", On_Windows ? NewProjectResult::Not_Valid : NewProjectResult::Created},
        {"Stage.", On_Windows ? NewProjectResult::Not_Valid : NewProjectResult::Created},
        {"Stage:Left", On_Windows ? NewProjectResult::Not_Valid : NewProjectResult::Created},
        {"Stage?", On_Windows ? NewProjectResult::Not_Valid : NewProjectResult::Created},
        // Windows' devices, in any case and with any extension: under Wine "nul" was "made" with no folder.
        {"nul", On_Windows ? NewProjectResult::Not_Valid : NewProjectResult::Created},
        {"Nul.txt", On_Windows ? NewProjectResult::Not_Valid : NewProjectResult::Created},
        {"CON", On_Windows ? NewProjectResult::Not_Valid : NewProjectResult::Created},
        {"com1", On_Windows ? NewProjectResult::Not_Valid : NewProjectResult::Created},
        {"LPT9.log", On_Windows ? NewProjectResult::Not_Valid : NewProjectResult::Created},
        {"aux .x", On_Windows ? NewProjectResult::Not_Valid : NewProjectResult::Created},
        {"CONSOLE", NewProjectResult::Created},
        {"COM10", NewProjectResult::Created},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Create_Project(folders, c.Name), c.Expected) << '"' << c.Name << '"';
    // Nested names are refused without side effects: neither the second level under an existing
    // folder nor a missing first level is created.
    EXPECT_FALSE(fs::exists(folders.Projects_Folder / "Existing" / "Second"));
    EXPECT_FALSE(fs::exists(folders.Projects_Folder / "Missing"));
    // What was created is there, under the name it was given, and nothing else is.
    std::vector<std::string> made = List_Projects(folders.Projects_Folder);
    std::ranges::sort(made);
    // On Windows only the two names that merely resemble device names exist beside the prepared
    // folder; elsewhere every Created case appears under its exact spelling, blanks and dots
    // included. "PlainFile" is absent because it is a file, not a folder.
    const std::vector<std::string> expected =
        On_Windows ? std::vector<std::string>{"COM10", "CONSOLE", "Existing"}
                   : std::vector<std::string>{"COM10", "CON", "CONSOLE", "Existing", "LPT9.log", "Nul.txt",
                                              "Stage ", "Stage.", "Stage:Left", "Stage?", "aux .x", "com1",
                                              "existing", "nul"};
    EXPECT_EQ(made, expected);
}

TEST(CreateProject, FailsWithoutTheProjectsFolder) {
    TempFolder folder;
    // No Create_Folders here, so PROJECTS is absent; the call must fail and must not create that
    // folder as a side effect.
    EXPECT_EQ(Create_Project(AppFolders::From_Folder(folder.Path()), "P"), NewProjectResult::Not_Valid);
    EXPECT_FALSE(fs::exists(folder.Path() / "PROJECTS"));
}

TEST(ListProjects, ListsFoldersOnly) {
    TempFolder folder;
    fs::create_directories(folder.Path() / "A");
    fs::create_directories(folder.Path() / "b c");
    if (!Names_Ignore_Case) // on Windows a backslash is the separator, not part of a name
        fs::create_directories(folder.Path() / "with\\backslash");
    folder.Write("file.xml", "x");
    std::vector<std::string> names = List_Projects(folder.Path());
    std::ranges::sort(names);
    EXPECT_EQ(names, (std::vector<std::string>{"A", "b c"}));
    // A folder that does not exist gives an empty list rather than an error.
    EXPECT_TRUE(List_Projects(folder.Path() / "missing").empty());
}

TEST(SearchOpenConf, ComparesAsciiLettersRegardlessOfCase) {
    const std::vector<std::string> names = {"Alpha", "Hall-B", "Ärger", "hall-b"};
    // "HALL-b" folds to both "Hall-B" and "hall-b"; the expected 1 shows that the first match in
    // list order is returned.
    EXPECT_EQ(Search_Open_Conf(names, "HALL-b"), 1);
    EXPECT_EQ(Search_Open_Conf(names, "alpha"), 0);
    EXPECT_EQ(Search_Open_Conf(names, "Ärger"), 2);
    EXPECT_EQ(Search_Open_Conf(names, "äRGER"), -1); // only ASCII letters fold
    EXPECT_EQ(Search_Open_Conf(names, "Hall"), -1);
    // -1 means no match, both for an empty query and for an empty list.
    EXPECT_EQ(Search_Open_Conf(names, ""), -1);
    EXPECT_EQ(Search_Open_Conf({}, "x"), -1);
}

} // namespace
} // namespace ordinor
