// Notifications that the desktop shows for the application, and the count on the application's launcher icon.
//
// Each notification carries a payload, the data that matters when it is shown or clicked ("type", "url"). A payload
// that reaches the application from outside is shown and handled in exactly the same way as one the application
// posts itself: through show(), then presented() and, on a click, activated().
#pragma once

#include "base/Task.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariantMap>

namespace tavik {

class UserNotifications : public QObject {
    Q_OBJECT

public:
    static constexpr QStringView errorDomain = u"TavikUserNotifications";
    enum Code : qint64 {
        // Nothing on the desktop shows notifications: no notification service, or no session bus at all.
        serviceUnavailable = 1,
        // There is no push service to register with on this system.
        pushUnavailable = 2,
    };

    struct Content {
        QString title;
        QString body;
        QVariantMap payload;
    };

    using QObject::QObject;

    // Whether notifications may be shown. Throws the Error serviceUnavailable when nothing could be asked.
    virtual Task<bool> requestAuthorization() = 0;
    // The device token under which the service may send notifications. Throws an Error when registration fails,
    // which it may do at any time.
    virtual Task<QByteArray> registerForRemoteNotifications() = 0;

    // Shows a notification under an identifier of the caller's choosing; another one shown under the same
    // identifier replaces it. Throws the Error serviceUnavailable when it cannot be shown; otherwise presented()
    // follows with its payload.
    virtual Task<> show(QString identifier, Content content) = 0;
    // Withdraws a notification that is still on screen; an identifier that is not is ignored.
    virtual void remove(const QString& identifier) = 0;
    // Withdraws every notification still on screen whose payload's "type" is this text.
    virtual void removeDelivered(const QString& payloadType) = 0;

    // The count on the launcher icon; zero or less hides it.
    virtual void setBadgeCount(qint64 count) = 0;

Q_SIGNALS:
    // A notification is on screen while the application runs.
    void presented(const QVariantMap& payload);
    // The user clicked one of the application's notifications.
    void activated(const QVariantMap& payload);
};

} // namespace tavik
