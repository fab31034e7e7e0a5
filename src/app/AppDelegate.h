// What the application does with the desktop around it at launch and for its notifications: it writes its build to
// the event log, asks to show notifications and hands a push token to the service where the system gives one, tells
// the support chat of a reply that is on screen, and opens what a clicked notification points at.
#pragma once

#include "api/APIClient.h"
#include "base/Notifications.h"
#include "base/TaskScope.h"
#include "models/LogStore.h"
#include "platform/UrlOpener.h"
#include "platform/UserNotifications.h"

#include <QObject>

namespace tavik {

class AppDelegate : public QObject {
    Q_OBJECT
public:
    struct Services {
        UserNotifications& userNotifications;
        UrlOpener& urlOpener;
        APIClient& api;
        LogStore& log;
        Notifications& notifications;
    };
    struct Build {
        QString version;
        QString build;
    };

    AppDelegate(Services services, Build build, QObject* parent = nullptr);

    // Returns at once; the answer to the question for notifications comes later.
    void didFinishLaunching();

    // The token's bytes as lower-case hexadecimal digits, two for each byte.
    static QString deviceTokenString(const QByteArray& token);
    // The notification is a reply of the support team.
    static bool isSupportReply(const QVariantMap& payload);

private:
    Task<> registerForPush(std::stop_token stop);
    void presented(const QVariantMap& payload);
    void activated(const QVariantMap& payload);

    Services m_services;
    Build m_build;
    TaskScope m_tasks;
};

} // namespace tavik
