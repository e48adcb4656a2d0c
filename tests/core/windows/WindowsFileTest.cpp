// Reading and replacing files on Windows: the same guarantees as on Linux, in Windows' own terms.
#include "core/common/FileError.h"
#include "core/common/PathText.h"
#include "core/common/WholeFile.h"
#include "support/FileErrorText.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>

#include <windows.h>

namespace ordinor {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

TEST(WindowsFileTest, ReadsOnlyRegularFilesWithinTheirBound) {
    TempFolder folder;
    // The name is split into two literals so the hex escape ends before "ais"; otherwise 'a' would
    // be read as another hex digit of the escape.
    const fs::path file = folder.Write(Path_From_Utf8("Fran\xC3\xA7"
                                                      "ais.lng"),
                                       "STR1 = x\r\n");
    // The bytes come back as stored, CRLF included, so no newline translation happens on read.
    EXPECT_EQ(Read_Regular_File(file, Language_File_Limit), "STR1 = x\r\n");
    // The folder has a file-like name, so only its type can lead to its refusal.
    fs::create_directories(folder.Path() / "folder.xml");
    struct Case {
        const char* Name;
        fs::path File;
        const char* Reason;
    };
    // A 4-byte limit: the 10-byte file "STR1 = x\r\n" is over it, so the read must fail on size.
    const FileLimit tiny{"a test file", 4};
    const Case cases[] = {
        {"folder", folder.Path() / "folder.xml", "not a regular file"},
        {"device", "NUL", nullptr},
        {"console", "CON", nullptr},
    };
    for (const Case& c : cases) {
        // The result is compared with "no FileError" below, so every case must raise an error and
        // none may be read.
        const std::string failure = test::File_Error_Text([&] { Read_Regular_File(c.File, tiny); });
        // A device is refused in the system's words or ours; it is never read.
        EXPECT_NE(failure.find(c.Reason != nullptr ? c.Reason : ": "), std::string::npos)
            << c.Name << ": " << failure;
        EXPECT_NE(failure, "no FileError") << c.Name;
    }
    const std::string too_large = test::File_Error_Text([&] { Read_Regular_File(file, tiny); });
    EXPECT_NE(too_large.find(Too_Large_Reason(tiny)), std::string::npos) << too_large;
    // The too-large message also names the file, in UTF-8.
    EXPECT_NE(too_large.find(Path_To_Utf8(file)), std::string::npos) << too_large;
}

TEST(WindowsFileTest, ReplacesWholeOrNotAtAllAndRefusesAReadOnlyFile) {
    TempFolder folder;
    const fs::path file = folder.Write("f.xml", "old content that is longer");
    // New content shorter than the old shows whether the old tail survives the replace.
    Replace_File_Atomically(file, "new");
    EXPECT_EQ(folder.Read("f.xml"), "new");
    // Only f.xml may remain, so the staged copy was renamed into place and not left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), {}), 1) << "temporary file left";

    ASSERT_TRUE(::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
    const std::string failure = test::File_Error_Text([&] { Replace_File_Atomically(file, "newer"); });
    EXPECT_NE(failure.find("read-only"), std::string::npos) << failure;
    // The refused replace leaves the earlier content in place.
    EXPECT_EQ(folder.Read("f.xml"), "new");
    EXPECT_FALSE(Is_Usable_Regular_File(file));
    ::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_TRUE(Is_Usable_Regular_File(file));
    EXPECT_FALSE(Is_Usable_Regular_File(folder.Path()));
}

TEST(WindowsFileTest, KeepsADamagedFileAndWritesIntoADeviceOutput) {
    TempFolder folder;
    const fs::path file = folder.Write("ParGen.xml", "<broken");
    // Keeps a copy with ".bad" appended and leaves the original where it is.
    Keep_Damaged_File(file);
    EXPECT_EQ(folder.Read("ParGen.xml.bad"), "<broken");
    EXPECT_EQ(folder.Read("ParGen.xml"), "<broken");
    // A missing file is no error here.
    EXPECT_NO_THROW(Keep_Damaged_File(folder.Path() / "missing.xml"));
    // NUL takes the bytes and stays what it is.
    EXPECT_NO_THROW(Write_Output_File("NUL", "image"));
    Write_Output_File(folder.Path() / "out.bin", "image");
    EXPECT_EQ(folder.Read("out.bin"), "image");
}

} // namespace
} // namespace ordinor
