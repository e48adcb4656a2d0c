#include "Configurator.h"

#include "UOrdinoreFirmWare.h"
#include "core/app/AppFolders.h"
#include "gui/common/Look.h"
#include "platform/ProgramFile.h"
#include "platform/qt/DesktopLinkOpener.h"

#include <QApplication>

namespace ordinor {

int Run_Configurator(QApplication& application, const std::function<void(TFOrdinoreFirmWare&)>& on_created) {
    // A display name would be appended to every caption; the captions are ours to the letter.
    application.setApplicationName("Ordinor");
    Apply_Window_Font(application);
    DesktopLinkOpener links;
    TFOrdinoreFirmWare main_window(AppFolders::From_Program_File(Running_Program_File()), links);
    if (on_created)
        on_created(main_window);
    main_window.show();
    return application.exec();
}

} // namespace ordinor
