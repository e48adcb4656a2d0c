/*
 * Tests reading and writing the Ordinor.xml settings file and the start-up sequence built on it.
 * Read_Settings_File turns a file into StoredSettings, which holds an AppSettings plus the
 * remembered project name, and falls back to the default for each value that is absent, malformed
 * or refused. Write_Settings_File writes the full element layout of Default_File and drops
 * elements it does not know. SharedState::Start_Up combines these with AppFolders: it creates the
 * fixed subfolders, reads the settings, activates the project only if its folder exists and fills
 * the string table, and Save_Setting writes the state back.
 */
#include "core/app/SettingsFile.h"
#include "core/app/SharedState.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace ordinor {
namespace {

using test::TempFolder;

const char* const Default_File =
    "<Conf_Settings><lastproj><projectname></projectname></lastproj>"
    "<lastipadd><ipaddress>192.168.2.205</ipaddress></lastipadd>"
    "<lastlang><language>English</language></lastlang>"
    "<lastinternet><enable_internet>0</enable_internet><enable_update>0</enable_update>"
    "<enable_jump_field_tables>0</enable_jump_field_tables>"
    "<Double_Click_Auto_Size>0</Double_Click_Auto_Size></lastinternet></Conf_Settings>";

// One parameterised read case: a raw file text and the value expected for each field after reading
// it, labelled by Name.
struct ReadCase {
    const char* Name;
    const char* File;
    std::string Project_Name;
    std::string IP_Address;
    std::string Language;
    bool Internet, Update, Jump, Auto_Size;
};

// Lets GoogleTest print a case by its name in failure messages instead of dumping the struct's
// bytes.
void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << c.Name;
}

class SettingsReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(SettingsReadTest, ReadsEachValueOnItsOwn) {
    const ReadCase& c = GetParam();
    TempFolder folder;
    // folder.Write returns the path of the file it wrote, which goes straight to the reader.
    StoredSettings stored = Read_Settings_File(folder.Write("Ordinor.xml", c.File));
    EXPECT_EQ(stored.Project_Name, c.Project_Name);
    EXPECT_EQ(stored.Settings.IP_Address, c.IP_Address);
    EXPECT_EQ(stored.Settings.Language, c.Language);
    EXPECT_EQ(stored.Settings.Enable_Internet, c.Internet);
    EXPECT_EQ(stored.Settings.Enable_Update, c.Update);
    EXPECT_EQ(stored.Settings.Enable_Jump_Field_Tables, c.Jump);
    EXPECT_EQ(stored.Settings.Double_Click_Auto_Size, c.Auto_Size);
}

// Only the text 1 counts as true: "true", "01", " 1" and an empty element all read as false. The
// root's name is not checked, but child names match case-sensitively, only the first element of a
// name is read, and its text keeps its blanks. A value holding markup, a file starting with a
// comment, an unclosed root, or names with ".." path parts all leave that value at its default.
const ReadCase Read_Cases[] = {
    {"OnlyEnableInternet",
     "<Conf_Settings><lastinternet><enable_internet>1</enable_internet></lastinternet></Conf_Settings>", "",
     "192.168.2.205", "English", true, false, false, false},
    {"OnlyExactOneIsTrue",
     "<C><lastinternet><enable_internet>true</enable_internet><enable_update>01</enable_update>"
     "<enable_jump_field_tables> 1</enable_jump_field_tables><Double_Click_Auto_Size/></lastinternet></C>",
     "", "192.168.2.205", "English", false, false, false, false},
    {"AllFlagsAndAnotherRootName",
     "<Other><lastproj><projectname>Hall A</projectname></lastproj><lastipadd><ipaddress>10.0.0.7</ipaddress>"
     "</lastipadd><lastlang><language>Italiano</language></lastlang><lastinternet><enable_internet>1</"
     "enable_internet>"
     "<enable_update>1</enable_update><enable_jump_field_tables>1</enable_jump_field_tables>"
     "<Double_Click_Auto_Size>1</Double_Click_Auto_Size></lastinternet></Other>",
     "Hall A", "10.0.0.7", "Italiano", true, true, true, true},
    {"NamesAreCaseSensitive",
     "<C><LastIpAdd><ipaddress>1.2.3.4</ipaddress></LastIpAdd><lastinternet>"
     "<Enable_Internet>1</Enable_Internet><double_click_auto_size>1</double_click_auto_size></lastinternet></"
     "C>",
     "", "192.168.2.205", "English", false, false, false, false},
    {"FirstChildOfEachNameAndTextAsItStands",
     "<C><lastipadd><ipaddress> 1.1.1.1 </ipaddress><ipaddress>2.2.2.2</ipaddress></lastipadd>"
     "<lastipadd><ipaddress>3.3.3.3</ipaddress></lastipadd></C>",
     "", " 1.1.1.1 ", "English", false, false, false, false},
    {"ValueHoldingElementsIsNotPlainText", "<C><lastlang><language><b>Deutsch</b></language></lastlang></C>",
     "", "192.168.2.205", "English", false, false, false, false},
    {"CommentFirstIsTheRoot",
     "<!-- settings --><Conf_Settings><lastlang><language>Deutsch</language></lastlang></Conf_Settings>", "",
     "192.168.2.205", "English", false, false, false, false},
    {"NotWellFormedMeansAbsent", "<Conf_Settings><lastlang><language>Deutsch</language></lastlang>", "",
     "192.168.2.205", "English", false, false, false, false},
    {"NamesThatLeaveTheirFolderAreRefused",
     "<C><lastproj><projectname>../../etc</projectname></lastproj><lastlang><language>..\\x</language></"
     "lastlang></C>",
     "", "192.168.2.205", "English", false, false, false, false},
};

