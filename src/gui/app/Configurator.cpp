#include "Configurator.h"

#include "InstanceLock.h"
#include "UOrdinoreFirmWare.h"
#include "core/app/AppFolders.h"
#include "gui/common/Look.h"
#include "gui/common/Messages.h"
#include "platform/ProgramFile.h"
#include "platform/qt/DesktopLinkOpener.h"

#include <QApplication>

namespace ordinor {

int Run_Configurator(QApplication& application, const std::function<void(TFOrdinoreFirmWare&)>& on_created) {
    return Run_Configurator(application, Running_Program_File(), on_created);
}

int Run_Configurator(QApplication& application, const ProgramFile& program,
                     const std::function<void(TFOrdinoreFirmWare&)>& on_created) {
    // Without its own folder the program would work in whatever folder it was started from.
    if (!program.Known()) {
        Messages::Show_Error(nullptr, QString::fromStdString(Program_Folder_Unknown_Text(program)));
        return Program_Folder_Unknown_Exit_Code;
    }
    return Run_Configurator(application, AppFolders::From_Program_File(program.File), on_created);
}

int Run_Configurator(QApplication& application, const AppFolders& folders,
                     const std::function<void(TFOrdinoreFirmWare&)>& on_created) {
    // A display name would be appended to every caption; the captions are ours to the letter.
    application.setApplicationName("Ordinor");
    Apply_Window_Font(application);
    const InstanceLock lock(folders.App_Folder);
    if (!lock.Acquired()) {
        Show_Already_Running(folders);
        return Already_Running_Exit_Code;
    }
    if (!lock.Moved_Aside().empty())
        Show_Lock_Moved_Aside(folders, lock.Moved_Aside());
    DesktopLinkOpener links;
    TFOrdinoreFirmWare main_window(folders, links);
    if (on_created)
        on_created(main_window);
    main_window.show();
    return application.exec();
}

} // namespace ordinor
