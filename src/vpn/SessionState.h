// What the VPN session publishes and what it keeps: the selected server, the status shown to the user, the live
// counters, the user's connection preferences and the bookkeeping of every fallback. The collaborators of the
// session read and change it here; access/ sees it through AccessState.
//
// A published field tells its observers of each change through its signal. Four of them persist themselves on
// every assignment (the selected server, always-on, the connection mode and the protocol preference); what else an
// assignment sets off is wired by the VPN manager to those signals. Everything belongs to the main thread.
#pragma once

#include "access/AccessState.h"
#include "base/Clock.h"
#include "models/DirectRoutingPreferences.h"
#include "models/DirectRoutingRegion.h"
#include "models/LogStore.h"
#include "models/Traffic.h"
#include "platform/KeyValueStore.h"
#include "platform/VPNTunnel.h"

#include <QObject>

#include <optional>

namespace tavik {

class SessionState : public QObject, public AccessState {
    Q_OBJECT

public:
    // Standard-suite keys.
    static inline const QString kSelectedServer = QStringLiteral("selected_server");
    static inline const QString kAlwaysOn = QStringLiteral("vpn_always_on");
    static inline const QString kConnectionMode = QStringLiteral("vpn_connection_mode");
    static inline const QString kConnectionStartTime = QStringLiteral("vpn_connection_start_time");
    static inline const QString kBytesTransferred = QStringLiteral("vpn_bytes_transferred");
    static inline const QString kLastBytesUpdateTime = QStringLiteral("vpn_last_bytes_update_time");
    static inline const QString kBytesUp = QStringLiteral("vpn_bytes_up");
    static inline const QString kBytesDown = QStringLiteral("vpn_bytes_down");
    // App-group keys.
    static inline const QString kWidgetSelectedServer = QStringLiteral("widget_selected_server");
    static inline const QString kWidgetStatus = QStringLiteral("widget_vpn_status");
    static inline const QString kWidgetConnected = QStringLiteral("widget_vpn_connected");

    static constexpr int maxAutoReconnect = 3;

    // Sets every field to its start value and loads the protocol preference, gRPC availability and the direct
    // routing setting; the selected server, always-on and the connection mode are restored by restore().
    SessionState(KeyValueStore& preferences, AppGroup& group, LogStore& log, QObject* parent = nullptr);

    // The connection mode, always-on and the selected server as stored, each through its persisting setter.
    void restore();
    // Adopts the server a widget or app intent selected, when it differs by id. Connects nothing.
    void applyWidgetServerSelection();
    // Writes the status for the widgets.
    void updateWidgetStatus();

    // ---- AccessState ----
    std::optional<Server> connectedServer() const override { return m_connectedServer; }
    // Persists on every assignment, of the same server too.
    void setConnectedServer(std::optional<Server> server) override;
    VPNStatus status() const override { return m_status; }
    void setStatus(VPNStatus status) override;
    bool isOnCellular() const override { return m_isOnCellular; }
    ProtocolPreference protocolPreference() const override { return m_protocolPreference; }
    VPNConnectionMode connectionMode() const override { return m_connectionMode; }
    void setGrpcAvailable(bool available) override;
    QList<Server> autoServers() const override { return m_autoServers; }
    void setAutoServers(QList<Server> servers) override;
    Bookkeeping& bookkeeping() override { return m_access; }
    const Bookkeeping& bookkeeping() const { return m_access; }

    // ---- Published ----
    bool isSwitchingServer() const { return m_isSwitchingServer; }
    void setSwitchingServer(bool switching);
    void setOnCellular(bool onCellular);
    bool cellularDegraded() const { return m_cellularDegraded; }
    void setCellularDegraded(bool degraded);
    bool alwaysOnMode() const { return m_alwaysOnMode; }
    // Persists on every assignment.
    void setAlwaysOnMode(bool on);
    double connectionTime() const { return m_connectionTime; }
    void setConnectionTime(double seconds);
    qint64 bytesTransferred() const { return m_bytesTransferred; }
    qint64 bytesUp() const { return m_bytesUp; }
    qint64 bytesDown() const { return m_bytesDown; }
    // Sets the three counters; the total is up plus down unless given.
    void setBytes(qint64 up, qint64 down);
    void setBytes(qint64 up, qint64 down, qint64 total);
    // Persists on every assignment.
    void setConnectionMode(VPNConnectionMode mode);
    const QString& activeTransport() const { return m_activeTransport; }
    void setActiveTransport(const QString& label);
    // A hint shown while connecting, as the user reads it.
    const std::optional<QString>& connectionHint() const { return m_connectionHint; }
    void setConnectionHint(const std::optional<QString>& key);
    bool hysteriaUDPBlockedNotice() const { return m_hysteriaUDPBlockedNotice; }
    void setHysteriaUDPBlockedNotice(bool showing);
    // Saves, forgets the provider's protocol fallback and logs, only when the preference really changes.
    void setProtocolPreference(ProtocolPreference preference);
    bool grpcAvailable() const { return m_grpcAvailable; }
    bool domainSplitEnabled() const { return m_domainSplitEnabled; }
    const std::optional<DirectRoutingRegion>& directRoutingRegion() const { return m_directRoutingRegion; }
    void setDirectRouting(bool enabled, std::optional<DirectRoutingRegion> region);
    DirectRoutingPreferences& directRoutingPreferences() { return m_directRoutingPreferences; }
    const std::optional<V2TrafficData>& serverTraffic() const { return m_serverTraffic; }
    int serverUploadMb() const { return m_serverUploadMb; }
    int serverDownloadMb() const { return m_serverDownloadMb; }
    int serverTotalMb() const { return m_serverTotalMb; }
    void setServerTraffic(const V2TrafficData& traffic);
    int onlineDevices() const { return m_onlineDevices; }