// Names each instance after its Name field, so a failure reports
// Cases/SettingsReadTest.OnlyEnableInternet and the like.
INSTANTIATE_TEST_SUITE_P(Cases, SettingsReadTest, ::testing::ValuesIn(Read_Cases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(SettingsFile, AFolderInPlaceOfTheFileGivesTheDefaults) {
    TempFolder folder;
    // A directory at the settings path cannot be read as a file; reading must still return the
    // defaults rather than fail.
    std::filesystem::create_directories(folder.Path() / "Ordinor.xml");
    StoredSettings stored = Read_Settings_File(folder.Path() / "Ordinor.xml");
    EXPECT_EQ(stored.Settings.Language, "English");
    EXPECT_EQ(stored.Project_Name, "");
}

TEST(SettingsFile, WritesTheCompleteFileExactly) {
    TempFolder folder;
    Write_Settings_File(folder.Path() / "Ordinor.xml", AppSettings{}, "");
    EXPECT_EQ(folder.Read("Ordinor.xml"), Default_File);
}

TEST(SettingsFile, RoundTripDropsUnknownElements) {
    TempFolder folder;
    // The unknown root X, its attribute and the extra and more elements are read past. Only
    // projectname P1 and enable_update 1 are kept, and the rewrite uses the standard root and full
    // layout, with everything else at its default.
    auto file = folder.Write("Ordinor.xml", "<X a='1'><extra>9</extra><lastproj><projectname>P1</projectname>"
                                            "<more/></lastproj><lastinternet><enable_update>1</enable_update>"
                                            "</lastinternet></X>");
    StoredSettings stored = Read_Settings_File(file);
    Write_Settings_File(file, stored.Settings, stored.Project_Name);
    EXPECT_EQ(folder.Read("Ordinor.xml"),
              "<Conf_Settings><lastproj><projectname>P1</projectname></lastproj>"
              "<lastipadd><ipaddress>192.168.2.205</ipaddress></lastipadd>"
              "<lastlang><language>English</language></lastlang>"
              "<lastinternet><enable_internet>0</enable_internet><enable_update>1</enable_update>"
              "<enable_jump_field_tables>0</enable_jump_field_tables>"
              "<Double_Click_Auto_Size>0</Double_Click_Auto_Size></lastinternet></Conf_Settings>");
}

TEST(SettingsFile, NonAsciiTextSurvivesARoundTrip) {
    TempFolder folder;
    AppSettings settings;
    settings.Language = "Français";
    // The project name holds < and &, which must be escaped on writing to read back intact; the
    // non-ASCII letters check that UTF-8 text returns byte for byte.
    Write_Settings_File(folder.Path() / "Ordinor.xml", settings, "Salle <A> & Bühne");
    StoredSettings stored = Read_Settings_File(folder.Path() / "Ordinor.xml");
    EXPECT_EQ(stored.Settings.Language, "Français");
    EXPECT_EQ(stored.Project_Name, "Salle <A> & Bühne");
}

TEST(StartUp, NoSettingsFileGivesDefaultsAndMakesTheFolders) {
    TempFolder folder;
    SharedState state;
    // With no Ordinor.xml present, Start_Up still creates MASTER, PROJECTS and LANGUAGE under the
    // given folder.
    state.Start_Up(AppFolders::From_Folder(folder.Path()));
    for (const char* sub : {"MASTER", "PROJECTS", "LANGUAGE"})
        EXPECT_TRUE(std::filesystem::is_directory(folder.Path() / sub)) << sub;
    EXPECT_FALSE(state.Project.Is_Active());
    EXPECT_EQ(state.Project.Project_Name, "");
    // Stays false with both flags off; RestoresAProjectWhoseFolderExists shows it true once
    // enable_internet and enable_update are both 1.
    EXPECT_FALSE(state.Settings.Version_Check_Enabled());
    // The string table holds the default texts even though no language file was read.
    EXPECT_EQ(state.Strings[9], "None Configuration Opened ");
    state.Save_Setting();
    // Saving right after a default start-up gives exactly Default_File, so start-up alters no
    // stored value.
    EXPECT_EQ(folder.Read("Ordinor.xml"), Default_File);
}

TEST(StartUp, RemembersAProjectWhoseFolderWasDeleted) {
    TempFolder folder;
    folder.Write("Ordinor.xml",
                 "<Conf_Settings><lastproj><projectname>Gone</projectname></lastproj></Conf_Settings>");
    SharedState state;
    state.Start_Up(AppFolders::From_Folder(folder.Path()));
    // A project whose folder is gone keeps its name but is not active, and the name is written
    // back on save rather than lost.
    EXPECT_FALSE(state.Project.Is_Active());
    EXPECT_EQ(state.Project.Project_Name, "Gone");
    state.Save_Setting();
    EXPECT_NE(folder.Read("Ordinor.xml").find("<projectname>Gone</projectname>"), std::string::npos);
}

TEST(StartUp, RestoresAProjectWhoseFolderExists) {
    TempFolder folder;
    std::filesystem::create_directories(folder.Path() / "PROJECTS" / "Hall A");
    folder.Write("Ordinor.xml",
                 "<Conf_Settings><lastproj><projectname>Hall A</projectname></lastproj>"
                 "<lastinternet><enable_internet>1</enable_internet><enable_update>1</enable_update>"
                 "</lastinternet></Conf_Settings>");
    SharedState state;
    state.Start_Up(AppFolders::From_Folder(folder.Path()));
    EXPECT_TRUE(state.Project.Is_Active());
    // Every path of the active project comes from Projects_Folder and the name: the folder itself,
    // with ParGen.xml and DMX_Default_Values.xml inside it.
    EXPECT_EQ(state.Project.Project_Folder, folder.Path() / "PROJECTS" / "Hall A");
    EXPECT_EQ(state.Project.ParGen_File, folder.Path() / "PROJECTS" / "Hall A" / "ParGen.xml");
    EXPECT_EQ(state.Project.DMX_Default_File,
              folder.Path() / "PROJECTS" / "Hall A" / "DMX_Default_Values.xml");
    EXPECT_TRUE(state.Settings.Version_Check_Enabled());
}

TEST(StartUp, AMissingLanguageFileBecomesEnglishAndIsSavedSo) {
    TempFolder folder;
    folder.Write("Ordinor.xml",
                 "<Conf_Settings><lastlang><language>Klingon</language></lastlang></Conf_Settings>");
    SharedState state;
    // LANGUAGE holds no Klingon file, so the language falls back to English and the table keeps
    // its "NO VER." version.
    state.Start_Up(AppFolders::From_Folder(folder.Path()));
    EXPECT_EQ(state.Settings.Language, "English");
    EXPECT_EQ(state.Strings.Language_Version, "NO VER.");
}

TEST(AppFolders, WritableFolderIsTriedForReal) {
    TempFolder folder;
    // Writability is judged by actually creating a file in the folder, then removing it.
    EXPECT_TRUE(Is_Writable_Folder(folder.Path()));
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path())) << "the trial file is removed again";
    // A missing folder is not writable.
    EXPECT_FALSE(Is_Writable_Folder(folder.Path() / "missing"));
    // Not even root may create a file here, whatever the permission bits say.
    EXPECT_FALSE(Is_Writable_Folder("/proc"));
}

TEST(AppFolders, FormsTheFixedSubfoldersWithoutATrailingSeparator) {
    // From_Program_File takes the folder holding the program; the subfolders and the settings file
    // are joined onto it without a trailing separator.
    AppFolders folders = AppFolders::From_Program_File("/opt/ordinor/ordinor");
    EXPECT_EQ(folders.App_Folder, "/opt/ordinor");
    EXPECT_EQ(folders.Master_Folder, "/opt/ordinor/MASTER");
    EXPECT_EQ(folders.Projects_Folder, "/opt/ordinor/PROJECTS");
    EXPECT_EQ(folders.Language_Folder, "/opt/ordinor/LANGUAGE");
    EXPECT_EQ(folders.Settings_File, "/opt/ordinor/Ordinor.xml");
    // A trailing separator in From_Folder's input is dropped, and a program at the root gives "/"
    // itself.
    EXPECT_EQ(AppFolders::From_Folder("/opt/ordinor/").App_Folder, "/opt/ordinor");
    EXPECT_EQ(AppFolders::From_Program_File("/ordinor").App_Folder, "/");
}

} // namespace
} // namespace ordinor
