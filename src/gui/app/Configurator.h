#pragma once
#include <functional>

class QApplication;

namespace ordinor {

class TFOrdinoreFirmWare;

// Starts the configurator in the running application: folders from the program file, the main window
// (which creates the dialogs), then the message loop. `on_shown` runs once the main window has been
// painted for the first time (the start-up benchmark stops its clock there).
int Run_Configurator(QApplication& application, std::function<void(TFOrdinoreFirmWare&)> on_shown = {});

} // namespace ordinor
