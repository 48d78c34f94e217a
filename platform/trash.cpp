#include "platform/trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace rythmora {

namespace {

// The home Trash, made when missing; false when it cannot be (its place taken by a file, no
// data folder). Qt falls back on it for any volume without a Trash of its own, and when it
// cannot make it either, Qt 6.4 moves the item into "files" under the working folder instead.
bool homeTrashIsUsable() {
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataFolder.isEmpty() || !QFileInfo(dataFolder).isAbsolute()) return false;
    const QString trash = dataFolder + QStringLiteral("/Trash");
    for (const QString &folder : {trash + QStringLiteral("/files"), trash + QStringLiteral("/info")})
        if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) return false;
    return true;
}

} // namespace

bool moveItemToTrash(const QString &path) {
    if (!QFileInfo(path).isAbsolute() || !homeTrashIsUsable()) return false;
    QString inTrash;
    const bool moved = QFile::moveToTrash(path, &inTrash);
    if (!inTrash.isEmpty() && !QFileInfo(inTrash).isAbsolute()) {
        // Put back what went into the working folder rather than into a Trash.
        QFile::rename(QDir::current().absoluteFilePath(inTrash), path);
        return false;
    }
    return moved && !inTrash.isEmpty();
}

} // namespace rythmora
