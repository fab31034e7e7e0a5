// Notifications through the desktop's notification service (org.freedesktop.Notifications) and the count on the
// launcher icon (com.canonical.Unity.LauncherEntry), both over the session bus.
//
// A click on one of the application's notifications comes back from the service as ActionInvoked with the
// service's own id, and leaves as activated() with the payload the notification was shown with. There is no push
// service here: registering for remote notifications always fails, and says so.
#pragma once

#include "platform/UserNotifications.h"
#include "platform/linux/NotificationLedger.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace tavik {

class DesktopNotifications : public UserNotifications {
    Q_OBJECT

public:
    // The application's name as the notification service shows it, and its desktop entry ("tavik-vpn" for
    // tavik-vpn.desktop), which names its icon and its launcher.
    DesktopNotifications(QDBusConnection bus, QString applicationName, QString desktopEntry, QObject* parent = nullptr);

    Task<bool> requestAuthorization() override;
    Task<QByteArray> registerForRemoteNotifications() override;
    Task<> show(QString identifier, Content content) override;
    void remove(const QString& identifier) override;
    void removeDelivered(const QString& payloadType) override;
    void setBadgeCount(qint64 count) override;

private Q_SLOTS:
    void actionInvoked(uint serverId, const QString& action);
    void notificationClosed(uint serverId, uint reason);

private:
    // The service's reply to a call; throws serviceUnavailable when there is no bus or no reply.
    Task<QDBusMessage> ask(QDBusMessage call);

    QDBusConnection m_bus;
    QString m_applicationName;
    QString m_desktopEntry;
    NotificationLedger m_ledger;
};

} // namespace tavik
