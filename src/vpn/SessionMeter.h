// The session's clock and counters: the one-second connection clock with the tunnel's byte counters, their saving
// across restarts of the application, the service's traffic totals refreshed every thirty seconds while the tunnel
// is up, and the texts the connection screen shows for them.
#pragma once

#include "api/APIClient.h"
#include "base/Clock.h"
#include "base/TaskScope.h"
#include "models/KeychainManager.h"
#include "models/SubscriptionCache.h"
#include "platform/VPNTunnel.h"
#include "vpn/SessionState.h"

#include <QString>

#include <memory>
#include <optional>
#include <utility>

namespace tavik {

// The byte counts of a "getStats" reply: one JSON object whose every value is an unsigned integer, "up" and "down"
// 0 when missing. None for anything else.
std::optional<std::pair<quint64, quint64>> parseTunnelStats(const QByteArray& reply);

class SessionMeter {
public:
    static constexpr Duration tick = std::chrono::seconds(1);
    static constexpr Duration trafficRefreshInterval = std::chrono::seconds(30);
    static constexpr Duration lastTrafficRefreshDelay = std::chrono::seconds(3);

    struct Services {
        SessionState& state;
        VPNTunnel& tunnel;
        APIClient& api;
        KeychainManager& keychain;
        SubscriptionCache& subscriptionCache;
        Clock& clock;
    };
    explicit SessionMeter(Services services);

    // ---- Saved across restarts ----

    // Resumes the timing and counters of a tunnel that was already up when the application started.
    void restoreConnectionTiming();
    void saveConnectionState();
    // Forgets the saved timing and the carried-over counters; the published ones stay.
    void clearConnectionState();
    // The clock and counters of a session that ended at the user's request: all zero, nothing saved.
    void resetSession();

    // ---- The connection clock ----

    void startConnectionTimer();
    void stopConnectionTimer();
    // Asks the provider for its counters and adds the carried-over ones; estimated without a provider session.
    void updateTunnelStats();
    // The provider's counters now, none when it cannot tell.
    Task<std::optional<std::pair<quint64, quint64>>> fetchTunnelStats(std::stop_token stop);

    // ---- The service's traffic totals ----

    Task<> refreshServerTraffic(std::stop_token stop);
    void startTrafficRefreshTimer();
    void stopTrafficRefreshTimer();
    // Stops the periodic refresh, and refreshes the subscription and the totals once, a little later.
    void restartTrafficRefresh();

    // ---- Texts ----

    QString formattedConnectionTime() const;
    QString formattedBytes() const;
    QString formattedServerTotalMb() const;
    std::pair<QString, QString> formattedServerUpDownMb() const;
    static QString formattedMegabytes(int megabytes);

private:
    void onTick();
    Task<> applyTunnelStats(std::stop_token stop);
    Task<> lastTrafficRefresh(std::stop_token stop);
    // The subscription of the profile into the cache; a failed fetch leaves the cache as it is.
    Task<> refreshSubscriptionCache(std::stop_token stop);
    void scheduleTick();
    void scheduleTrafficRefresh();

    SessionState& m_state;
    VPNTunnel& m_tunnel;
    APIClient& m_api;
    KeychainManager& m_keychain;
    SubscriptionCache& m_subscriptionCache;
    Clock& m_clock;
    std::shared_ptr<void> m_connectionTimer;
    std::shared_ptr<void> m_trafficRefreshTimer;
    TaskScope m_tasks;
};

} // namespace tavik
