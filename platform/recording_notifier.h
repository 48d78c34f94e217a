// Desktop notifications for the notice channel, over org.freedesktop.Notifications.
//
// Each notice is posted as a new notification (never replacing an earlier one). A click on a
// saved notice opens its folder through the folder opener. While no notification service is on
// the bus (neither running nor activatable) or the connection is down, the notifier is inert:
// notices are dropped, as a desktop without notifications would drop them. Posting is one
// asynchronous call whose answer arrives later on the event loop, so a bus that hangs never
// holds up the caller; it never reports back.
#pragma once

#include "platform/recording_notifying.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

namespace rythmora {

class RecordingNotifier : public QObject, public RecordingNotifying {
    Q_OBJECT

  public:
    using FolderOpener = std::function<void(const QUrl &)>;

    static inline const QString kService = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
    static inline const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

    // bus: where the notification service is looked for; opener: opens a folder on a click
    // (QDesktopServices::openUrl when empty).
    explicit RecordingNotifier(const QDBusConnection &bus, FolderOpener opener = {},
                               QObject *parent = nullptr);

    void recordingSaved(const QString &fileName, const QUrl &folderUrl) override;
    void recordingFailed(const QString &message) override;
    void importFailed(const QString &message) override;

    // The folder-path text a saved notice remembers for its click: the local path, without a
    // trailing separator or URL scheme.
    static QString folderPathText(const QUrl &folderUrl);

  private slots:
    void onActionInvoked(uint id, const QString &actionKey);
    void onNotificationClosed(uint id, uint reason);

  private:
    void post(const QString &title, const QString &body, const QString &folderPath);

    QDBusConnection bus_;
    FolderOpener opener_;
    // Our own notices by the id the service gave them, with the folder path a click opens
    // (empty for failures). Clicks on any other id are none of our business.
    QHash<uint, QString> posted_;
};

} // namespace rythmora
