// A desktop notification service for tests: owns org.freedesktop.Notifications on the session
// bus through its own connection (as a separate server would), records every Notify call and
// can report clicks and closings.
#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace rythmora::testsupport {

class FakeNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

  public:
    struct Notice {
        uint id = 0;
        QString appName;
        uint replacesId = 0;
        QString icon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout = 0;
    };

    FakeNotificationService();
    ~FakeNotificationService() override;

    // Takes the service name on a connection of its own; false when that fails.
    bool start();
    void stop();

    const QList<Notice> &notices() const { return notices_; }
    void click(uint id, const QString &actionKey = QStringLiteral("default")) {
        emit ActionInvoked(id, actionKey);
    }
    void close(uint id, uint reason = 2) { emit NotificationClosed(id, reason); }

  public slots:
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int expireTimeout);
    QStringList GetCapabilities();
    void CloseNotification(uint id);

  signals:
    void ActionInvoked(uint id, const QString &actionKey);
    void NotificationClosed(uint id, uint reason);

  private:
    QString connectionName_;
    QDBusConnection connection_;
    QList<Notice> notices_;
    uint nextId_ = 1;
    bool started_ = false;
};

} // namespace rythmora::testsupport
