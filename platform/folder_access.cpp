#include "platform/folder_access.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace rythmora {

QString SystemFolderAccess::downloadsFolder() const {
    const QString path = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (path.isEmpty() || !QDir::isAbsolutePath(path)) return {};
    return QDir::cleanPath(path);
}

QString SystemFolderAccess::temporaryFolder() const { return QDir::cleanPath(QDir::tempPath()); }

bool SystemFolderAccess::isUsableFolder(const QString &path) const {
    // A relative path would depend on the working folder of the moment.
    if (path.isEmpty() || !QDir::isAbsolutePath(path)) return false;
    const QFileInfo info(path);
    return info.exists() && info.isDir() && info.isWritable();
}

} // namespace rythmora
