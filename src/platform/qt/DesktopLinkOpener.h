/*
 * Opens links through the desktop, passing on only http and https addresses.
 */
#pragma once
#include "core/common/LinkOpener.h"

namespace ordinor {

class DesktopLinkOpener final : public LinkOpener {
public:
    void Open_Link(const std::string& url) override;
};

} // namespace ordinor
