// The one tunnel configuration of the application and the tunnel it starts: loading it at start-up (or making it),
// writing a fresh provider configuration at every start, the on-demand rule that carries out always-on, the stop,
// the waits for a status, and the messages to the running provider.
//
// What may leave the machine is the tunnel service's matter; this side only ever starts a tunnel for a link that
// the caller checked belongs to the selected server, and switches the on-demand rule off whenever a tunnel keeps
// failing, so that nothing brings it back unasked.
#pragma once

#include "access/AccessConfiguration.h"
#include "base/Clock.h"
#include "base/TaskScope.h"
#include "models/DeviceIdentity.h"
#include "platform/VPNTunnel.h"
#include "vpn/AddressResolution.h"
#include "vpn/ProtocolVariants.h"
#include "vpn/SessionMeter.h"
#include "vpn/SessionState.h"

#include <QJsonObject>
#include <QString>

#include <optional>
#include <stop_token>

namespace tavik {

class ServerDisplayNames;

class TunnelController {
public:
    static inline const QString kDescription = QStringLiteral("Tavik VPN");
    // App-group keys the provider writes about its own protocol fallback; removed before each start.
    static inline const QString kProtocolFallbackAt = QStringLiteral("vpn_protocol_fallback_at");
    static inline const QString kProtocolFallbackLink = QStringLiteral("vpn_protocol_fallback_link");
    static inline const QString kStopFromSystemAt = QStringLiteral("vpn_stop_from_system_at");
    static inline const QString kSystemStopNotification = QStringLiteral("tavik.system-stop.on-demand");

    static constexpr Duration statusPoll = std::chrono::milliseconds(200);
    static constexpr Duration gracePoll = std::chrono::milliseconds(500);
    static constexpr Duration grace = std::chrono::seconds(10);

    struct Services {
        SessionState& state;
        SessionMeter& meter;
        VPNTunnel& tunnel;
        AccessConfiguration& access;
        ProtocolVariants& variants;
        AddressResolution& resolution;
        NameResolver& resolver;
        DeviceIdentity& deviceIdentity;
        const ServerDisplayNames& displayNames;
        LogStore& log;
        Clock& clock;
        // The provider's bundle identifier, and the primary API base whose host the provider is given.
        QString providerBundleIdentifier;
        QString apiBaseUrl;
    };
    explicit TunnelController(Services services);

    bool hasConfiguration() const { return m_state.session().tunnelManager.has_value(); }
    // The connection's status; invalid without a configuration.
    TunnelStatus connectionStatus() const;
    bool isOnDemandEnabled() const;

    // ---- Configuration and start ----

    // Loads the saved configuration, or makes and saves one (unless one is in hand, made by a load that ended
    // first); then resumes a running tunnel's timing and drops an on-demand rule that an older build left. Run
    // again whenever the service comes up or back.
    Task<> loadOrCreateTunnelManager(std::stop_token stop);
    // Writes the provider configuration for the link and starts the tunnel. Throws the "VPN" domain's -1 without
    // a configuration, and the system's error when it cannot be saved or started.
    Task<> startTunnel(QString link, std::stop_token stop);
    // The provider configuration for a link, as startTunnel writes it.
    Task<QJsonObject> providerConfiguration(
        QString link, std::optional<std::pair<QString, QString>> fallback, std::stop_token stop);
    Task<std::optional<Error>> fetchLastDisconnectError(std::stop_token stop);
    Task<> reloadTunnelManager(std::stop_token stop);

    // ---- Stop and waits ----

    // What the published status says while a stop runs and once it was asked for: "disconnecting" then
    // "disconnected" for a stop of its own; "connecting" throughout for a stop that is one step of a connect, which
    // goes on with another start.
    enum class StopKind { stop, withinConnect };
    // Stops the tunnel at the application's request: on-demand off, the stop marked, the clock and counters reset.
    // Never fails; does nothing without a configuration.
    Task<> disconnect(QString initiator, std::stop_token stop, StopKind kind = StopKind::stop);
    // Polls until the status is the target. Throws the session's -3 when the tunnel went down after it was seen
    // connecting, or is down when the time is up.
    Task<> waitForStatus(TunnelStatus target, Duration timeout, std::stop_token stop);
    // Polls until the tunnel is down or the time is up. Never fails.
    Task<> waitUntilDisconnected(Duration timeout, std::stop_token stop);

    // ---- The on-demand rule ----

    Task<> disableOnDemand(std::stop_token stop);
    // Carries always-on into the saved configuration, with up to three attempts.
    Task<> applyOnDemandPreference(std::stop_token stop);
    void dropStaleOnDemandRule();
    // Cleans up after a stop made with the system's own controls, which the provider recorded.
    Task<> handleStopFromSystemIfNeeded(std::stop_token stop);
    // At sign-out: the saved configuration keeps no link of the account and no on-demand rule.
    Task<> forgetAccount(std::stop_token stop);

    // ---- Provider messages ----

    // None without a configuration, when the message is refused, or when no reply came.
    Task<std::optional<QByteArray>> sendProviderMessage(QByteArray message, std::stop_token stop);
    void notifyConnectivityProbeFailed();

private:
    struct Prepared {
        QJsonObject provider;
        QString serverAddress;
    };
    // The provider configuration for a link, with the addresses looked up off the main thread.
    Task<Prepared> prepare(QString link, std::stop_token stop);
    // The saved configuration as the system holds it now, which becomes the one in hand. Throws the load's error.
    Task<> loadFromPreferences(std::stop_token stop);
    Task<> save(TunnelConfiguration configuration, std::stop_token stop);
    // Saves without a word about a refusal: whether the system took the configuration. A stop is thrown, or counts
    // as a refusal.
    enum class WhenStopped { thrown, refused };
    Task<bool> saveQuietly(TunnelConfiguration configuration, std::stop_token stop, WhenStopped stopped);
    Task<> saveCreated(TunnelConfiguration created, std::stop_token stop);
    Task<> saveWithoutStaleRule(TunnelConfiguration configuration, std::stop_token stop);
    Task<> sendProviderMessageQuietly(QByteArray message, std::stop_token stop);
    static void setOnDemand(TunnelConfiguration& configuration, bool on);
    // Waits one interval of a status poll, or less when the tunnel tells of a change first. Throws Cancelled on stop.
    Task<> pollPause(Duration interval, std::stop_token stop);

    SessionState& m_state;
    SessionMeter& m_meter;
    VPNTunnel& m_tunnel;
    AccessConfiguration& m_access;
    ProtocolVariants& m_variants;
    AddressResolution& m_resolution;
    NameResolver& m_resolver;
    DeviceIdentity& m_deviceIdentity;
    const ServerDisplayNames& m_displayNames;
    LogStore& m_log;
    Clock& m_clock;
    QString m_providerBundleIdentifier;
    QString m_apiBaseUrl;
    TaskScope m_tasks;
};

} // namespace tavik
