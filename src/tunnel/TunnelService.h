// The system's VPN service for this product: it keeps the one saved tunnel configuration, runs the tunnel it
// describes through the proxy core, reports every change of status, keeps the error of the last disconnection and
// answers the application's messages. With on-demand enabled, a tunnel that dropped without being stopped comes back
// by itself, after a back-off that grows with each failed attempt.
//
// A Hysteria2 tunnel for which the application named the same server's other link ("fallback_connection_string")
// moves to that link by itself when Hysteria2 cannot run: the core does not speak it, refuses it, or ends within
// moments of coming up. It moves too when the application's check after connecting finds nothing reachable, which
// on Hysteria2, a transport over UDP, is taken as a network that blocks UDP. Each move is recorded in the
// application group's suite and posted as a notification; so is the finding of blocked UDP.
//
// What may leave the machine in each status: invalid and disconnected, nothing of ours; connecting and reasserting,
// only the core's connection to the server; connected, everything, through the core; disconnecting, nothing new.
#pragma once

#include "base/Clock.h"
#include "base/Enumeration.h"
#include "base/Error.h"
#include "base/TaskScope.h"
#include "platform/KeyValueStore.h"
#include "tunnel/MemoryHeadroom.h"
#include "tunnel/ProxyCore.h"
#include "tunnel/RegionRanges.h"
#include "tunnel/Routing.h"

#include <QJsonObject>
#include <QObject>

#include <functional>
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
    // The megabytes the core may still take; none when that cannot be told.
    using MemoryGauge = std::function<std::optional<double>()>;

    // The store keeps the configuration across runs; it holds share links, so it must be private to the user. The
    // application group's suite is where the service leaves what the application reads about its tunnels.
    TunnelService(KeyValueStore& store, AppGroup& group, ProxyCore& core, Routing& routing, LogStore& log, Clock& clock,
        MemoryGauge memory = systemMemoryHeadroom);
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
    // The reply text of a provider message: "getStats" (the bytes of this tunnel, from zero at its start, across
    // server switches), "connectivityProbeFailed" or a "switchServer" object (a switch that fails keeps the server
    // that was running). A switch is done only once the new server carries traffic, checked as at a start: one that
    // does not is refused with serverUnreachable. Throws an Error when the message is refused.
    Task<QString> message(QJsonValue data, std::stop_token stop);

    // A stop that the system asked for, not the application, such as the session manager ending the service: it is
    // recorded in the suite under "vpn_stop_from_system_at" (seconds since 1970) when a tunnel was up or coming
    // up, so that the application neither reconnects nor keeps the on-demand rule.
    void stopFromSystem();

    // At launch: with on-demand enabled the saved tunnel is brought up, as the system would on any network.
    void startOnDemandIfEnabled();

    // The address blocks of the countries that the service knows without the core's geo data: they take the place
    // of "geoip:" lists in every tunnel started after this.
    void setRegionRanges(RegionRanges ranges) { m_regions = std::move(ranges); }

    // The suite's keys that the service writes for the application.
    static constexpr QStringView udpBlockedAtKey = u"vpn_hy2_udp_blocked_at";
    static constexpr QStringView protocolFallbackAtKey = u"vpn_protocol_fallback_at";
    static constexpr QStringView protocolFallbackLinkKey = u"vpn_protocol_fallback_link";
    static constexpr QStringView stopFromSystemAtKey = u"vpn_stop_from_system_at";
    static constexpr QStringView memoryHeadroomKey = u"vpn_ext_avail_mb";
    static constexpr QStringView memorySampledAtKey = u"vpn_ext_mem_ts";

Q_SIGNALS:
    void statusChanged(tavik::tunnel::TunnelStatus status);
    // A cross-process notification for the application, by its build-time name; the suite holds what it is about.
    void notificationPosted(const QString& name);

private:
    Task<> run(QJsonObject provider, std::stop_token stop);
    // The core's configuration for a provider configuration, refused when the installed core cannot run it.
    QJsonObject runnableConfiguration(const QJsonObject& provider, const CoreSettings& settings) const;
    // Starts the core for the configuration; throws an Error of the tunnel domain when it does not come up.
    Task<> startCore(QJsonObject provider, CoreSettings settings, std::stop_token stop);
    // What a replacing core must show before the tunnel is on it: that it listens, or also that its server carries
    // traffic, as a start asks of the first core.
    enum class Replacement { listens, carries };
    // Replaces the running core by one for the configuration while the routing stays, so that nothing leaves
    // outside the tunnel meanwhile. When the new core does not come up, or its server carries nothing where that
    // is asked, the old one is started again and the error thrown; when neither does, the tunnel drops.
    Task<> replaceCore(QJsonObject provider, Replacement replacement, std::stop_token stop);
    // The move of a running Hysteria2 tunnel to its other link, tried once.
    Task<> moveToFallback(QString reason, bool udpBlocked, std::stop_token stop);
    void recordFallback(const QJsonObject& fallback, const QString& reason);
    void recordUdpBlocked();
    // Adds the running core's counts to those of the tunnel's earlier cores, before that core goes.
    Task<> carryCounts(std::stop_token stop);
    void coreEnded(const Error& why);
    Task<> sampleMemory(std::stop_token stop);
    // The country the user sends around the tunnel, when its addresses are known: from the region ranges, else
    // from the core's geo data. The event log says which, or why direct routing is off.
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
    // The bytes of the tunnel's earlier cores, which a switch or a move to another link replaced.
    TrafficCounts m_carried;
    // When the running core came up, to tell a core that ends at once.
    Duration m_coreUpSince {0};
    MemoryGauge m_memory;
    RegionRanges m_regions;
    int m_failedReconnects = 0;
    TaskScope m_tunnel;
    TaskScope m_reconnect;
    TaskScope m_samples;
};

} // namespace tavik::tunnel
