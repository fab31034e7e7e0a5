// The system's tunnel status turned into the published status, with what each change means: a connection that
// came up starts the clock; a drop is either a stop that was asked for, a stop from the system's own controls, a
// short drop that the on-demand rule repairs, or an unexpected drop that the application repairs by reconnecting,
// at most three times in a row.
#pragma once

#include "base/TaskScope.h"
#include "models/LogStore.h"
#include "platform/VPNTunnel.h"
#include "vpn/SessionMeter.h"
#include "vpn/SessionState.h"
#include "vpn/TunnelController.h"

#include <QObject>

#include <functional>

namespace tavik {

class StatusMonitor : public QObject {
    Q_OBJECT

public:
    // App-group keys the provider and other components write.
    static inline const QString kExtAvailableMb = QStringLiteral("vpn_ext_avail_mb");
    static inline const QString kExtMemoryAt = QStringLiteral("vpn_ext_mem_ts");
    static inline const QString kExpectedDisconnect = QStringLiteral("vpn_expected_disconnect");
    static inline const QString recoveryInitiator = QStringLiteral("recovery (system/network)");
    static constexpr Duration lateSessionEnd = std::chrono::seconds(15);

    struct Services {
        SessionState& state;
        SessionMeter& meter;
        TunnelController& tunnel;
        VPNTunnel& system;
        LogStore& log;
        Clock& clock;
        // The connect request, for the automatic reconnection.
        std::function<Task<>(QString initiator, std::stop_token)> connect;
    };
    explicit StatusMonitor(Services services, QObject* parent = nullptr);

    // Follows the system's status changes from now on.
    void observe();
    // Applies the status the connection has now.
    void handleStatusChange();
    // Drops a pending automatic reconnection and a pending late session end.
    void cancelPending();

private:
    // A connect or a move is between its press and its end, and has published nothing else meanwhile: the tunnel's
    // own stops and drops on its way are steps of it, not the session's status.
    bool connectUnderWay() const;
    void connected();
    // Continues the clock of a session recorded earlier, or starts a new one.
    void startClock();
    void disconnected(bool wasConnected);
    // Whether the provider's last memory sample points at an out-of-memory kill.
    void diagnoseMemory();
    void finalStop();
    void endSession();
    // A drop that the on-demand rule or the automatic reconnection repairs; the session ends late if nothing does.
    void temporaryDrop(bool reconnect);
    Task<> endSessionLate(std::stop_token stop);
    Task<> reconnectLater(QString initiator, Duration delay, std::stop_token stop);

    SessionState& m_state;
    SessionMeter& m_meter;
    TunnelController& m_tunnel;
    VPNTunnel& m_system;
    LogStore& m_log;
    Clock& m_clock;
    std::function<Task<>(QString, std::stop_token)> m_connect;
    // The late session end and the automatic reconnection, which a disconnect or sign-out ends.
    TaskScope m_pending;
    // The clean-up after a stop from the system's controls, which goes on whatever follows.
    TaskScope m_followUps;
};

} // namespace tavik
