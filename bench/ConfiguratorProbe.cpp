// The configurator's own start-up, ended at the first paint of its main window.
#include "FirstPaint.h"
#include "gui/app/Configurator.h"
#include "gui/app/UOrdinoreFirmWare.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    return ordinor::Run_Configurator(application, [](ordinor::TFOrdinoreFirmWare& window) {
        new ordinor::bench::QuitOnFirstPaint(&window);
    });
}
