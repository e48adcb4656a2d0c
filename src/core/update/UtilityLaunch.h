#pragma once
// Which program starts the update utility here. The maker ships it as a Windows program,
// Ethernet_Update.exe; on Linux a native Ethernet_Update is preferred, and the Windows one is started
// through Wine when it is the only one there.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ordinor {

enum class UtilityMissing {
    Nothing, // `Program` can be started
    Utility, // no utility file at all: `Looked_For` lists what was looked for
    Wine,    // only the Windows utility, and nothing here to start it with
};

struct UtilityLaunch {
    std::filesystem::path Program; // what is started; empty when something is missing
    std::string Parameters;        // its one argument, UTF-8 ("" for none)
    std::filesystem::path Utility; // the utility file that is (or would be) run
    std::vector<std::filesystem::path> Looked_For;
    UtilityMissing Missing = UtilityMissing::Nothing;
};

// The Windows utility's file in the program's folder, on every system.
std::filesystem::path Windows_Update_Utility_File(const std::filesystem::path& app_folder);

// `windows_host` is the program that starts Windows programs here (Wine), when there is one; it gets
// the Windows utility's full name as its one argument, so no shell ever reads it.
UtilityLaunch Choose_Update_Utility(const std::filesystem::path& app_folder,
                                    const std::optional<std::filesystem::path>& windows_host);

} // namespace ordinor
