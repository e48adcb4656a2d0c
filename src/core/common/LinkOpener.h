#pragma once
#include <string>

namespace ordinor {

// Opens a web address with the desktop's default handler. Failures are not reported: a link that does
// not open is not an error of the configurator.
class LinkOpener {
public:
    virtual ~LinkOpener() = default;
    virtual void Open_Link(const std::string& url) = 0;
};

} // namespace ordinor
