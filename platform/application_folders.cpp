#include "platform/application_folders.h"

#include <QDir>
#include <QStandardPaths>

namespace rythmora {

QString applicationDataFolder() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir::tempPath();
    return QDir::cleanPath(base + QLatin1Char('/') + kApplicationFolderName);
}

} // namespace rythmora
