#include "Configurator.h"

#include "UOrdinoreFirmWare.h"
#include "core/app/AppFolders.h"
#include "gui/common/Look.h"
#include "platform/DesktopLinkOpener.h"
#include "platform/ProgramFile.h"

#include <QApplication>
#include <QTimer>

namespace ordinor {

int Run_Configurator(QApplication& application, std::function<void(TFOrdinoreFirmWare&)> on_shown) {
    application.setApplicationDisplayName("Ordinor");
    Apply_Window_Font(application);
    DesktopLinkOpener links;
    TFOrdinoreFirmWare main_window(AppFolders::From_Program_File(Running_Program_File()), links);
    main_window.show();
    if (on_shown)
        QTimer::singleShot(0, &main_window, [&] { on_shown(main_window); });
    return application.exec();
}

} // namespace ordinor
