#include "DesktopLinkOpener.h"

#include <QDesktopServices>
#include <QUrl>

namespace ordinor {

void DesktopLinkOpener::Open_Link(const std::string& url) {
    // Only web addresses are handed on, so a link can never start a local program.
    QUrl address(QString::fromStdString(url), QUrl::StrictMode);
    if (address.isValid() && (address.scheme() == "https" || address.scheme() == "http"))
        QDesktopServices::openUrl(address);
}

} // namespace ordinor
