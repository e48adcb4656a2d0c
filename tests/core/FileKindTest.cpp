// What a name stands for (the decision Windows' readers and project checks take from attributes and
// reparse tags), which names every system keeps, and what the system says of a project folder.
#include "core/common/FileChecks.h"
#include "core/common/FileError.h"
#include "core/common/PortableName.h"
#include "core/common/WindowsFileKind.h"
#include "core/project/ProjectStore.h"
#include "support/FileErrorText.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#ifdef _WIN32
#include "core/common/windows/WinText.h"
#include <windows.h>
#endif

namespace ordinor {
namespace {

namespace fs = std::filesystem;
using namespace windows_file;
using test::TempFolder;

// The attributes and tags below are made up: neither Linux nor Wine can make a OneDrive placeholder, a
// deduplicated file, a junction or a mount point, and Wine 8 makes no symbolic link either. The decision
// is a pure function of the two numbers, so this table tests it on every system; the readers that use
// it keep their tests on real files (tests/core/windows/ under Wine). Each row also says what Own_Status
// reports on Windows, which is all that Is_Project_Folder and Save_Bank look at.
TEST(WindowsFileKindTest, ReadsFilesBehindTheSystemsOwnReparsePointsAndRefusesWhatLeadsElsewhere) {
    constexpr std::uint32_t File = Attribute_Archive;
    constexpr std::uint32_t Folder = Attribute_Directory;
    constexpr std::uint32_t Reparse = Attribute_Reparse_Point;
    // A OneDrive file kept on the device, and one whose content is still in the cloud.
    constexpr std::uint32_t Cloud_File = File | Reparse | Attribute_Pinned;
    constexpr std::uint32_t Online_Only = File | Reparse | Attribute_Sparse | Attribute_Offline |
                                          Attribute_Unpinned | Attribute_Recall_On_Data_Access;
    struct Case {
        const char* Name;
        std::uint32_t Attributes;
        std::optional<std::uint32_t> Tag;
        WindowsFileKind Expected;
        fs::file_type Own_Type;
    };
    const Case cases[] = {
        // No reparse point: the tag does not count, whatever it reads.
        {"plain file", File, std::nullopt, WindowsFileKind::File, fs::file_type::regular},
        {"normal file", Attribute_Normal, 0, WindowsFileKind::File, fs::file_type::regular},
        {"read-only file", File | Attribute_Read_Only, std::nullopt, WindowsFileKind::File, fs::file_type::regular},
        {"compressed by NTFS", File | Attribute_Compressed, std::nullopt, WindowsFileKind::File,
         fs::file_type::regular},
        {"plain folder", Folder, std::nullopt, WindowsFileKind::Folder, fs::file_type::directory},
        {"device", Attribute_Device, std::nullopt, WindowsFileKind::Other, fs::file_type::unknown},
        {"stray surrogate tag", File, Tag_Symlink, WindowsFileKind::File, fs::file_type::regular},
        // The system's own ways of keeping a file's content: read like any file.
        {"OneDrive file", Cloud_File, Tag_Cloud_3, WindowsFileKind::File, fs::file_type::regular},
        {"OneDrive file, online only", Online_Only, Tag_Cloud_3, WindowsFileKind::File, fs::file_type::regular},
        {"cloud file", File | Reparse, Tag_Cloud, WindowsFileKind::File, fs::file_type::regular},
        {"cloud file, last provider", File | Reparse, Tag_Cloud_F, WindowsFileKind::File,
         fs::file_type::regular},
        {"old OneDrive file", File | Reparse, Tag_OneDrive, WindowsFileKind::File, fs::file_type::regular},
        {"deduplicated file", File | Reparse | Attribute_Sparse, Tag_Dedup, WindowsFileKind::File,
         fs::file_type::regular},
        {"compressed by the system (WOF)", File | Reparse, Tag_Wof, WindowsFileKind::File, fs::file_type::regular},
        {"archived (HSM)", File | Reparse | Attribute_Offline, Tag_Hsm, WindowsFileKind::File,
         fs::file_type::regular},
        {"Azure File Sync", File | Reparse, Tag_Storage_Sync, WindowsFileKind::File, fs::file_type::regular},
        {"projected file", File | Reparse, Tag_Projfs, WindowsFileKind::File, fs::file_type::regular},
        {"an unknown tag of the system's", File | Reparse, 0x80000099u, WindowsFileKind::File,
         fs::file_type::regular},
        {"OneDrive folder", Folder | Reparse, Tag_Cloud_3, WindowsFileKind::Folder, fs::file_type::directory},
        {"OneDrive folder, online only", Folder | Reparse | Attribute_Recall_On_Open, Tag_Cloud,
         WindowsFileKind::Folder, fs::file_type::directory},
        // What leads elsewhere: never followed, never a project folder.
        {"symbolic link to a file", File | Reparse, Tag_Symlink, WindowsFileKind::Link, fs::file_type::symlink},
        {"symbolic link to a folder", Folder | Reparse, Tag_Symlink, WindowsFileKind::Link,
         fs::file_type::symlink},
        {"junction", Folder | Reparse, Tag_Mount_Point, WindowsFileKind::Link, fs::file_type::symlink},
        {"mounted volume", Folder | Reparse, Tag_Mount_Point, WindowsFileKind::Link, fs::file_type::symlink},
        {"WSL link", File | Reparse, Tag_Lx_Symlink, WindowsFileKind::Link, fs::file_type::symlink},
        {"another name surrogate", Folder | Reparse, 0xA0000099u, WindowsFileKind::Link, fs::file_type::symlink},
        {"application alias", File | Reparse, Tag_App_Exec_Link, WindowsFileKind::Link, fs::file_type::symlink},
        {"tag that reads 0 (a host's link under Wine)", Folder | Reparse, 0, WindowsFileKind::Link,
         fs::file_type::symlink},
        {"tag that reads 0 on a file", File | Reparse, 0, WindowsFileKind::Link, fs::file_type::symlink},
        {"tag that cannot be read", Folder | Reparse, std::nullopt, WindowsFileKind::Link, fs::file_type::symlink},
        {"file tag that cannot be read", File | Reparse, std::nullopt, WindowsFileKind::Link,
         fs::file_type::symlink},
        // Not files at all.
        {"Unix socket", File | Reparse, Tag_Af_Unix, WindowsFileKind::Other, fs::file_type::unknown},
        {"WSL FIFO", File | Reparse, Tag_Lx_Fifo, WindowsFileKind::Other, fs::file_type::unknown},
        {"WSL character device", File | Reparse, Tag_Lx_Chr, WindowsFileKind::Other, fs::file_type::unknown},
        {"WSL block device", File | Reparse, Tag_Lx_Blk, WindowsFileKind::Other, fs::file_type::unknown},
        {"cloud-tagged device", Attribute_Device | Reparse, Tag_Cloud, WindowsFileKind::Other,
         fs::file_type::unknown},
    };
    for (const Case& c : cases) {
        const WindowsFileKind kind = Windows_File_Kind(c.Attributes, c.Tag);
        EXPECT_EQ(kind, c.Expected) << c.Name;
        EXPECT_EQ(File_Type_Of(kind), c.Own_Type) << c.Name;
    }
}

TEST(PortableNameTest, WindowsDeviceNamesInAnyCaseWithAnyExtension) {
    for (const char* name : {"CON", "con", "Prn", "aux", "NUL", "nul", "Nul.txt", "nul.tar.gz", "NUL .x",
                             "COM1", "com9", "COM0", "LPT1", "lpt9.log", "CONIN$", "conout$",
                             "COM\xC2\xB9", "LPT\xC2\xB3"})
        EXPECT_TRUE(Is_Windows_Device_Name(name)) << name;
    for (const char* name : {"CONSOLE", "NULL", "COM10", "LPT", "COM", "xnul", ".nul", "Hall A", "aux_1",
                             "COM\xC2\xB4"})
        EXPECT_FALSE(Is_Windows_Device_Name(name)) << name;
}

TEST(PortableNameTest, WindowsKeepsOnlyPortableNamesLinuxEveryPlainOne) {
#ifdef _WIN32
    constexpr bool On_Windows = true;
#else
    constexpr bool On_Windows = false;
#endif
    for (const char* name : {"Hall A", "B\xC3\xBChne 2", "a.b", ".hidden", "CONSOLE", "COM10"})
        EXPECT_TRUE(Is_Kept_Folder_Name(name)) << name;
    // Windows would make "Hall A" of the first two, open a device for the next ones and refuse the rest.
    for (const char* name : {"Hall A ", "Stage.", "nul", "Nul.txt", "NUL", "CON", "con.xml", "com1", "LPT9.log",
                             "aux .x", "a:b", "a?b", "a*b", "a<b", "a|b", "a\"b", "tab\tx"})
        EXPECT_EQ(Is_Kept_Folder_Name(name), !On_Windows) << name;
}

TEST(OwnStatusTest, TellsWhatStandsThereWithoutFollowingIt) {
    TempFolder folder;
    fs::create_directory(folder.Path() / "Folder");
    folder.Write("File.xml", "x");
    EXPECT_EQ(Own_Status(folder.Path() / "Folder").Type, fs::file_type::directory);
    EXPECT_EQ(Own_Status(folder.Path() / "File.xml").Type, fs::file_type::regular);
    EXPECT_EQ(Own_Status(folder.Path() / "Missing").Type, fs::file_type::not_found);
    EXPECT_EQ(Own_Status(folder.Path() / "Missing" / "Deeper").Type, fs::file_type::not_found);
    EXPECT_TRUE(Own_Status(folder.Path() / "Missing").Reason.empty());
#ifndef _WIN32
    fs::create_directory_symlink(folder.Path() / "Folder", folder.Path() / "Link");
    EXPECT_EQ(Own_Status(folder.Path() / "Link").Type, fs::file_type::symlink);
#endif
}

// A path longer than the system takes: Linux refuses more than PATH_MAX (4096) bytes, Windows more than
// 32,767 UTF-16 units; each of these names fits a file system.
fs::path Too_Long_Path(const fs::path& base) {
    fs::path path = base;
    while (path.native().size() <= 40000)
        path /= std::string(200, 'd');
    return path;
}

#ifdef _WIN32
const std::string Too_Long_Reason = System_Message(ERROR_FILENAME_EXCED_RANGE);
#else
const std::string Too_Long_Reason = std::make_error_code(std::errc::filename_too_long).message();
#endif

TEST(OwnStatusTest, APathLongerThanTheSystemTakesIsNamedAsSuch) {
    TempFolder folder;
    const fs::path path = Too_Long_Path(folder.Path());
    const OwnStatus status = Own_Status(path);
    EXPECT_EQ(status.Type, fs::file_type::none);
    EXPECT_EQ(status.Reason, Too_Long_Reason);
    const std::string message = test::File_Error_Text([&] { Require_Project_Folder(path); });
    EXPECT_NE(message.find(Too_Long_Reason), std::string::npos) << message.substr(message.size() - 80);
    EXPECT_EQ(message.find("not a folder"), std::string::npos) << message.substr(message.size() - 80);
    EXPECT_FALSE(Is_Project_Folder(path));
}

TEST(MakeFolderTest, SaysWhatBecameOfTheFolder) {
    TempFolder folder;
    EXPECT_EQ(Make_Folder(folder.Path() / "New"), FolderMade::Created);
    EXPECT_TRUE(fs::is_directory(folder.Path() / "New"));
    EXPECT_EQ(Make_Folder(folder.Path() / "New"), FolderMade::Exists);
    folder.Write("File", "x");
    EXPECT_EQ(Make_Folder(folder.Path() / "File"), FolderMade::Exists);
    EXPECT_EQ(Make_Folder(folder.Path() / "Missing" / "New"), FolderMade::Failed);
    EXPECT_EQ(Make_Folder(folder.Path() / std::string(300, 'x')), FolderMade::Too_Long);
    EXPECT_EQ(Make_Folder(Too_Long_Path(folder.Path())), FolderMade::Too_Long);
    EXPECT_FALSE(fs::exists(folder.Path() / "Missing"));
}

} // namespace
} // namespace ordinor
