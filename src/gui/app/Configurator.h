#pragma once
#include <functional>

class QApplication;

namespace ordinor {

struct AppFolders;
struct ProgramFile;
class TFOrdinoreFirmWare;

// The exit code of a start refused because the configurator already runs from the same folder.
inline constexpr int Already_Running_Exit_Code = 1;

// The exit code of a start refused because the system could not name the program file, so the program's
// folder is unknown.
inline constexpr int Program_Folder_Unknown_Exit_Code = 1;

// Starts the configurator in the running application: folders from the program file, the main window
// (which creates the dialogs), then the message loop. `on_created` sees the main window before it is
// shown (the start-up benchmark watches for its first paint there).
int Run_Configurator(QApplication& application,
                     const std::function<void(TFOrdinoreFirmWare&)>& on_created = {});

// The same from the program file the system named. When it named none, a message box says why and the
// start ends with Program_Folder_Unknown_Exit_Code, touching no folder.
int Run_Configurator(QApplication& application, const ProgramFile& program,
                     const std::function<void(TFOrdinoreFirmWare&)>& on_created);

// The same from given folders. A second start on a folder whose configurator still runs says so and
// ends with Already_Running_Exit_Code, touching nothing there.
int Run_Configurator(QApplication& application, const AppFolders& folders,
                     const std::function<void(TFOrdinoreFirmWare&)>& on_created);

} // namespace ordinor
