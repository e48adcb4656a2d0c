// The program file as Linux names it (/proc/self/exe), and every answer that names no full path.
#include "platform/ProgramFile.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <system_error>

namespace ordinor {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

TEST(ProgramFileTest, NamesTheRunningProgramFile) {
    const ProgramFile program = Running_Program_File();
    ASSERT_TRUE(program.Known()) << program.Error;
    EXPECT_EQ(program.File.filename(), "platform_tests");
    EXPECT_TRUE(program.File.is_absolute());
    EXPECT_TRUE(fs::is_regular_file(program.File)) << program.File;
}

// Without /proc, or with a link the system cannot read whole, the reader says why; it never gives an
// empty or relative path, which would make the working folder the program's folder.
TEST(ProgramFileTest, ALinkThatNamesNoFullPathIsAnError) {
    TempFolder folder;
    const ProgramFile missing = Program_File_From_Link(folder.Path() / "proc" / "self" / "exe");
    EXPECT_FALSE(missing.Known());
    EXPECT_TRUE(missing.File.empty());
    EXPECT_NE(missing.Error.find("proc/self/exe: " + std::make_error_code(std::errc::no_such_file_or_directory).message()),
              std::string::npos)
        << missing.Error;

    fs::create_symlink("ordinor", folder.Path() / "relative");
    const ProgramFile relative = Program_File_From_Link(folder.Path() / "relative");
    EXPECT_TRUE(relative.File.empty());
    EXPECT_NE(relative.Error.find("without its folders: ordinor"), std::string::npos) << relative.Error;

    // A link path longer than the system takes, as /proc/self/exe gives for a program file deeper than
    // PATH_MAX: the system's reason.
    fs::path deep = folder.Path();
    while (deep.native().size() <= 5000)
        deep /= std::string(200, 'd');
    const ProgramFile too_long = Program_File_From_Link(deep / "exe");
    EXPECT_TRUE(too_long.File.empty());
    EXPECT_NE(too_long.Error.find(std::make_error_code(std::errc::filename_too_long).message()), std::string::npos)
        << too_long.Error.substr(too_long.Error.size() - 60);

    fs::create_symlink("/opt/ordinor/ordinor", folder.Path() / "full");
    const ProgramFile full = Program_File_From_Link(folder.Path() / "full");
    ASSERT_TRUE(full.Known()) << full.Error;
    EXPECT_EQ(full.File, "/opt/ordinor/ordinor");

    const std::string message = Program_Folder_Unknown_Text(missing);
    EXPECT_NE(message.find("does not start: " + missing.Error), std::string::npos) << message;
}

} // namespace
} // namespace ordinor
