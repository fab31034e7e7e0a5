// What the menu-bar item shows and does, over the VPN session: the rabbit's pose and tint for the status (blinking
// every 0.6 seconds while the tunnel comes up or goes down), connect — or, without an active or trial subscription
// on record, the profile — disconnect, the server list, the window and quit. The tray icon only draws this.
#pragma once

#include "base/Clock.h"
#include "base/Notifications.h"
#include "base/TaskScope.h"
#include "design/Palette.h"
#include "platform/KeyValueStore.h"
#include "system/ServerListRequest.h"
#include "vpn/VPNManager.h"

#include <QObject>

#include <functional>

namespace tavik {

class MenuBarModel : public QObject {
    Q_OBJECT
public:
    // The connection screen keeps the account's subscription status here.
    static inline const QString kCachedSubscriptionStatus = QStringLiteral("cached_subscription_status");
    static constexpr Duration blinkInterval = std::chrono::milliseconds(600);

    struct Services {
        VPNManager& manager;
        KeyValueStore& preferences;
        Notifications& notifications;
        ServerListRequest& serverListRequest;
        Clock& clock;
        // Brings the application's window forward.
        std::function<void()> showWindow;
        // Ends the application.
        std::function<void()> quit;
    };

    explicit MenuBarModel(Services services, QObject* parent = nullptr);

    VPNStatus status() const;
    // The tooltip's and the status line's text.
    QString statusText() const;
    // The rabbit's pose, one of the design's pictures, at this moment of the blink.
    QString pose() const;
    design::ColorToken tint() const;
    bool canConnect() const;
    bool canDisconnect() const;

    void connectAction();
    void disconnectAction();
    void menuOpenServerList();
    void showWindowAction();
    void quitAction();

Q_SIGNALS:
    // The status, the pose or what may be done changed.
    void changed();

private:
    void statusChanged();
    Task<> blink(std::stop_token stop);

    Services m_services;
    bool m_blinkDim = false;
    TaskScope m_actions;
    TaskScope m_blink;
};

} // namespace tavik
