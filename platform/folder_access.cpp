#include "platform/folder_access.h"

#include "platform/application_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>

namespace rythmora {

namespace {

// The folder and its missing parents; a folder made here for the user alone when asked.
void createFolder(const QString &path, bool privateToUser) {
    if (path.isEmpty() || QFileInfo(path).isDir()) return;
    if (!QDir().mkpath(path)) return;
    // mkdir's mode is narrowed by the umask only, never widened: set it exactly.
    if (privateToUser) ::chmod(QFile::encodeName(path).constData(), S_IRWXU);
}

} // namespace

QString SystemFolderAccess::downloadsFolder() const {
    const QString path = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (path.isEmpty() || !QDir::isAbsolutePath(path)) return {};
    return QDir::cleanPath(path);
}

QString SystemFolderAccess::applicationFilesFolder() const {
    return applicationDataFolder() + QStringLiteral("/Files");
}

bool SystemFolderAccess::isUsableFolder(const QString &path) const {
    // A relative path would depend on the working folder of the moment.
    if (path.isEmpty() || !QDir::isAbsolutePath(path)) return false;
    const QFileInfo info(path);
    return info.exists() && info.isDir() && info.isWritable();
}

DefaultFilesFolder defaultFilesFolder(const FolderAccess &folders) {
    const QString downloads = folders.downloadsFolder();
    if (!downloads.isEmpty()) {
        if (!folders.isUsableFolder(downloads)) createFolder(downloads, false);
        if (folders.isUsableFolder(downloads)) return {QDir::cleanPath(downloads), true};
    }
    const QString own = QDir::cleanPath(folders.applicationFilesFolder());
    if (!folders.isUsableFolder(own)) createFolder(own, true);
    // Even when it cannot be made, a write there fails and says so; it never lands in /tmp.
    return {own, false};
}

} // namespace rythmora
