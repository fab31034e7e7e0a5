// The system's VPN service for this product: it keeps the one saved tunnel configuration, runs the tunnel it
// describes through the proxy core, reports every change of status, keeps the error of the last disconnection and
// answers the application's messages. With on-demand enabled, a tunnel that dropped without being stopped comes back
// by itself, after a back-off that grows with each failed attempt.
//
// What may leave the machine in each status: invalid and disconnected, nothing of ours; connecting and reasserting,
// only the core's connection to the server; connected, everything, through the core; disconnecting, nothing new.
#pragma once

#include "base/Clock.h"
#include "base/Enumeration.h"
#include "base/Error.h"
#include "base/TaskScope.h"
#include "platform/KeyValueStore.h"
#include "tunnel/ProxyCore.h"
#include "tunnel/Routing.h"

#include <QJsonObject>
#include <QObject>

#include <optional>

namespace tavik {
class LogStore;
}

namespace tavik::tunnel {

enum class TunnelStatus { invalid, disconnected, connecting, connected, reasserting, disconnecting };

} // namespace tavik::tunnel

template <> struct tavik::EnumerationCases<tavik::tunnel::TunnelStatus> {
    using S = tavik::tunnel::TunnelStatus;
    static constexpr std::array<std::pair<S, std::string_view>, 6> cases {{
        {S::invalid, "invalid"},
        {S::disconnected, "disconnected"},
        {S::connecting, "connecting"},
        {S::connected, "connected"},
        {S::reasserting, "reasserting"},
        {S::disconnecting, "disconnecting"},
    }};
};

namespace tavik::tunnel {

class TunnelService : public QObject {
    Q_OBJECT

public:
    // The store keeps the configuration across runs; it holds share links, so it must be private to the user. The
    // application group's suite is where the service leaves what the application reads about its stops.
    TunnelService(
        KeyValueStore& store, AppGroup& group, ProxyCore& core, Routing& routing, LogStore& log, Clock& clock);
    ~TunnelService() override;

    TunnelStatus status() const { return m_status; }
    const std::optional<Error>& lastDisconnectError() const { return m_lastDisconnectError; }

    // The saved configuration: "providerConfiguration" and "isOnDemandEnabled", with any other members as given.
    std::optional<QJsonObject> configuration() const;
    // Throws a request error when the configuration is not of that form. Switching on-demand off ends any pending
    // reconnection.
    void save(const QJsonObject& configuration);

    // Starts the saved tunnel; its progress is told by the status. Throws a request error without a configuration.
    void start(const QString& initiator);
    // Stops the tunnel and any pending reconnection; returns when it is down.
    void stop();
    // The reply text of a provider message: "getStats", "connectivityProbeFailed" or a "switchServer" object.
    // Throws an Error when the message is refused.
    Task<QString> message(QJsonValue data, std::stop_token stop);

    // A stop that the system asked for, not the application, such as the session manager ending the service: it is
    // recorded in the suite under "vpn_stop_from_system_at" (seconds since 1970) when a tunnel was up or coming
    // up, so that the application neither reconnects nor keeps the on-demand rule.
    void stopFromSystem();

    // At launch: with on-demand enabled the saved tunnel is brought up, as the system would on any network.
    void startOnDemandIfEnabled();

Q_SIGNALS:
    void statusChanged(tavik::tunnel::TunnelStatus status);

private:
    Task<> run(QJsonObject provider, std::stop_token stop);
    // The country the user sends around the tunnel, when the core has the data to tell its addresses.
    std::optional<QString> directRoutingCountry();
    Task<QString> switchServer(QJsonObject request, std::stop_token stop);
    Task<> reconnectLater(Duration delay, std::stop_token stop);
    void dropped(const Error& why);
    void takeDown();
    void setStatus(TunnelStatus status);
    bool onDemandEnabled() const;
    bool isUp() const { return m_status == TunnelStatus::connected || m_status == TunnelStatus::reasserting; }

    KeyValueStore& m_store;
    AppGroup& m_group;
    LogStore& m_log;
    ProxyCore& m_core;
    Routing& m_routing;
    Clock& m_clock;
    TunnelStatus m_status = TunnelStatus::invalid;
    std::optional<Error> m_lastDisconnectError;
    // The provider configuration of the running tunnel, which a server switch replaces.
    QJsonObject m_running;
    // Its ports and mark, which a server switch keeps, so that the routing stays as it is.
    CoreSettings m_settings;
    int m_failedReconnects = 0;
    TaskScope m_tunnel;
    TaskScope m_reconnect;
};

} // namespace tavik::tunnel
