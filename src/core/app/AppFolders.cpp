/*
 * Builds every program path from the folder the program file stands in, and creates the three
 * fixed subfolders there.
 */
#include "AppFolders.h"

#include "core/common/FileChecks.h"

namespace ordinor {

namespace fs = std::filesystem;

AppFolders AppFolders::From_Program_File(const fs::path& program_file) {
    return From_Folder(program_file.parent_path());
}

AppFolders AppFolders::From_Folder(const fs::path& folder) {
    AppFolders folders;
    // No trailing separator, but a root keeps its own ("/").
    fs::path app = folder.lexically_normal();
    // A trailing separator leaves an empty file name: "app/" becomes "app". A root has no relative
    // path, so "/" stays as it is.
    if (app.has_relative_path() && !app.has_filename())
        app = app.parent_path();
    folders.App_Folder = app;
    folders.Master_Folder = app / "MASTER";
    folders.Projects_Folder = app / "PROJECTS";
    folders.Language_Folder = app / "LANGUAGE";
    folders.Settings_File = app / "Ordinor.xml";
    return folders;
}

void AppFolders::Create_Folders() const {
    for (const fs::path* folder : {&Master_Folder, &Projects_Folder, &Language_Folder}) {
        // Each folder's error is dropped on its own, so one failure does not stop the other
        // folders from being created.
        std::error_code ignored;
        fs::create_directory(*folder, ignored);
    }
}

bool Is_Writable_Folder(const fs::path& folder) {
    return Can_Create_File_In(folder);
}

} // namespace ordinor
