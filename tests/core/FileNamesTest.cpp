// Names with letters outside ASCII, from the user or from the disk, reach the right files on every
// system; on Windows they travel as UTF-16, never through the ANSI code page.
#include "core/app/ActiveProject.h"
#include "core/app/AppFolders.h"
#include "core/common/FileError.h"
#include "core/common/PathText.h"
#include "core/common/WholeFile.h"
#include "core/image/ConfigImage.h"
#include "core/lang/LanguageFile.h"
#include "core/options/LanguageList.h"
#include "core/project/ProjectStore.h"
#include "core/update/UpdateParameters.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace ordinor {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

// "Bühne", "Français", and letters no single ANSI code page holds together.
const std::string Buehne = "B\xC3\xBChne";
// The literal is split because a hex escape takes in every hex digit after it, so "\xA7a" would be
// read as one escape; ending the piece after "\xA7" keeps "a" a letter of its own.
const std::string Francais = "Fran\xC3\xA7"
                             "ais";
const std::string Mixed = "\xCE\xA9 \xE6\x97\xA5 \xC3\xA9";

// Path_From_Utf8 and Path_To_Utf8 must be exact inverses for each name, and the path's own
// u8string must hold the same bytes, so no step may pass through a narrow code page.
TEST(FileNamesTest, PathsCarryEveryLetterBothWays) {
    for (const std::string& name : {Buehne, Francais, Mixed}) {
        const fs::path path = Path_From_Utf8(name);
        EXPECT_EQ(Path_To_Utf8(path), name);
        // Compared whole: the libraries' printers know no char8_t strings.
        EXPECT_TRUE(path.u8string() == std::u8string(name.begin(), name.end())) << name;
    }
}

// One non-ASCII project name is followed through creating, listing, restoring and compiling; each
// step builds its path from the UTF-8 name, so a lossy conversion anywhere would make a later step
// miss the folder an earlier one made.
TEST(FileNamesTest, AProjectNamedBuehneIsCreatedListedOpenedAndCompiled) {
    TempFolder folder;
    const AppFolders folders = AppFolders::From_Folder(folder.Path());
    folders.Create_Folders();
    ASSERT_EQ(Create_Project(folders, Buehne), NewProjectResult::Created);
    EXPECT_TRUE(fs::is_directory(folders.Projects_Folder / Path_From_Utf8(Buehne) / "bin"));
    EXPECT_EQ(List_Projects(folders.Projects_Folder), std::vector<std::string>{Buehne});

    ActiveProject project;
    project.Project_Name = Buehne;
    // Asserted, because Set_Files and every check after it work from the Project_Folder that
    // Restore finds from the name.
    ASSERT_TRUE(project.Restore(folders));
    project.Set_Files();
    EXPECT_EQ(project.Project_Folder.filename(), Path_From_Utf8(Buehne));

    // Defaults only: the image is still written, under the project's own name.
    const fs::path bank = Bank_File(project.Project_Folder);
    // The size is checked both from the file system and through Read_Regular_File, so the image is
    // reached by its non-ASCII path both ways.
    Save_Bank(bank, Compile_Bank(project.ParGen_File, project.DMX_Default_File));
    EXPECT_EQ(fs::file_size(bank), Image_Size);
    const std::string bytes = Read_Regular_File(bank, Image_File_Limit);
    EXPECT_EQ(bytes.size(), Image_Size);
}

TEST(FileNamesTest, ALanguageFileNamedFrancaisIsListedAndRead) {
    TempFolder folder;
    folder.Write("LANGUAGE/English.lng", "STR15 = New\r\n");
    const fs::path file = folder.Path() / "LANGUAGE" / Path_From_Utf8(Francais + ".lng");
    // The file is made through Replace_File_Atomically with a path built by Path_From_Utf8, so its
    // name on disk comes from the same conversion the listing and the loader use.
    Replace_File_Atomically(file, "\xEF\xBB\xBFSTR15 = Nouvelle configuration\r\n");

    const std::vector<std::string> files = List_Language_Files(folder.Path() / "LANGUAGE");
    EXPECT_EQ(files, (std::vector<std::string>{"English.lng", Francais + ".lng"}));

    StringTable table;
    std::string language = Francais;
    // Load_Language rewrites `language` when it cannot use the named file (see LoadLanguageTest),
    // so the name staying Francais shows the file was found by its UTF-8 name.
    Load_Language(table, language, folder.Path() / "LANGUAGE");
    EXPECT_EQ(language, Francais);
    EXPECT_EQ(table[15], "Nouvelle configuration");
}

TEST(FileNamesTest, ErrorsNameTheFileInUtf8) {
    TempFolder folder;
    // The folder does not exist, so the read fails; the check below holds only if FileError's text
    // carries this mixed-script path as UTF-8.
    const fs::path missing = folder.Path() / Path_From_Utf8(Mixed) / "ParGen.xml";
    try {
        Read_Regular_File(missing, ParGen_File_Limit);
        FAIL() << "no FileError";
    } catch (const FileError& error) {
        EXPECT_NE(std::string(error.what()).find(Mixed), std::string::npos) << error.what();
    }
}

// The XML must name the image as the UTF-8 form of project folder/bin/bank.bin, and the project
// name must appear in UTF-8 as well.
TEST(FileNamesTest, TheParameterFileNamesTheImagesInUtf8) {
    UpdateParameters parameters;
    parameters.Address_Boxes = {"127", "0", "0", "1"};
    parameters.Master_Folder = Path_From_Utf8("/" + Mixed) / "MASTER";
    parameters.Project_Folder = Path_From_Utf8("/" + Mixed) / "PROJECTS" / Path_From_Utf8(Buehne);
    const std::string xml = Ethernet_Update_Xml(parameters);
    EXPECT_NE(xml.find(Path_To_Utf8(parameters.Project_Folder / "bin" / "bank.bin")), std::string::npos)
        << xml;
    EXPECT_NE(xml.find(Buehne), std::string::npos) << xml;
}

} // namespace
} // namespace ordinor
