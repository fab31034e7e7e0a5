// Moving a live connection: when the Mac comes back to Wi-Fi while an LTE bypass server is selected, the session
// moves to a regular server by itself. With the tunnel up the running provider is asked to change its upstream in
// place; only when that fails does the session disconnect and connect again. The later wish wins: a new switch, a
// disconnect or a sign-out ends the one under way.
#pragma once

#include "access/AccessConfiguration.h"
#include "access/PingManager.h"
#include "access/ServersCache.h"
#include "base/TaskScope.h"
#include "models/LogStore.h"
#include "platform/PathMonitor.h"
#include "vpn/AddressResolution.h"
#include "vpn/SessionReports.h"
#include "vpn/SessionState.h"
#include "vpn/TunnelController.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace tavik {

class ServerSwitcher : public QObject {
    Q_OBJECT

public:
    static inline const QString kOnCellular = QStringLiteral("vpn_on_cellular");
    static inline const QString fallbackInitiator = QStringLiteral("automatic network switch (fallback)");
    static constexpr Duration reconnectPause = std::chrono::milliseconds(1200);
    // How long the running provider may take to answer "switchServer". A switch that fails is the longest case on
    // the service's side: the counters read (up to 3 s), the old core's end (3 s, then it is killed), the new core's
    // launch and listening (up to 5 s and 10 s), the check that the new server carries traffic (up to 6 s), then
    // the same end and start again for the core it had: 45 s. A slow switch that works must not be taken for a
    // failure and followed by a full reconnect; the socket's own wait for a reply is longer still.
    static constexpr Duration switchReplyTimeout = std::chrono::seconds(52);

    struct Services {
        SessionState& state;
        TunnelController& tunnel;
        AccessConfiguration& access;
        AddressResolution& resolution;
        SessionReports& reports;
        const ServersCache& catalogue;
        const PingManager& pings;
        LogStore& log;
        Clock& clock;
        std::function<Task<>(QString initiator, std::stop_token)> connect;
    };
    explicit ServerSwitcher(Services services, QObject* parent = nullptr);

    // Follows the path monitor from now on and starts it.
    void startNetworkTypeMonitor(PathMonitor& monitor);
    void handleNetworkTypeChange(bool cellular);

    // With true an LTE bypass server to move to, with false a regular server to move back to.
    std::optional<Server> pickLTEServer(bool bypass) const;
    // Selects the server and moves the connection there, in place when it can. Never fails to its caller.
    Task<> switchServer(Server server, std::stop_token stop);
    // Starts a switch in the background, ending one under way.
    void startSwitch(Server server);
    // True when the running tunnel accepted the "switchServer" message for the selected server's own link.
    Task<bool> sendSeamlessSwitch(std::stop_token stop);
    // The user accepted the suggestion to leave a network that blocks UDP.
    void acceptLTESwitchSuggestion();
    // Ends a switch under way.
    void cancel();

private:
    // The switch itself, under the stop of the switch that runs it.
    Task<> moveTo(Server server, std::stop_token stop);
    // Clears the busy flag, unless a later switch has taken over.
    void finishSwitch(const std::shared_ptr<std::stop_source>& own);

    SessionState& m_state;
    TunnelController& m_tunnel;
    AccessConfiguration& m_access;
    AddressResolution& m_resolution;
    SessionReports& m_reports;
    const ServersCache& m_catalogue;
    const PingManager& m_pings;
    LogStore& m_log;
    Clock& m_clock;
    std::function<Task<>(QString, std::stop_token)> m_connect;
    // The stop of the switch under way, whoever awaits it.
    std::shared_ptr<std::stop_source> m_current;
    TaskScope m_switches;
};

} // namespace tavik
