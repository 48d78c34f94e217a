#include "platform/recording_notifier.h"

#include "model/text_format.h"
#include "platform/platform_log.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QDir>
#include <QStringList>
#include <QVariantMap>

namespace rythmora {

namespace {

// The key a server reports when the notification itself (not a button) was clicked.
const QString kDefaultAction = QStringLiteral("default");

} // namespace

RecordingNotifier::RecordingNotifier(const QDBusConnection &bus, FolderOpener opener, QObject *parent)
    : QObject(parent), bus_(bus), opener_(std::move(opener)) {
    if (!opener_) opener_ = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    if (!bus_.isConnected()) return;
    // Subscribing by service name makes Qt accept these signals only from the name's owner,
    // also when the service starts after us.
    bus_.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                 SLOT(onActionInvoked(uint, QString)));
    bus_.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                 SLOT(onNotificationClosed(uint, uint)));
}

QString RecordingNotifier::folderPathText(const QUrl &folderUrl) {
    if (!folderUrl.isLocalFile()) return {};
    return QDir::cleanPath(folderUrl.toLocalFile());
}

void RecordingNotifier::recordingSaved(const QString &fileName, const QUrl &folderUrl) {
    post(localizedText("R-R Recording Saved"), fileName, folderPathText(folderUrl));
}

void RecordingNotifier::recordingFailed(const QString &message) {
    post(localizedText("Recording Failed"), message, QString());
}

void RecordingNotifier::importFailed(const QString &message) {
    post(localizedText("Import Failed"), message, QString());
}

void RecordingNotifier::post(const QString &title, const QString &body, const QString &folderPath) {
    // No question to the bus first: it could hang, and the call itself finds out. Without a
    // service the bus answers with an error and the notice is dropped; an activatable one is
    // started by the bus.
    if (!bus_.isConnected()) return;

    // Only a saved notice is clickable; a failure notice is merely dismissed.
    QStringList actions;
    if (!folderPath.isEmpty()) actions << kDefaultAction << localizedText("Open Folder");

    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    call << QStringLiteral("Rythmora")                // app_name
         << uint(0)                                   // replaces_id: every notice is a new one
         << QString()                                 // app_icon
         << title << body << actions << QVariantMap() // hints: the server's default sound and urgency
         << int(-1);                                  // expire_timeout: the server's default
    auto *watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, folderPath](QDBusPendingCallWatcher *finished) {
                const QDBusPendingReply<uint> reply = *finished;
                if (reply.isError())
                    qCDebug(platformLog).noquote()
                        << "[RecordingNotifier] Notice not shown:" << reply.error().message();
                else
                    posted_.insert(reply.value(), folderPath);
                finished->deleteLater();
            });
}

void RecordingNotifier::onActionInvoked(uint id, const QString &actionKey) {
    const auto it = posted_.constFind(id);
    if (it == posted_.constEnd() || actionKey != kDefaultAction) return;
    const QString &folderPath = it.value();
    if (folderPath.isEmpty()) return;
    opener_(QUrl::fromLocalFile(folderPath));
}

void RecordingNotifier::onNotificationClosed(uint id, uint /*reason*/) { posted_.remove(id); }

} // namespace rythmora
