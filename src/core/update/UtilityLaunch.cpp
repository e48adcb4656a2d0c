#include "UtilityLaunch.h"

#include "UpdateParameters.h"
#include "core/common/PathText.h"

namespace ordinor {

namespace fs = std::filesystem;

namespace {

// Anything in the name's place counts: a file that is there but cannot be run is reported by the start
// with the system's reason, which says more than "missing".
bool Present(const fs::path& file) {
    std::error_code ignored;
    return fs::exists(fs::symlink_status(file, ignored));
}

} // namespace

fs::path Windows_Update_Utility_File(const fs::path& app_folder) {
    return app_folder / "Ethernet_Update.exe";
}

UtilityLaunch Choose_Update_Utility(const fs::path& app_folder, const std::optional<fs::path>& windows_host) {
    UtilityLaunch launch;
    const fs::path native = Update_Utility_File(app_folder);
    const fs::path windows = Windows_Update_Utility_File(app_folder);
    launch.Looked_For.push_back(native);
    if (windows != native)
        launch.Looked_For.push_back(windows);

    if (Present(native)) {
        launch.Program = native;
        launch.Utility = native;
        return launch;
    }
    if (windows != native && Present(windows)) {
        launch.Utility = windows;
        if (windows_host && !windows_host->empty()) {
            launch.Program = *windows_host;
            launch.Parameters = Path_To_Utf8(windows);
        } else {
            launch.Missing = UtilityMissing::Wine;
        }
        return launch;
    }
    launch.Utility = native;
    launch.Missing = UtilityMissing::Utility;
    return launch;
}

} // namespace ordinor
