// The product's in-process notifications: one typed signal each, named after its notification. There is one
// instance, made by the wiring and handed to whoever posts or observes.
#pragma once

#include <QObject>
#include <QString>

namespace tavik {

class Notifications : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void refreshProfile();
    // Asked for by the "connect" link; nothing acts on it yet.
    void connectVPN();
    void openServerList();
    void showServerList();
    void dismissServerList();
    void selectServer(const QString& serverId);
    void switchToProfile();
    void userLoggedOut();
    void subscriptionExpired();
    void vpnConnectionFailed(const QString& cause, const QString& errorMessage, const QString& detail);
    void supportReplyReceived();
    void supportReplyOpenRequested();
};

} // namespace tavik
