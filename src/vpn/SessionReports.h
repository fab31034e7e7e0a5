// What the application tells the service about its sessions, all in the background and with no effect on the
// session: the ends of sessions queued in the application group, which connection parameters worked from which
// network provider, and what an LTE bypass server attempt saw of the network.
#pragma once

#include "access/BypassPlanStore.h"
#include "access/PingManager.h"
#include "api/APIClient.h"
#include "base/Clock.h"
#include "base/TaskScope.h"
#include "models/DeviceIdentity.h"
#include "models/PendingSessionEnd.h"
#include "platform/KeyValueStore.h"
#include "platform/TlsReachability.h"
#include "vpn/SessionState.h"

#include <QString>

#include <optional>
#include <stop_token>

namespace tavik {

class SessionReports {
public:
    // Legacy standard-suite keys of older builds, taken over once.
    static inline const QString kLegacyPendingSessionEnd = QStringLiteral("vpn_pending_session_end");
    static inline const QString kLegacyCurrentSessionId = QStringLiteral("vpn_current_session_id");
    // App-group keys of the restriction probe's hosts.
    static inline const QString kProbeWhitelisted = QStringLiteral("vpn_probe_whitelisted");
    static inline const QString kProbeNeutral = QStringLiteral("vpn_probe_neutral");

    static constexpr Duration sessionEndDelay = std::chrono::seconds(3);
    static constexpr Duration restrictionProbeTimeout = std::chrono::milliseconds(2500);

    struct Services {
        SessionState& state;
        APIClient& api;
        KeyValueStore& preferences;
        AppGroup& appGroup;
        DeviceIdentity& deviceIdentity;
        PingManager& pings;
        BypassPlanStore& bypassPlan;
        TlsReachability& reachability;
        Clock& clock;
    };
    explicit SessionReports(Services services);

    // ---- Session ends ----

    // Publishes the device identifier, takes over the legacy keys and starts the delivery when anything is queued.
    void flushPendingSessionEnds();
    // Delivers each entry once, in order; an entry the service accepted or refused for good leaves the stored queue.
    Task<> reportPendingSessionEnds(QList<PendingSessionEnd> list, std::stop_token stop);

    // ---- Connection quality ----

    // Takes the parameters from the link the tunnel was started with and reports them in the background, when the
    // link has a server name indication and a server is selected.
    void sendSmartReport(const QString& link);

    // ---- Network observation ----

    // Reports an attempt on an LTE bypass server; nothing for other servers and the automatic entries.
    Task<> observeNetwork(Server server, bool ok, std::stop_token stop);
    // On cellular: true when the mobile network lets through only a whitelist, none without a verdict.
    Task<std::optional<bool>> runRestrictionProbe(std::stop_token stop);
    // True for "clear", false for "restricted", none for "weakSignal".
    Task<std::optional<bool>> probeCellularRestriction(QString whitelisted, QString neutral, std::stop_token stop);

private:
    // What a link says of how it connects.
    struct LinkParameters {
        QString transport;
        QString security;
        QString sni;
        QString fingerprint;
        QString flow;
    };
    Task<> deliverSmartReport(Server server, LinkParameters parameters, std::stop_token stop);
    // Drops the session from the stored queue, and from the legacy keys where it still stands there.
    void forgetSessionEnd(qint64 sessionId);
    Task<bool> reachableOverCellular(QString host, std::stop_token stop);

    SessionState& m_state;
    APIClient& m_api;
    KeyValueStore& m_preferences;
    AppGroup& m_appGroup;
    DeviceIdentity& m_deviceIdentity;
    PingManager& m_pings;
    BypassPlanStore& m_bypassPlan;
    TlsReachability& m_reachability;
    Clock& m_clock;
    TaskScope m_tasks;
};

} // namespace tavik
