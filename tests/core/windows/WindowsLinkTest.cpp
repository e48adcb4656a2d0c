// Links in place of project folders, bin folders and files on Windows, and paths longer than Windows
// takes. Wine 8 makes neither junctions nor symbolic links (CreateSymbolicLinkW says it made one and
// makes nothing), so the decision on attributes and tags is tested with made-up values in
// FileKindTest.cpp. What Wine does show is a symbolic link of its host: a link to a folder has
// FILE_ATTRIBUTE_REPARSE_POINT and a tag that reads 0, and mingw's std::filesystem::symlink_status
// takes it for a folder. Such a link is made here with the host's own ln, which Wine starts like any
// program; on Windows itself the tests make a directory symbolic link where the user may, and are
// skipped where neither works.
#include "core/app/ActiveProject.h"
#include "core/app/AppFolders.h"
#include "core/common/FileChecks.h"
#include "core/common/FileError.h"
#include "core/common/PathText.h"
#include "core/common/WholeFile.h"
#include "core/common/windows/WinText.h"
#include "core/image/ConfigImage.h"
#include "core/project/ProjectStore.h"
#include "core/venue/VenueSheet.h"
#include "support/FileErrorText.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <windows.h>

namespace ordinor {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

using Unix_File_Name = char*(CDECL*)(LPCWSTR);

// The host's name of a path under Wine; empty elsewhere.
std::string Unix_Name(const fs::path& path) {
    const HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
    const auto unix_file_name = reinterpret_cast<Unix_File_Name>(
        reinterpret_cast<void*>(::GetProcAddress(kernel, "wine_get_unix_file_name")));
    if (!unix_file_name)
        return {};
    char* name = unix_file_name(path.c_str());
    if (!name)
        return {};
    std::string result = name;
    ::HeapFree(::GetProcessHeap(), 0, name);
    return result;
}

// Starts a program of the host under Wine, then waits up to 10 s for `done`: Wine hands the program to
// the host and keeps no exit code or end of it.
bool Run_Host_Program(const wchar_t* program, const std::wstring& arguments, const std::function<bool()>& done) {
    std::wstring command = std::wstring(program) + L" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(program, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &process))
        return false;
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    for (int waited = 0; waited < 1000; ++waited) {
        if (done())
            return true;
        ::Sleep(10);
    }
    return done();
}

bool Is_Reparse_Point(const fs::path& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// A link to a folder at `link`, removed again at the end (before the temporary folder: removing that
// would otherwise go through the link).
class FolderLink {
public:
    FolderLink(const fs::path& target, const fs::path& link) : link_(link) {
        const std::string unix_target = Unix_Name(target);
        const std::string unix_folder = Unix_Name(link.parent_path());
        if (!unix_target.empty() && !unix_folder.empty()) {
            unix_link_ = unix_folder + "/" + Path_To_Utf8(link.filename());
            made_ = Run_Host_Program(L"Z:\\bin\\ln",
                                     L"-s \"" + Wide_Text(unix_target) + L"\" \"" + Wide_Text(unix_link_) + L"\"",
                                     [&] { return Is_Reparse_Point(link); });
        } else {
            made_ = ::CreateSymbolicLinkW(link.c_str(), target.c_str(),
                                          SYMBOLIC_LINK_FLAG_DIRECTORY |
                                              SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) &&
                    Is_Reparse_Point(link);
        }
    }
    ~FolderLink() {
        if (!unix_link_.empty())
            Run_Host_Program(L"Z:\\bin\\rm", L"-f \"" + Wide_Text(unix_link_) + L"\"",
                             [&] { return ::GetFileAttributesW(link_.c_str()) == INVALID_FILE_ATTRIBUTES; });
        else
            ::RemoveDirectoryW(link_.c_str());
    }
    FolderLink(const FolderLink&) = delete;
    FolderLink& operator=(const FolderLink&) = delete;

    bool Made() const { return made_; }

private:
    fs::path link_;
    std::string unix_link_;
    bool made_ = false;
};

TEST(WindowsLinkTest, ALinkedProjectFolderIsNoProjectAndNothingIsWrittenThroughIt) {
    TempFolder folder;
    AppFolders folders = AppFolders::From_Folder(folder.Path());
    folders.Create_Folders();
    const fs::path elsewhere = folder.Path() / "elsewhere";
    fs::create_directories(elsewhere);
    fs::create_directory(folders.Projects_Folder / "Real");
    const FolderLink evil(elsewhere, folders.Projects_Folder / "Evil");
    if (!evil.Made())
        GTEST_SKIP() << "no link to a folder can be made here";
    // What std::filesystem says here is no guide: mingw's symlink_status takes the link for a folder.
    EXPECT_EQ(Own_Status(folders.Projects_Folder / "Evil").Type, fs::file_type::symlink);

    EXPECT_EQ(List_Projects(folders.Projects_Folder), std::vector<std::string>{"Real"});
    EXPECT_TRUE(Is_Project_Folder(folders.Projects_Folder / "Real"));
    EXPECT_FALSE(Is_Project_Folder(folders.Projects_Folder / "Evil"));
    EXPECT_FALSE(Is_Project_Folder(folders.Projects_Folder / "Evil\\"));
    EXPECT_FALSE(Is_Project_Folder(folders.Projects_Folder / "Evil/"));
    const std::string message = test::File_Error_Text([&] { Require_Project_Folder(folders.Projects_Folder / "Evil"); });
    EXPECT_NE(message.find("symbolic link or junction"), std::string::npos) << message;

    ActiveProject project;
    project.Project_Name = "Evil";
    EXPECT_FALSE(project.Restore(folders));
    EXPECT_TRUE(project.Project_Folder.empty());

    // The venue lists it with the reason it is no project, and reads nothing through it.
    fs::create_directory(elsewhere / "bin");
    const std::vector<VenueRow> rows = Read_Venue(folders.Projects_Folder);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Name, "Evil");
    EXPECT_NE(rows[0].Error.find("symbolic link or junction"), std::string::npos) << rows[0].Error;
    EXPECT_TRUE(rows[1].Error.empty()) << rows[1].Error;

    // A linked bin folder would carry the image out of the project.
    fs::remove(elsewhere / "bin");
    const FolderLink bin(elsewhere, folders.Projects_Folder / "Real" / "bin");
    ASSERT_TRUE(bin.Made());
    const std::string save = test::File_Error_Text(
        [&] { Save_Bank(Bank_File(folders.Projects_Folder / "Real"), Compile_Bank("none", "none")); });
    EXPECT_NE(save.find("symbolic link or junction"), std::string::npos) << save;
    EXPECT_TRUE(fs::is_empty(elsewhere));
}

TEST(WindowsLinkTest, ALinkedFolderInAFilesPlaceIsNeitherReadNorCopied) {
    TempFolder folder;
    const fs::path elsewhere = folder.Path() / "elsewhere";
    fs::create_directories(elsewhere);
    const FolderLink link(elsewhere, folder.Path() / "ParGen.xml");
    if (!link.Made())
        GTEST_SKIP() << "no link to a folder can be made here";
    const std::string failure = test::File_Error_Text([&] { Read_Regular_File(folder.Path() / "ParGen.xml", ParGen_File_Limit); });
    EXPECT_NE(failure.find("symbolic link or junction"), std::string::npos) << failure;
    EXPECT_FALSE(Is_Usable_Regular_File(folder.Path() / "ParGen.xml"));
}

// Longer than any Windows path may be (32,767 UTF-16 units), or a name longer than 255: the reason says
// so, where the system itself (Wine) would answer "path not found".
TEST(WindowsLinkTest, APathLongerThanWindowsTakesIsNamedAsSuch) {
    TempFolder folder;
    const std::string too_long = System_Message(ERROR_FILENAME_EXCED_RANGE);
    fs::path deep = folder.Path();
    while (deep.native().size() <= 33000)
        deep /= std::wstring(200, L'd');
    for (const fs::path& file : {deep / "ParGen.xml", folder.Path() / (std::string(256, 'n') + ".xml")}) {
        const std::string failure = test::File_Error_Text([&] { Read_Regular_File(file, ParGen_File_Limit); });
        EXPECT_NE(failure.find(too_long), std::string::npos) << failure.substr(failure.size() - 80);
    }
    const std::string require = test::File_Error_Text([&] { Require_Project_Folder(deep); });
    EXPECT_NE(require.find(too_long), std::string::npos) << require.substr(require.size() - 80);

    AppFolders folders = AppFolders::From_Folder(folder.Path());
    folders.Create_Folders();
    EXPECT_EQ(Create_Project(folders, std::string(256, 'p')), NewProjectResult::Too_Long);
    EXPECT_EQ(Create_Project(folders, std::string(255, 'p')), NewProjectResult::Created);
    // Removed here: std::filesystem::remove_all of mingw stops at paths of more than 260 characters.
    const fs::path project = folders.Projects_Folder / std::string(255, 'p');
    EXPECT_TRUE(::RemoveDirectoryW((project / "bin").c_str()));
    EXPECT_TRUE(::RemoveDirectoryW(project.c_str()));
}

} // namespace
} // namespace ordinor
