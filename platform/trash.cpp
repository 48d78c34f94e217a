#include "platform/trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace rythmora {

bool moveItemToTrash(const QString &path) {
    // Without the data folder Qt reports success yet drops the item into the working folder.
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataFolder.isEmpty() || !QDir().mkpath(dataFolder)) return false;
    QString inTrash;
    if (!QFile::moveToTrash(path, &inTrash)) return false;
    return QFileInfo(inTrash).isAbsolute();
}

} // namespace rythmora
