/*
 * Checks the shared text, name, file and XML helpers that the rest of the program builds on, with
 * each test feeding hand-picked edge cases and checking the exact result or error text.
 * Text_To_Int and Trim_Text are checked as pure functions. The file tests run inside a TempFolder
 * so that each one starts from an empty directory. The XML tests load, save and read back small
 * documents through the same helpers.
 */
#include "core/common/FileError.h"
#include "core/common/PlainName.h"
#include "core/common/TextConv.h"
#include "core/common/WholeFile.h"
#include "core/common/XmlFile.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include "core/common/windows/WinText.h"
#include <windows.h>
#endif

namespace ordinor {
namespace {

using test::TempFolder;

// The second argument is the fallback value, and -99 marks every rejected input. Only an optional
// sign followed by ASCII digits is accepted, so blanks, a hex prefix, a double sign, a full-width
// digit and 2147483648 (one past INT_MAX) all yield the fallback.
TEST(TextToInt, AcceptsOnlyASignedDecimal) {
    struct Case {
        const char* Text;
        int Expected;
    };
    // -2147483648 is written as -2147483647 - 1 because the literal 2147483648 does not fit in an
    // int.
    const Case cases[] = {
        {"0", 0},
        {"007", 7},
        {"+12", 12},
        {"-1", -1},
        {"255", 255},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", -99},
        {"", -99},
        {"-", -99},
        {"+", -99},
        {" 1", -99},
        {"1 ", -99},
        {"1.0", -99},
        {"0x10", -99},
        {"$10", -99},
        {"+-1", -99},
        {"--1", -99},
        {"12a", -99},
        {"１", -99},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text_To_Int(c.Text, -99), c.Expected) << '"' << c.Text << '"';
}

TEST(TrimText, RemovesEveryCharacterUpToCode32AtBothEnds) {
    // Only bytes up to 32 are stripped, so the trailing 0x7f stops the trim from the right and the
    // 0x1f before it survives.
    EXPECT_EQ(Trim_Text(" \t\r\n\x01 a b \x1f\x7f"), "a b \x1f\x7f");
    EXPECT_EQ(Trim_Text("\xc2\xb6 x \xc2\xb6"), "\xc2\xb6 x \xc2\xb6"); // non-ASCII bytes are text
    EXPECT_EQ(Trim_Text(" \t "), "");
}

// A plain name is accepted if it is neither empty, "." nor "..", and holds no slash, backslash or
// NUL. So "..x" and a name with "ü" pass.
TEST(PlainName, RefusesAnythingThatCouldLeaveItsFolder) {
    for (const char* good : {"Hall A", "x", "..x", "Bühne", "a.b"})
        EXPECT_TRUE(Is_Plain_Name(good)) << good;
    for (const std::string& bad :
         std::vector<std::string>{"", ".", "..", "a/b", "a\\b", "/", std::string("a\0b", 3)})
        EXPECT_FALSE(Is_Plain_Name(bad)) << bad;
}

// The old content is longer than "new", so a file that was only partly overwritten would still
// show leftover bytes.
TEST(WholeFile, ReplacesTheWholeFileAndKeepsItsPermissions) {
    TempFolder folder;
    auto file = folder.Write("f.xml", "old content that is longer");
    namespace fs = std::filesystem;
    const fs::perms permissions = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(file, permissions);
    Replace_File_Atomically(file, "new");
    EXPECT_EQ(folder.Read("f.xml"), "new");
#ifndef _WIN32
    // Windows keeps no such bits, only a read-only flag (tested below).
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, permissions);
#endif
    // One entry in the folder means the replacement left no temporary file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1)
        << "temporary file left";
}

// Each case builds a path that cannot be written and then checks three things: the error names the
// path, the error gives the system's reason, and any old content is still there.
TEST(WholeFile, AFailureKeepsTheOldFileAndNamesTheReason) {
    TempFolder folder;
    // Each system says it in its own words.
#ifdef _WIN32
    const char* const Folder_In_Place_Reason = "a folder is in the file's place";
    const std::string Folder_Gone_Reason = System_Message(ERROR_PATH_NOT_FOUND);
#else
    const char* const Folder_In_Place_Reason = "Is a directory";
    const std::string Folder_Gone_Reason = "No such file or directory";
#endif
    struct Case {
        const char* Name;
        std::function<std::filesystem::path()> Prepare;
        const char* Reason;
    };
    const Case cases[] = {
        {"read-only file",
         [&] {
             auto file = folder.Write("ro.xml", "old");
             // Removing owner_write also sets the read-only flag on Windows, so the "read-only"
             // reason is expected on every system.
             std::filesystem::permissions(file, std::filesystem::perms::owner_write,
                                          std::filesystem::perm_options::remove);
             return file;
         },
         "read-only"},
        {"folder in its place",
         [&] {
             std::filesystem::create_directories(folder.Path() / "dir.xml");
             return folder.Path() / "dir.xml";
         },
         Folder_In_Place_Reason},
        {"folder gone", [&] { return folder.Path() / "missing" / "f.xml"; }, Folder_Gone_Reason.c_str()},
    };
    for (const Case& c : cases) {
        auto file = c.Prepare();
        // Only the read-only case has a regular file to compare. The other cases record an empty
        // string, so the check after the attempt is skipped for them.
        std::string before = std::filesystem::is_regular_file(file) ? folder.Read(file.filename()) : "";
        try {
            Replace_File_Atomically(file, "new");
            ADD_FAILURE() << c.Name << ": no error";
        } catch (const FileError& error) {
            EXPECT_NE(std::string(error.what()).find(file.string()), std::string::npos) << c.Name;
            EXPECT_NE(std::string(error.what()).find(c.Reason), std::string::npos)
                << c.Name << ": " << error.what();
        }
        if (!before.empty()) {
            EXPECT_EQ(folder.Read(file.filename()), before) << c.Name;
        }
    }
}

TEST(XmlFile, AParseErrorNamesFileLineAndColumn) {
    TempFolder folder;
    auto file = folder.Write("bad.xml", "<Par_Gen>\n  <DMX_Mode>1</DMX_Mode>\n  <Port>502</Prt>\n</Par_Gen>");
    pugi::xml_document document;
    try {
        Load_Xml_File(document, file, ParGen_File_Limit);
        FAIL() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(error.Line(), 3);
        // The column is only required to be past 1, not an exact value.
        EXPECT_GT(error.Column(), 1);
        EXPECT_NE(std::string(error.what()).find(file.string() + ", line 3, column "), std::string::npos)
            << error.what();
    }
}

TEST(XmlFile, SavesWithoutDeclarationOrIndentation) {
    pugi::xml_document document;
    auto root = document.append_child("R");
    root.append_child("A").text().set("1");
    // The comment is a sibling after the root, and it must be saved after the root, unchanged.
    document.append_child(pugi::node_comment).set_value("SW_VERSION = 1.000");
    EXPECT_EQ(Xml_To_Text(document), "<R><A>1</A></R><!--SW_VERSION = 1.000-->");
}

TEST(XmlFile, PlainTextKeepsBlanksAndRefusesMixedContent) {
    pugi::xml_document document;
    TempFolder folder;
    Load_Xml_File(document, folder.Write("x.xml", "<R>\n <A>  </A>\n <B>x<!--c-->y</B>\n <C/>\n</R>"),
                  ParGen_File_Limit);
    auto root = First_Top_Level_Node(document);
    // Text made only of blanks is kept as it is. Text split by a comment counts as mixed content
    // and gives nullopt, while an empty element gives "".
    EXPECT_EQ(Plain_Text_Of(root.child("A")), "  ");
    EXPECT_EQ(Plain_Text_Of(root.child("B")), std::nullopt);
    EXPECT_EQ(Plain_Text_Of(root.child("C")), "");
    // Only the three elements count as children, because the blank text between them is not kept
    // as nodes.
    EXPECT_EQ(std::distance(root.children().begin(), root.children().end()), 3) << "whitespace became nodes";
}

} // namespace
} // namespace ordinor
