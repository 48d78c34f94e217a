// Opens an address with the desktop's default handler (a web page in the browser, a folder in the
// file manager).
#pragma once

#include <QUrl>

namespace rythmora {

class UrlOpener {
  public:
    virtual ~UrlOpener() = default;
    // False when no handler took the address.
    virtual bool openUrl(const QUrl &url) = 0;
};

// QDesktopServices: xdg-open or the desktop portal.
class DesktopUrlOpener final : public UrlOpener {
  public:
    bool openUrl(const QUrl &url) override;
};

} // namespace rythmora