    // ---- Bookkeeping that nobody watches ----
    struct Session {
        // The next drop was asked for; automatic reconnection happens only while this is false.
        bool expectedDisconnect = false;
        int autoReconnectAttempts = 0;
        // Who asked for the connection being made; sent to the tunnel as the start option "initiator".
        QString pendingConnectInitiator = QStringLiteral("user");
        std::optional<QDateTime> lastResignActiveAt;
        // The server now reached through a protocol fallback, of the provider or of the connect attempt.
        std::optional<QString> protocolFallbackServerId;
        // The server left when the application moved to an LTE server by itself.
        std::optional<Server> autoLTEFallbackFrom;
        // Seconds since 1970 of the last provider stamps handled.
        double lastAppliedProtocolFallbackAt = 0;
        double lastShownUDPBlockAt = 0;
        bool isNetworkAvailable = true;
        // Counters carried over from before a restart of the application, added to the provider's counts.
        qint64 baseUpBytes = 0;
        qint64 baseDownBytes = 0;
        std::optional<QDateTime> startTime;
        int connectionAttempts = 0;
        // The connect request's re-entry guard.
        bool isConnecting = false;
        std::optional<QString> cachedIspName;
        std::optional<QString> cachedIspCountryCode;
        // The tunnel configuration as last loaded; none until the start-up load completes.
        std::optional<TunnelConfiguration> tunnelManager;
    };
    Session& session() { return m_session; }
    const Session& session() const { return m_session; }

    KeyValueStore& preferences() { return m_preferences; }
    AppGroup& appGroup() { return m_group; }

Q_SIGNALS:
    void statusChanged();
    void connectedServerChanged();
    void isSwitchingServerChanged();
    void isOnCellularChanged();
    void cellularDegradedChanged();
    void alwaysOnModeChanged();
    void connectionTimeChanged();
    void bytesChanged();
    void connectionModeChanged();
    void activeTransportChanged();
    void connectionHintChanged();
    void hysteriaUDPBlockedNoticeChanged();
    void protocolPreferenceChanged();
    void grpcAvailableChanged();
    void autoServersChanged();
    void directRoutingChanged();
    void serverTrafficChanged();
    void onlineDevicesChanged();

    // Told on every assignment of always-on, so that the on-demand rule follows it.
    void alwaysOnModeAssigned();
    // Told after a real change of the protocol preference was saved, so that the catalogue and the selection follow.
    void protocolPreferenceSaved();

private:
    KeyValueStore& m_preferences;
    AppGroup& m_group;
    LogStore& m_log;
    DirectRoutingPreferences m_directRoutingPreferences;

    VPNStatus m_status = VPNStatus::disconnected;
    bool m_isSwitchingServer = false;
    bool m_isOnCellular = false;
    bool m_cellularDegraded = false;
    bool m_alwaysOnMode = false;
    std::optional<Server> m_connectedServer;
    double m_connectionTime = 0;
    qint64 m_bytesTransferred = 0;
    qint64 m_bytesUp = 0;
    qint64 m_bytesDown = 0;
    VPNConnectionMode m_connectionMode = VPNConnectionMode::automatic;
    QString m_activeTransport = QStringLiteral("XHTTP");
    std::optional<QString> m_connectionHint;
    bool m_hysteriaUDPBlockedNotice = false;
    ProtocolPreference m_protocolPreference = ProtocolPreference::automatic;
    bool m_grpcAvailable = true;
    QList<Server> m_autoServers;
    bool m_domainSplitEnabled = false;
    std::optional<DirectRoutingRegion> m_directRoutingRegion;
    std::optional<V2TrafficData> m_serverTraffic;
    int m_serverUploadMb = 0;
    int m_serverDownloadMb = 0;
    int m_serverTotalMb = 0;
    int m_onlineDevices = 0;

    Bookkeeping m_access;
    Session m_session;
};

} // namespace tavik
