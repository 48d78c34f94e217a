#include "platform/file_revealer.h"

#include "platform/platform_log.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

namespace rythmora {

FreedesktopFileRevealer::FreedesktopFileRevealer(std::shared_ptr<UrlOpener> folderOpener, QDBusConnection bus)
    : folderOpener_(std::move(folderOpener)), bus_(std::move(bus)) {}

void FreedesktopFileRevealer::revealFile(const QString &path) {
    if (path.isEmpty()) return;
    const QFileInfo file(path);
    const QUrl fileUrl = QUrl::fromLocalFile(file.absoluteFilePath());
    const QUrl folderUrl = QUrl::fromLocalFile(file.absolutePath());
    // Kept by the reply handler, so the fallback works even when this revealer is gone by then.
    const std::shared_ptr<UrlOpener> opener = folderOpener_;
    auto openFolder = [opener, folderUrl] {
        if (opener && !opener->openUrl(folderUrl)) {
            qCWarning(platformLog).noquote()
                << "[FreedesktopFileRevealer] cannot open" << folderUrl.toString();
        }
    };
    if (!bus_.isConnected()) {
        openFolder();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{fileUrl.toString(QUrl::FullyEncoded)} << QString();
    auto *watcher =
        new QDBusPendingCallWatcher(bus_.asyncCall(call, static_cast<int>(kReplyTimeout.count())));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
                     [openFolder](QDBusPendingCallWatcher *done) {
                         if (done->isError()) openFolder();
                         done->deleteLater();
                     });
}

} // namespace rythmora
