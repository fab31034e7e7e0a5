// What the menu-bar item shows and does, over the VPN session: the rabbit's pose and tint for the status (blinking
// every 0.6 seconds while the tunnel comes up or goes down), the window's words for the status, connect — or,
// without an active or trial subscription on record, the profile — disconnect, the server list, the window and quit.
// A connect goes through the signed-in account's own gate, as a press of the window's power button does; while
// signed out there is none, and the item offers only what works signed out. The tray icon only draws this.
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

// The signed-in account's way into a connect, the one the window's power button takes: the explainer before the
// first connect, the server list while no server is chosen. True when it left something for the window to show,
// which then comes forward.
using ConnectGate = std::function<bool()>;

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
    // The tooltip's and the status line's text: the window's.
    QString statusText() const;
    // What the panel is told of the item: "NeedsAttention" after a failure, "Active" otherwise.
    QString itemStatus() const;
    // The rabbit's pose, one of the design's pictures, at this moment of the blink.
    QString pose() const;
    design::ColorToken tint() const;
    bool canConnect() const;
    bool canDisconnect() const;
    bool canOpenServerList() const;

    // The account's gate while one is signed in; empty while signed out.
    void setConnectGate(ConnectGate gate);
    bool isSignedIn() const { return bool(m_connectGate); }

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
    ConnectGate m_connectGate;
    bool m_blinkDim = false;
    TaskScope m_actions;
    TaskScope m_blink;
};

} // namespace tavik
