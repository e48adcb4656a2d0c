#pragma once
// Shared pieces of the window tests: a program folder of its own and a link opener that records.
#include "core/common/LinkOpener.h"

#include <string>
#include <vector>

namespace ordinor::test {

class RecordingLinkOpener final : public LinkOpener {
public:
    void Open_Link(const std::string& url) override { Opened.push_back(url); }
    std::vector<std::string> Opened;
};

} // namespace ordinor::test
