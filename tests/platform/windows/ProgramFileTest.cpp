// The program file as Windows names it, and every answer of the system that names no full path.
#include "platform/ProgramFile.h"

#include "core/common/PathText.h"
#include "core/common/windows/WinText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <windows.h>

namespace ordinor {
namespace {

TEST(ProgramFileTest, NamesTheRunningProgramFile) {
    const ProgramFile program = Running_Program_File();
    ASSERT_TRUE(program.Known()) << program.Error;
    EXPECT_EQ(program.File.filename(), L"platform_tests.exe");
    EXPECT_TRUE(program.File.is_absolute());
    EXPECT_TRUE(std::filesystem::is_regular_file(program.File)) << Path_To_Utf8(program.File);
}

// GetModuleFileNameW's answers, given by a stand-in: a name of any length is read whole, and one the
// system cannot give is an error, never an empty path the working folder would stand in for.
TEST(ProgramFileTest, ANameTheSystemCannotGiveIsAnErrorNotAnEmptyPath) {
    const auto answering = [](std::wstring name) {
        return [name](wchar_t* buffer, unsigned long size) -> unsigned long {
            const std::size_t copied = std::min<std::size_t>(name.size(), size - 1);
            name.copy(buffer, copied);
            buffer[copied] = L'\0';
            // Cut short: the whole buffer is used, as the system does.
            return copied < name.size() ? size : static_cast<unsigned long>(copied);
        };
    };
    const std::wstring deep = L"C:\\" + std::wstring(20000, L'd') + L"\\ordinor.exe";
    const ProgramFile long_name = Program_File_From_Module_Name(answering(deep));
    ASSERT_TRUE(long_name.Known()) << long_name.Error;
    EXPECT_EQ(long_name.File.native(), deep);

    const ProgramFile too_long = Program_File_From_Module_Name(answering(L"C:\\" + std::wstring(40000, L'x')));
    EXPECT_FALSE(too_long.Known());
    EXPECT_TRUE(too_long.File.empty());
    EXPECT_NE(too_long.Error.find("longer than the 32767 characters"), std::string::npos) << too_long.Error;

    const ProgramFile failed = Program_File_From_Module_Name([](wchar_t*, unsigned long) -> unsigned long {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    });
    EXPECT_TRUE(failed.File.empty());
    EXPECT_EQ(failed.Error, System_Message(ERROR_ACCESS_DENIED));

    const ProgramFile relative = Program_File_From_Module_Name(answering(L"ordinor.exe"));
    EXPECT_TRUE(relative.File.empty());
    EXPECT_NE(relative.Error.find("without its folders: ordinor.exe"), std::string::npos) << relative.Error;

    const std::string message = Program_Folder_Unknown_Text(failed);
    EXPECT_NE(message.find("does not start: " + System_Message(ERROR_ACCESS_DENIED)), std::string::npos);
}

} // namespace
} // namespace ordinor
