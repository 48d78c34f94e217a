// How the application reads a file or folder URL as a path.
#pragma once

#include <QDir>
#include <QString>
#include <QUrl>

namespace rythmora {

// The clean local path a URL names; empty for anything that is not a local file.
inline QString localPath(const QUrl &url) {
    if (!url.isLocalFile()) return {};
    const QString path = url.toLocalFile();
    return path.isEmpty() ? QString() : QDir::cleanPath(path);
}

// How a URL is named to the user: its clean local path, or the URL itself when it is not local.
inline QString shownPath(const QUrl &url) {
    return url.isLocalFile() ? localPath(url) : url.toDisplayString();
}

} // namespace rythmora
