#include "platform/url_opener.h"

#include <QDesktopServices>

namespace rythmora {

bool DesktopUrlOpener::openUrl(const QUrl &url) { return url.isValid() && QDesktopServices::openUrl(url); }

} // namespace rythmora
