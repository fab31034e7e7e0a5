// The VPN session as the screens, the menu-bar item and the updater see it: the published state and the public
// operations. The work is done by collaborators of one job each, which this object makes, wires to each other and
// to the system's signals, and starts.
#pragma once

#include "access/AccessConfiguration.h"
#include "access/BypassPlanStore.h"
#include "access/PingManager.h"
#include "access/ServerDisplayNames.h"
#include "access/ServersCache.h"
#include "api/APIClient.h"
#include "base/Notifications.h"
#include "base/TaskScope.h"
#include "models/DeviceIdentity.h"
#include "models/KeychainManager.h"
#include "models/SubscriptionCache.h"
#include "platform/ApplicationActivity.h"
#include "platform/ApplicationLocation.h"
#include "platform/CrossProcessNotifications.h"
#include "platform/ExtensionActivation.h"
#include "platform/Http.h"
#include "platform/PathMonitor.h"
#include "platform/TlsReachability.h"
#include "platform/VPNTunnel.h"
#include "vpn/AddressResolution.h"
#include "vpn/ConnectivityProbe.h"
#include "vpn/Connector.h"
#include "vpn/ProtocolVariants.h"
#include "vpn/ProviderSignals.h"
#include "vpn/ServerSwitcher.h"
#include "vpn/SessionMeter.h"
#include "vpn/SessionReports.h"
#include "vpn/SessionState.h"
#include "vpn/StatusMonitor.h"
#include "vpn/SystemExtensionActivator.h"
#include "vpn/TunnelController.h"

#include <QObject>

namespace tavik {

class VPNManager : public QObject {
    Q_OBJECT

public:
    struct Platform {
        VPNTunnel& tunnel;
        PathMonitor& pathMonitor;
        ApplicationActivity& activity;
        CrossProcessNotifications& crossProcess;
        TlsReachability& reachability;
        ExtensionActivation& extension;
        const ApplicationLocation& location;
        HttpClient& http;
        NameResolver& resolver;
    };
    struct Stores {
        SessionState& state;
        AccessConfiguration& access;
        ServersCache& catalogue;
        PingManager& pings;
        BypassPlanStore& bypassPlan;
        const ServerDisplayNames& displayNames;
        APIClient& api;
        KeychainManager& keychain;
        DeviceIdentity& deviceIdentity;
        SubscriptionCache& subscriptionCache;
        Notifications& notifications;
        LogStore& log;
        Clock& clock;
    };
    struct Settings {
        QString providerBundleIdentifier;
        QString apiBaseUrl;
        QString dohPrimaryOrigin;
        QString dohSecondaryOrigin;
        QStringList probeOrigins;
        QString udpBlockedNotification;
        QString protocolFallbackNotification;
    };
    VPNManager(Platform platform, Stores stores, Settings settings, QObject* parent = nullptr);

    // Restores what was saved and starts following the system: the VPN service's activation, the saved tunnel,
    // the pending session ends, the network path, the provider's signals and the subscription's links.
    void start();

    SessionState& state() { return m_state; }
    const SessionState& state() const { return m_state; }

    // ---- Operations ----

    Task<> connect(QString initiator = Connector::userInitiator, std::stop_token stop = {});
    // Stops the tunnel and ends whatever would bring it back: a connect under way, a pending reconnection, a switch.
    Task<> disconnect(QString initiator, std::stop_token stop = {});
    // Disconnects a tunnel that is up or coming up and forgets the account in the saved tunnel configuration and in
    // the access configuration.
    Task<> signOut(std::stop_token stop = {});
    // Selects the server and moves a live connection there, in place when the tunnel can.
    Task<> switchServer(Server server, std::stop_token stop = {});
    // Why a live connection moves, which says what the move refreshes and how it reports a failure.
    enum class MoveReason {
        // A server picked in the server list: the configuration is refreshed; a failure is told in English.
        serverPicked,
        // A server asked for by its id from a link: as a pick, with the link's own failure line.
        serverLink,
        // The routing mode or region changed: nothing is refreshed and failures are left to the failure notice;
        // a failed stop does not keep the tunnel from coming up with the new routing.
        routingChanged,
    };
    // Moves a connection that is up or coming up onto what is selected now: down, a pause, the configuration
    // refreshed for a new server, up again, with the switching flag set throughout. The later wish wins: a newer
    // move, a disconnect or a sign-out ends this one wherever it waits, and it brings nothing up afterwards.
    void moveLiveConnection(MoveReason reason);
    void acceptLTESwitchSuggestion();
    bool enableDirectRouting(DirectRoutingRegion region);
    bool disableDirectRouting();
    Task<> reloadTunnelManager(std::stop_token stop = {});

    QString formattedConnectionTime() const;
    QString formattedBytes() const;
    QString formattedServerTotalMb() const;
    std::pair<QString, QString> formattedServerUpDownMb() const;

    SystemExtensionActivator& extensionActivator() { return m_activator; }
    Connector& connector() { return m_connector; }
    TunnelController& tunnelController() { return m_tunnelController; }
    ServerSwitcher& serverSwitcher() { return m_switcher; }
    SessionMeter& meter() { return m_meter; }

    static constexpr Duration movePause = std::chrono::milliseconds(1500);
    static inline const QString disconnectButtonInitiator = QStringLiteral("disconnect button");

private:
    void loadTunnelConfiguration();
    Task<> move(MoveReason reason, quint64 generation, std::stop_token stop);
    // Ends what would bring the tunnel up: a connect under way, a pending reconnection, a switch, a move.
    void endPendingWork(bool moves);
    void appDidBecomeActive();
    void appWillResignActive();
    bool appStayedActive(const QDateTime& since) const;

    Platform m_platform;
    SessionState& m_state;
    AccessConfiguration& m_access;
    ServersCache& m_catalogue;
    LogStore& m_log;
    Clock& m_clock;
    Settings m_settings;

    SessionMeter m_meter;
    ProtocolVariants m_variants;
    AddressResolution m_resolution;
    ConnectivityProbe m_probe;
    SystemExtensionActivator m_activator;
    SessionReports m_reports;
    TunnelController m_tunnelController;
    ProviderSignals m_providerSignals;
    Connector m_connector;
    StatusMonitor m_statusMonitor;
    ServerSwitcher m_switcher;
    quint64 m_moveGeneration = 0;
    TaskScope m_moves;
    TaskScope m_loads;
    // Last, so that its tasks are drained before anything they use goes.
    TaskScope m_tasks;
};

} // namespace tavik
