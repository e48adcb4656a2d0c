#pragma once
#include <functional>

class QApplication;

namespace ordinor {

class TFOrdinoreFirmWare;

// Starts the configurator in the running application: folders from the program file, the main window
// (which creates the dialogs), then the message loop. `on_created` sees the main window before it is
// shown (the start-up benchmark watches for its first paint there).
int Run_Configurator(QApplication& application,
                     const std::function<void(TFOrdinoreFirmWare&)>& on_created = {});

} // namespace ordinor
