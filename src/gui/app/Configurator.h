#pragma once
#include <functional>

class QApplication;

namespace ordinor {

struct AppFolders;
class TFOrdinoreFirmWare;

// The exit code of a start refused because the configurator already runs from the same folder.
inline constexpr int Already_Running_Exit_Code = 1;

// Starts the configurator in the running application: folders from the program file, the main window
// (which creates the dialogs), then the message loop. `on_created` sees the main window before it is
// shown (the start-up benchmark watches for its first paint there).
int Run_Configurator(QApplication& application,
                     const std::function<void(TFOrdinoreFirmWare&)>& on_created = {});

// The same from given folders. A second start on a folder whose configurator still runs says so and
// ends with Already_Running_Exit_Code, touching nothing there.
int Run_Configurator(QApplication& application, const AppFolders& folders,
                     const std::function<void(TFOrdinoreFirmWare&)>& on_created);

} // namespace ordinor
