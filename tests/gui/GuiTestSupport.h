#pragma once
// Shared pieces of the window tests: a program folder of its own and a link opener that records.
#include "core/common/LinkOpener.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace ordinor::test {

class RecordingLinkOpener final : public LinkOpener {
public:
    void Open_Link(const std::string& url) override { Opened.push_back(url); }
    std::vector<std::string> Opened;
};

// Makes `link` a symbolic link to the folder `target`; the system's reason when it cannot (Wine makes no
// symbolic links, nor does Windows without the privilege), empty when it did.
inline std::string Directory_Link_Refused(const std::filesystem::path& target,
                                          const std::filesystem::path& link) {
    std::error_code error;
    std::filesystem::create_directory_symlink(target, link, error);
    return error ? error.message() : std::string();
}

} // namespace ordinor::test
