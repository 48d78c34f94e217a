#include "platform/application_folders.h"

#include <QDir>
#include <QStandardPaths>

namespace rythmora {

QString applicationDataFolder() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Never the temporary folder: the system empties it, and every user can read it.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(base + QLatin1Char('/') + kApplicationFolderName);
}

} // namespace rythmora
