// The one way to bring the tunnel up. A connect request passes its gates (re-entry, the VPN service, the
// subscription), makes sure the stored link belongs to the selected server, and runs an attempt: start the tunnel,
// wait for it, check that traffic flows. A failed attempt falls back, in this order, to the separate LTE entries of
// the automatic LTE entry, to the next protocol of the same server, to the first LTE bypass server, and only then
// tells the user why, once.
//
// A disconnect or sign-out ends a running chain: what it was waiting for throws Cancelled, no fallback follows and
// no failure is reported. Every way out clears the busy flag.
#pragma once

#include "access/AccessConfiguration.h"
#include "api/APIClient.h"
#include "base/Notifications.h"
#include "base/TaskScope.h"
#include "models/SubscriptionCache.h"
#include "vpn/ConnectivityProbe.h"
#include "vpn/ProtocolVariants.h"
#include "vpn/ProviderSignals.h"
#include "vpn/SessionMeter.h"
#include "vpn/SessionReports.h"
#include "vpn/SessionState.h"
#include "vpn/SystemExtensionActivator.h"
#include "vpn/TunnelController.h"

#include <QString>

#include <optional>
#include <stop_token>

namespace tavik {

// The label of a link's transport, as activeTransport and the log show it: "Auto", "Hysteria2", "gRPC", "XHTTP",
// or "TCP".
QString transportLabel(const QString& link);
// "XHTTP", "Hysteria2", "gRPC".
QString protocolDisplayName(ServerProtocol protocol);

class Connector {
public:
    static inline const QString userInitiator = QStringLiteral("user");
    static inline const QString kCachedSubscriptionStatus = QStringLiteral("cached_subscription_status");
    static constexpr Duration connectedTimeout = std::chrono::seconds(15);
    static constexpr Duration fallbackDisconnectWait = std::chrono::seconds(3);
    static constexpr Duration slowHintAfter = std::chrono::seconds(5);
    // A failed probe is forgiven when at least this much came down the tunnel meanwhile.
    static constexpr quint64 trafficEscape = 65'536;
    static constexpr qsizetype maximumSeparateLTEEntries = 4;

    struct Flags {
        bool allowProtocolFallback = true;
        bool requireWorkingTunnel = false;
        bool passFailureToCaller = false;
        static Flags ordinary() { return {}; }
    };

    struct Services {
        SessionState& state;
        TunnelController& tunnel;
        SessionMeter& meter;
        AccessConfiguration& access;
        ProtocolVariants& variants;
        ProviderSignals& providerSignals;
        SessionReports& reports;
        ConnectivityProbe& probe;
        SystemExtensionActivator& activator;
        APIClient& api;
        SubscriptionCache& subscriptionCache;
        Notifications& notifications;
        const ServersCache& catalogue;
        // True when the application has been active throughout since the moment.
        std::function<bool(const QDateTime&)> appStayedActive;
        LogStore& log;
        Clock& clock;
    };
    explicit Connector(Services services);

    // Completes when the tunnel was started, or the request was refused by the guard or stopped by the
    // subscription gate; throws the error of the extension gate or of the attempt, or Cancelled.
    Task<> connect(QString initiator, std::stop_token stop = {});
    // Ends the running chain, if any, without a fallback or a failure report.
    void cancel();

    // One attempt for the selected server with the stored link, and its fallbacks unless the flags forbid them.
    Task<> connectToSelectedServer(Flags flags, std::stop_token stop);
    Task<> tryNextProtocol(Server next, QString reason, std::stop_token stop);
    // Brings the selected server in line with the refreshed catalogue before a connect.
    void resyncSelectedServer();
    ConnectionFailureContext connectFailureContext() const;

    // ---- LTE ----

    // At most four separate LTE entries, in the order they are tried.
    QList<Server> separateLTEEntries() const;
    bool hasSeparateLTEFallback() const;
    // True when a separate entry connected, false when the fallback does not apply; throws the last entry's error.
    Task<bool> autoLTEFallback(QString reason, std::stop_token stop);
    // Moves to an LTE bypass server and runs an attempt there.
    Task<> connectThroughLTEBypass(Server server, std::stop_token stop);

private:
    // The request once the VPN service is there: the subscription, the stored link, then the attempt.
    Task<> connectPastGates(std::stop_token token);
    // At the end of a request: a status still "connecting" with no attempt running becomes the tunnel's.
    void settleStatus();
    // The request's gates: false when the subscription has run out and nothing is to be started.
    void forgetOwnFallbacks();
    void reportExtensionNotReady(const Error& error);
    Task<bool> subscriptionAllowsConnect(std::stop_token stop);
    Task<> refreshProfileQuietly(std::stop_token stop);
    Task<> refreshBesideAttempt(std::stop_token stop);
    bool storedLinkFitsSelection() const;

    // The attempt itself, up to a tunnel that carries traffic; throws the error that ends it.
    Task<> attempt(Flags flags, std::stop_token stop);
    Task<> ensureLinkBelongsToSelection(std::stop_token stop);
    // Returns when the tunnel counts as working, or throws the probe's error.
    Task<> checkTrafficFlows(Flags flags, bool hasNextProtocol, bool lteFallback, QString label, std::stop_token stop);
    void succeeded(const QString& link);

    // After a failed attempt: the first fallback that applies, else the one failure report.
    Task<> recover(Error failure, Flags flags, std::stop_token stop);
    Task<> reportFailure(Error failure, std::stop_token stop);
    // Stops the tunnel before a fallback moves on; a disconnect that fails skips the wait.
    Task<> stopForFallback(QString initiator, std::stop_token stop);
    // A failed connect leaves no tunnel on its way up.
    Task<> stopEarlierTunnel(std::stop_token stop);
    Task<> stopUnfinishedTunnel(std::stop_token stop);
    // Refreshes the configuration for the newly selected server, reloads the tunnel configuration and attempts.
    Task<> attemptAfterSelection(Flags flags, std::stop_token stop);

    Task<> showSlowHint(std::stop_token scope, std::stop_token attempt);
    void observeNetwork(const Server& server, bool ok);

    SessionState& m_state;
    TunnelController& m_tunnel;
    SessionMeter& m_meter;
    AccessConfiguration& m_access;
    ProtocolVariants& m_variants;
    ProviderSignals& m_providerSignals;
    SessionReports& m_reports;
    ConnectivityProbe& m_probe;
    SystemExtensionActivator& m_activator;
    APIClient& m_api;
    SubscriptionCache& m_subscriptionCache;
    Notifications& m_notifications;
    const ServersCache& m_catalogue;
    std::function<bool(const QDateTime&)> m_appStayedActive;
    LogStore& m_log;
    Clock& m_clock;
    // The running chain's own stop, which cancel() requests.
    std::optional<std::stop_source> m_chain;
    // A request is waiting for the VPN service; a second one is refused like one during the attempt.
    bool m_atExtensionGate = false;
    TaskScope m_tasks;
};

} // namespace tavik
