/*
 * Starts the Qt application and returns the configurator's exit code.
 */
#include "gui/app/Configurator.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    return ordinor::Run_Configurator(application);
}
