// Files the program did not write, as a hostile user would leave them: a FIFO, a link to a device or to
// a secret, a file far too large. Every reader must refuse them at once with a message naming the file,
// and nothing may be read through a link or copied with wider permissions.
#include "core/app/ActiveProject.h"
#include "core/app/AppFolders.h"
#include "core/app/SettingsFile.h"
#include "core/app/SharedState.h"
#include "core/common/FileError.h"
#include "core/common/WholeFile.h"
#include "core/editors/DmxDefaults.h"
#include "core/editors/ParGenSettings.h"
#include "core/image/ConfigImage.h"
#include "core/lang/LanguageFile.h"
#include "core/options/LanguageList.h"
#include "core/project/ProjectStore.h"
#include "support/FileErrorText.h"
#include "support/TempFolder.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ordinor {
namespace {

using test::TempFolder;
namespace fs = std::filesystem;

// The kinds of hostile file, each made at `file`.
struct Hostile {
    // Printed in failure messages to tell the cases apart.
    const char* Name;
    // Builds the hostile file at the given path; the path's folder must already exist.
    std::function<void(const fs::path& file)> Make;
    // Text the error message must contain for this kind.
    const char* Reason; // what the message must say
};

void Write_File(const fs::path& file, std::string_view bytes) {
    // A temporary stream, written and closed within this statement, so the file is complete before
    // the next line touches it.
    std::ofstream(file, std::ios::binary) << bytes;
}

void Make_Fifo(const fs::path& file) {
    // A blocking open for reading on a FIFO waits for a writer, so a reader that did not look at
    // the file type first would hang here instead of failing.
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
}

void Make_Sparse(const fs::path& file, off_t size) {
    Write_File(file, "");
    // truncate extends the empty file to `size` bytes that read as zeros without writing them, so
    // a reader must refuse it from its size alone.
    ASSERT_EQ(::truncate(file.c_str(), size), 0);
}

// The size case is exactly one byte above `limit`; its lambda captures `limit` by value because
// the lambda is called after this function has returned.
std::vector<Hostile> Hostile_Files(std::uintmax_t limit) {
    return {
        {"FIFO", Make_Fifo, "not a regular file"},
        {"link to /dev/zero", [](const fs::path& file) { fs::create_symlink("/dev/zero", file); },
         "symbolic link"},
        {"link to a readable file",
         [](const fs::path& file) {
             // The target sits beside the link and holds a well-formed ParGen document, so a
             // reader that followed the link would succeed instead of refusing it.
             const fs::path secret = file.parent_path() / "secret.txt";
             Write_File(secret, "<Par_Gen><DMX_DMX>0</DMX_DMX></Par_Gen>");
             fs::create_symlink(secret, file);
         },
         "symbolic link"},
        {"file above the limit",
         [limit](const fs::path& file) { Make_Sparse(file, static_cast<off_t>(limit) + 1); }, "larger than"},
    };
}

// Five readers meet four hostile kinds, twenty runs, each in a fresh folder. Compile_Bank appears
// twice so that each of its two inputs is tried hostile while the other file is absent.
TEST(HostileFile, EveryProjectReaderRefusesWithTheFileAndTheReason) {
    struct Reader {
        const char* Name;
        const char* File;
        std::uintmax_t Limit;
        std::function<void(const ActiveProject&)> Read;
    };
    const Reader readers[] = {
        {"communication settings", "ParGen.xml", ParGen_File_Limit.Max_Bytes,
         [](const ActiveProject& p) { Read_ParGen_Settings(p.ParGen_File); }},
        {"channel count", "ParGen.xml", ParGen_File_Limit.Max_Bytes,
         [](const ActiveProject& p) { Read_Channel_Count(p.ParGen_File); }},
        {"DMX default values", "DMX_Default_Values.xml", Dmx_Defaults_File_Limit.Max_Bytes,
         [](const ActiveProject& p) { Read_Dmx_Defaults(p.DMX_Default_File, 512); }},
        {"image from ParGen.xml", "ParGen.xml", ParGen_File_Limit.Max_Bytes,
         [](const ActiveProject& p) { Compile_Bank(p.ParGen_File, p.DMX_Default_File); }},
        {"image from DMX_Default_Values.xml", "DMX_Default_Values.xml", Dmx_Defaults_File_Limit.Max_Bytes,
         [](const ActiveProject& p) { Compile_Bank(p.ParGen_File, p.DMX_Default_File); }},
    };
    for (const Reader& reader : readers) {
        for (const Hostile& hostile : Hostile_Files(reader.Limit)) {
            TempFolder folder;
            ActiveProject project;
            // Project_Folder is set directly instead of through Restore; Set_Files derives
            // ParGen_File and DMX_Default_File from it, so the file made below is the one the
            // reader opens.
            project.Project_Folder = folder.Path();
            project.Set_Files();
            const fs::path file = folder.Path() / reader.File;
            hostile.Make(file);
            // File_Error_Text runs the reader and returns the text of the error it raises; both
            // the full path and the kind's reason must be in that text.
            const std::string message = test::File_Error_Text([&] { reader.Read(project); });
            EXPECT_NE(message.find(file.string()), std::string::npos)
                << reader.Name << ", " << hostile.Name << ": " << message;
            EXPECT_NE(message.find(hostile.Reason), std::string::npos)
                << reader.Name << ", " << hostile.Name << ": " << message;
        }
    }
}

// The limit is inclusive: 16 bytes are read and 17 refused. The message gives the limit in bytes
// together with the limit's own description, and for Language_File_Limit Too_Large_Reason states
// the limit as 16 MiB.
TEST(HostileFile, TheLimitNamesItselfAndAFileAtTheLimitIsRead) {
    TempFolder folder;
    const FileLimit limit{"a test file", 16};
    const fs::path file = folder.Write("f", std::string(16, 'x'));
    EXPECT_EQ(Read_Regular_File(file, limit), std::string(16, 'x'));
    // Rewrites the same path, so the second read meets the grown file.
    folder.Write("f", std::string(17, 'x'));
    const std::string message = test::File_Error_Text([&] { Read_Regular_File(file, limit); });
    EXPECT_NE(message.find(file.string()), std::string::npos) << message;
    EXPECT_NE(message.find("16 bytes"), std::string::npos) << message;
    EXPECT_NE(message.find("a test file"), std::string::npos) << message;
    EXPECT_NE(Too_Large_Reason(Language_File_Limit).find("16 MiB"), std::string::npos);
}

// The settings reader does not throw: each hostile kind gives the default settings ("English", no
// project) with Damaged set.
TEST(HostileFile, TheSettingsReaderTakesDefaultsAndMarksTheFileDamaged) {
    for (const Hostile& hostile : Hostile_Files(Settings_File_Limit.Max_Bytes)) {
        TempFolder folder;
        const fs::path file = folder.Path() / "Ordinor.xml";
        hostile.Make(file);
        const StoredSettings stored = Read_Settings_File(file);
        EXPECT_TRUE(stored.Damaged) << hostile.Name;
        EXPECT_EQ(stored.Settings.Language, "English") << hostile.Name;
        EXPECT_EQ(stored.Project_Name, "") << hostile.Name;
    }
}

TEST(HostileFile, TheLanguageLoaderAppliesTheListsRules) {
    for (const Hostile& hostile : Hostile_Files(Language_File_Limit.Max_Bytes)) {
        if (std::string(hostile.Reason) == "larger than")
            continue; // a regular file: listed, and refused only when read (below)
        TempFolder folder;
        const fs::path secret = folder.Write("secret.lng", "STR9 = TOPSECRET\r\n");
        ::chmod(secret.c_str(), 0600);
        const fs::path file = folder.Path() / "LANGUAGE" / "Secret.lng";
        fs::create_directories(file.parent_path());
        // The generic link case points at secret.txt, which has no STR9 line; linking to
        // secret.lng instead hands a following loader a real entry, so an unchanged entry 9 shows
        // nothing was read through the link.
        if (std::string(hostile.Name) == "link to a readable file")
            fs::create_symlink(secret, file);
        else
            hostile.Make(file);
        StringTable table;
        std::string language = "Secret";
        Load_Language(table, language, file.parent_path());
        // "None Configuration Opened ", trailing blank included, is the default for entry 9: no
        // English file exists here either, so the table keeps its defaults, and the listing must
        // leave the file out.
        EXPECT_EQ(table[9], "None Configuration Opened ") << hostile.Name;
        EXPECT_EQ(language, "English") << hostile.Name;
        EXPECT_TRUE(List_Language_Files(file.parent_path()).empty()) << hostile.Name;
    }
}

TEST(HostileFile, ALanguageFileAboveItsLimitIsNotRead) {
    TempFolder folder;
    const fs::path file = folder.Write("Big.lng", "STR9 = Big\r\n");
    // First one byte above the limit, then exactly at it; the file still starts with the STR9 line
    // followed by zeros, so "Big" appearing only after the second truncate shows the first read
    // was refused for its size alone.
    ASSERT_EQ(::truncate(file.c_str(), static_cast<off_t>(Language_File_Limit.Max_Bytes) + 1), 0);
    StringTable table;
    table.Fill_Default_Strings();
    Read_Language_File(table, file);
    EXPECT_EQ(table[9], "None Configuration Opened ");
    ASSERT_EQ(::truncate(file.c_str(), static_cast<off_t>(Language_File_Limit.Max_Bytes)), 0);
    Read_Language_File(table, file);
    EXPECT_EQ(table[9], "Big") << "a file at the limit is read";
}

// With its last argument true, a save keeps the existing file beside it with ".bad" appended
// before writing fresh content; a regular file is copied and a link is kept as a link.
TEST(HostileFile, AKeptCopyIsNeverWiderThanItsFileAndALinkIsKeptAsALink) {
    TempFolder folder;
    const fs::path secret = folder.Write("secret.txt", "TOPSECRET, not XML");
    ::chmod(secret.c_str(), 0600);

    // A damaged regular file: copied byte for byte, as closed as the original.
    const fs::path damaged = folder.Write("ParGen.xml", "<Par_Gen");
    ::chmod(damaged.c_str(), 0600);
    Save_ParGen_Settings(damaged, Default_ParGen_Settings(), true);
    // lstat describes the kept file itself and would not follow it if it were a link.
    struct stat kept {};
    ASSERT_EQ(::lstat((damaged.string() + ".bad").c_str(), &kept), 0);
    // Only the permission bits are compared: the copy must be exactly as closed as the original.
    EXPECT_EQ(kept.st_mode & 0777, 0600u);
    EXPECT_EQ(folder.Read("ParGen.xml.bad"), "<Par_Gen");

    // A link: kept as the link it is, its target neither read into the folder nor changed.
    const fs::path linked = folder.Path() / "DMX_Default_Values.xml";
    fs::create_symlink(secret, linked);
    // The link becomes DMX_Default_Values.xml.bad pointing at the same target, and a regular file
    // with two blank rows takes its place; the secret's text stays as it was.
    Save_Dmx_Defaults(linked, Blank_Dmx_Rows(2), true);
    EXPECT_TRUE(fs::is_symlink(folder.Path() / "DMX_Default_Values.xml.bad"));
    EXPECT_EQ(fs::read_symlink(folder.Path() / "DMX_Default_Values.xml.bad"), secret);
    EXPECT_FALSE(fs::is_symlink(linked));
    EXPECT_EQ(folder.Read("secret.txt"), "TOPSECRET, not XML");
    EXPECT_EQ(Read_Dmx_Defaults(linked, 2).size(), 2u);
}

// "Real" is a directory and "Evil" a directory link to a folder outside Projects_Folder; listing,
// Is_Project_Folder, Require_Project_Folder and Restore must each treat "Evil" as no project.
TEST(HostileFile, ALinkedProjectFolderIsNoProject) {
    TempFolder folder;
    AppFolders folders = AppFolders::From_Folder(folder.Path());
    folders.Create_Folders();
    const fs::path elsewhere = folder.Path() / "elsewhere";
    fs::create_directories(elsewhere);
    fs::create_directory(folders.Projects_Folder / "Real");
    fs::create_directory_symlink(elsewhere, folders.Projects_Folder / "Evil");

    EXPECT_EQ(List_Projects(folders.Projects_Folder), std::vector<std::string>{"Real"});
    EXPECT_TRUE(Is_Project_Folder(folders.Projects_Folder / "Real"));
    EXPECT_FALSE(Is_Project_Folder(folders.Projects_Folder / "Evil"));
    EXPECT_FALSE(Is_Project_Folder(folders.Projects_Folder / "Evil/"))
        << "a trailing separator follows no link";
    const std::string message = test::File_Error_Text([&] { Require_Project_Folder(folders.Projects_Folder / "Evil"); });
    EXPECT_NE(message.find("symbolic link"), std::string::npos) << message;

    ActiveProject project;
    project.Project_Name = "Evil";
    // A refused Restore leaves Project_Folder empty, so nothing after it can act on the linked
    // folder.
    EXPECT_FALSE(project.Restore(folders));
    EXPECT_TRUE(project.Project_Folder.empty());

    // A linked bin folder would carry the image out of the project.
    fs::create_directory_symlink(elsewhere, folders.Projects_Folder / "Real" / "bin");
    const std::string save = test::File_Error_Text(
        [&] { Save_Bank(Bank_File(folders.Projects_Folder / "Real"), Compile_Bank("none", "none")); });
    EXPECT_NE(save.find("symbolic link"), std::string::npos) << save;
    EXPECT_TRUE(fs::is_empty(elsewhere));
}

// Each case makes Ordinor.xml one way, starts the shared state from it and saves. A damaged file
// must be kept as Ordinor.xml.bad, a regular file byte for byte and a FIFO as a FIFO; an undamaged
// one leaves no .bad. Afterwards Ordinor.xml is a regular file that reads as undamaged.
TEST(DamagedSettings, AreKeptAsBadBeforeTheyAreReplaced) {
    struct Case {
        const char* Name;
        std::function<void(const fs::path&)> Make;
        bool Damaged;
    };
    const std::string good =
        "<Conf_Settings><lastlang><language>English</language></lastlang></Conf_Settings>";
    const Case cases[] = {
        {"declaration first",
         [](const fs::path& f) { Write_File(f, "<?xml version=\"1.0\"?><Conf_Settings/>"); }, true},
        {"comment first", [](const fs::path& f) { Write_File(f, "<!--x--><Conf_Settings/>"); }, true},
        {"not well-formed", [](const fs::path& f) { Write_File(f, "<Conf_Settings><lastlang>"); }, true},
        {"FIFO", Make_Fifo, true},
        {"a settings file we wrote", [&](const fs::path& f) { Write_File(f, good); }, false},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        const fs::path file = folder.Path() / "Ordinor.xml";
        c.Make(file);
        struct stat before {};
        ::lstat(file.c_str(), &before);
        // Only a regular file is read for the later comparison; reading the FIFO would block.
        const std::string old = S_ISREG(before.st_mode) ? folder.Read("Ordinor.xml") : "";
        SharedState state;
        state.Start_Up(AppFolders::From_Folder(folder.Path()));
        EXPECT_EQ(state.Settings_File_Damaged, c.Damaged) << c.Name;
        state.Save_Setting();
        const fs::path bad = folder.Path() / "Ordinor.xml.bad";
        // symlink_status, so a .bad that is a FIFO is seen to exist without being opened.
        EXPECT_EQ(fs::exists(fs::symlink_status(bad)), c.Damaged) << c.Name;
        if (c.Damaged && S_ISREG(before.st_mode)) {
            EXPECT_EQ(folder.Read("Ordinor.xml.bad"), old) << c.Name;
        }
        if (c.Damaged && S_ISFIFO(before.st_mode)) {
            EXPECT_TRUE(fs::is_fifo(fs::symlink_status(bad))) << c.Name;
        }
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file))) << c.Name;
        EXPECT_FALSE(Read_Settings_File(file).Damaged) << c.Name;
        EXPECT_FALSE(state.Settings_File_Damaged) << c.Name << ": the next save keeps nothing more";
    }
}

