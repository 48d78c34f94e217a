/*
 * Plays the desktop notification server on the session bus. The constructor opens a named
 * connection of its own; start() exports this object at the standard path and claims the service
 * name, undoing the export if the name cannot be had. Each Notify call is stored as a Notice with
 * an increasing id, and click() and close() emit the signals a real server sends back. stop() and
 * the destructor release the name, the object and the connection.
 */
#include "tests/support/fake_notification_service.h"

#include <QUuid>

namespace rythmora::testsupport {

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
} // namespace

// A unique name per instance, so each fake has its own connection. The application sees it as a
// separate peer.
FakeNotificationService::FakeNotificationService()
    : connectionName_(QStringLiteral("fake-notifications-") +
                      QUuid::createUuid().toString(QUuid::WithoutBraces)),
      connection_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName_)) {}

FakeNotificationService::~FakeNotificationService() {
    stop();
    // Drops this object's handle before closing the named connection.
    connection_ = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(connectionName_);
}

bool FakeNotificationService::start() {
    if (!connection_.isConnected()) return false;
    if (!connection_.registerObject(kPath, this,
                                    QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals))
        return false;
    // When the name is already owned, the object export is undone, so a failed start leaves
    // nothing registered.
    if (!connection_.registerService(kService)) {
        connection_.unregisterObject(kPath);
        return false;
    }
    started_ = true;
    return true;
}

void FakeNotificationService::stop() {
    // Safe to call twice; the destructor relies on this after an explicit stop.
    if (!started_) return;
    connection_.unregisterService(kService);
    connection_.unregisterObject(kPath);
    started_ = false;
}

uint FakeNotificationService::Notify(const QString &appName, uint replacesId, const QString &appIcon,
                                     const QString &summary, const QString &body, const QStringList &actions,
                                     const QVariantMap &hints, int expireTimeout) {
    Notice notice;
    // Ids start at 1 and grow. replacesId is only recorded and never makes Notify return an
    // earlier id.
    notice.id = nextId_++;
    notice.appName = appName;
    notice.replacesId = replacesId;
    notice.icon = appIcon;
    notice.summary = summary;
    notice.body = body;
    notice.actions = actions;
    notice.hints = hints;
    notice.expireTimeout = expireTimeout;
    notices_.append(notice);
    return notice.id;
}

QStringList FakeNotificationService::GetCapabilities() {
    // A fixed list, the same for every caller.
    return {QStringLiteral("actions"), QStringLiteral("body"), QStringLiteral("sound")};
}

// Always reports reason 3 and leaves notices_ unchanged.
void FakeNotificationService::CloseNotification(uint id) { emit NotificationClosed(id, 3); }

} // namespace rythmora::testsupport
