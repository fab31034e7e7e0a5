// What the access configuration shares with the VPN session. The session owns this state and publishes its changes;
// access/ reads and changes it only through this interface, so that it never depends on the session's code.
#pragma once

#include "models/ConnectionFailureCause.h"
#include "models/ProtocolPreference.h"
#include "models/Server.h"
#include "models/VPNConnectionMode.h"
#include "models/VPNStatus.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

#include <optional>

namespace tavik {

class AccessState {
public:
    virtual ~AccessState() = default;

    // ---- Published: the screens redraw when these change ----

    // The selected server, whether or not a tunnel is up. Setting it persists the selection.
    virtual std::optional<Server> connectedServer() const = 0;
    virtual void setConnectedServer(std::optional<Server> server) = 0;
    virtual VPNStatus status() const = 0;
    virtual void setStatus(VPNStatus status) = 0;
    virtual bool isOnCellular() const = 0;
    virtual ProtocolPreference protocolPreference() const = 0;
    virtual VPNConnectionMode connectionMode() const = 0;
    virtual void setGrpcAvailable(bool available) = 0;
    // The subscription's automatic Wi-Fi and LTE entries, as servers.
    virtual QList<Server> autoServers() const = 0;
    virtual void setAutoServers(QList<Server> servers) = 0;

    // ---- Bookkeeping that nobody watches ----

    struct Bookkeeping {
        // The subscription's share links and the key they belong to.
        QStringList cachedSubscriptionLinks;
        std::optional<qint64> cachedSubscriptionKeyId;
        // The server for which the configuration was last completed.
        std::optional<QString> lastConfiguredServerId;
        std::optional<QDateTime> lastSubscriptionFetchAt;
        std::optional<QDateTime> lastAutoEntriesFetchAt;
        // Re-entry guards, tested and set with no suspension in between.
        bool isRefreshingConfig = false;
        bool isRefreshingSubscriptionInBackground = false;
        // Why the last configuration refresh stopped.
        std::optional<ConfigRefreshFailure> lastConfigRefreshFailure;
    };
    virtual Bookkeeping& bookkeeping() = 0;
};

} // namespace tavik