// A processing instruction whose target is a value's name must not hide the element after it.
TEST(FirstElement, EveryReaderSkipsAProcessingInstructionOfTheSameName) {
    // Each value is preceded by a processing instruction whose target is the value's own name; a
    // reader that searched for the text "<name" would stop at the instruction. The three
    // ParGen.xml readers and the settings reader must all skip it.
    TempFolder folder;
    const fs::path pargen =
        folder.Write("ParGen.xml", "<Par_Gen><?DMX_DMX x?><DMX_DMX>0</DMX_DMX><?DMX_Num_Channels?>"
                                   "<DMX_Num_Channels>30</DMX_Num_Channels><?Modbus_TCP_Slave_IP1 y?>"
                                   "<Modbus_TCP_Slave_IP1>10</Modbus_TCP_Slave_IP1></Par_Gen>");
    const ParGenSettings settings = Read_ParGen_Settings(pargen);
    // The DMX_DMX text "0" reads as DMX_In.
    EXPECT_EQ(settings.DMX_DMX, DMX_In);
    EXPECT_EQ(settings.Edit(ParGenEdit::DMX_Num_Channels), "30");
    EXPECT_EQ(Read_Channel_Count(pargen), 30);
    // none.xml is never written, so the bank takes its slave address and channel count from
    // ParGen.xml alone.
    const CompiledBank bank = Read_Project_Bank(pargen, folder.Path() / "none.xml");
    EXPECT_EQ(bank.Record.Slave_IP[0], 10);
    EXPECT_EQ(bank.Record.DMX_In_Channels, 30);

    const fs::path settings_file = folder.Write(
        "Ordinor.xml", "<Conf_Settings><?lastlang?><lastlang><?language x?><language>Deutsch</language>"
                       "</lastlang><lastinternet><?enable_internet?><enable_internet>1</enable_internet>"
                       "</lastinternet></Conf_Settings>");
    const StoredSettings stored = Read_Settings_File(settings_file);
    EXPECT_EQ(stored.Settings.Language, "Deutsch");
    EXPECT_TRUE(stored.Settings.Enable_Internet);
    EXPECT_FALSE(stored.Damaged);
}

} // namespace
} // namespace ordinor
