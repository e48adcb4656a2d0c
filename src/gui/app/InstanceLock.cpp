/*
 * Places the lock file in the program folder and shows the two start-up messages about it. Each
 * message builds its own StringTable from the language the settings file names, because it runs
 * before any window has loaded texts. The message is the table entry followed by the path. The
 * FolderLock member holds the lock for the InstanceLock's lifetime.
 */
#include "InstanceLock.h"

#include "core/app/AppFolders.h"
#include "core/app/SettingsFile.h"
#include "core/lang/LanguageFile.h"
#include "gui/common/Messages.h"
#include "gui/common/Texts.h"

#include <QString>

namespace ordinor {

namespace {
constexpr int Str_Already_Running = 29;
constexpr int Str_Lock_Moved_Aside = 30;

// The texts in the language the settings name, before any window has loaded them.
StringTable Start_Up_Strings(const AppFolders& folders) {
    StringTable strings;
    std::string language = Read_Settings_File(folders.Settings_File).Settings.Language;
    Load_Language(strings, language, folders.Language_Folder);
    return strings;
}
} // namespace

std::filesystem::path Lock_File(const std::filesystem::path& app_folder) {
    return app_folder / "Ordinor.lock";
}

// The lock is taken as lock_ is constructed and lasts as long as this object.
InstanceLock::InstanceLock(const std::filesystem::path& app_folder) : lock_(Lock_File(app_folder)) {}

void Show_Already_Running(const AppFolders& folders) {
    const StringTable strings = Start_Up_Strings(folders);
    Messages::Show_Error(nullptr, Text(strings, Str_Already_Running) + Path_Text(Lock_File(folders.App_Folder)));
}

void Show_Lock_Moved_Aside(const AppFolders& folders, const std::filesystem::path& kept_as) {
    const StringTable strings = Start_Up_Strings(folders);
    Messages::Show_Warning(nullptr, Text(strings, Str_Lock_Moved_Aside) + Path_Text(kept_as));
}

} // namespace ordinor
