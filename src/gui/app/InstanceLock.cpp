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
constexpr const char* Lock_File_Name = "Ordinor.lock";
} // namespace

InstanceLock::InstanceLock(const std::filesystem::path& app_folder)
    : lock_(QString::fromStdU16String((app_folder / Lock_File_Name).u16string())) {
    // A configurator may run for days: only a lock whose program has ended is taken over.
    lock_.setStaleLockTime(0);
    acquired_ = lock_.tryLock(0) || lock_.error() != QLockFile::LockFailedError;
}

void Show_Already_Running(const AppFolders& folders) {
    StringTable strings;
    std::string language = Read_Settings_File(folders.Settings_File).Settings.Language;
    Load_Language(strings, language, folders.Language_Folder);
    Messages::Show_Error(nullptr, Text(strings, Str_Already_Running) +
                                      QString::fromStdU16String(folders.App_Folder.u16string()));
}

} // namespace ordinor
