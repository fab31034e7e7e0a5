#include "vpn/StatusMonitor.h"

#include "base/Console.h"

namespace tavik {

using namespace Qt::StringLiterals;

namespace {

// What the provider's last memory sample says about a drop: a fresh sample with next to no headroom left points at
// the system ending it for its memory.
QString memoryVerdict(double availableMb, double ageSeconds)
{
    const bool fresh = ageSeconds >= 0 && ageSeconds <= 10;
    if (fresh && availableMb < 5)
        return u"LOOKS LIKE AN OUT-OF-MEMORY KILL (fresh sample, headroom exhausted)"_s;
    if (fresh)
        return u"healthy headroom → not a memory kill"_s;
    return u"sample is stale → cause undetermined"_s;
}

} // namespace

StatusMonitor::StatusMonitor(Services services, QObject* parent)
    : QObject(parent)
    , m_state(services.state)
    , m_meter(services.meter)
    , m_tunnel(services.tunnel)
    , m_system(services.system)
    , m_log(services.log)
    , m_clock(services.clock)
    , m_connect(std::move(services.connect))
{
}

void StatusMonitor::observe()
{
    // Queued: the status is read when the handler runs, not when the change was told.
    QObject::connect(
        &m_system, &VPNTunnel::statusDidChange, this, &StatusMonitor::handleStatusChange, Qt::QueuedConnection);
}

bool StatusMonitor::connectUnderWay() const
{
    return (m_state.session().isConnecting || m_state.isSwitchingServer()) && m_state.status() == VPNStatus::connecting;
}

void StatusMonitor::handleStatusChange()
{
    // Without a configuration there is no connection whose status could be read.
    if (!m_tunnel.hasConfiguration())
        return;
    const bool wasConnected = m_state.status() == VPNStatus::connected;
    switch (m_system.status()) {
    case TunnelStatus::invalid:
        // A connect under way finds out by itself and ends with its own report.
        if (connectUnderWay())
            return;
        m_state.setStatus(VPNStatus::error);
        m_meter.clearConnectionState();
        // There are no live activities on this system to end.
        return;
    case TunnelStatus::disconnected:
        disconnected(wasConnected);
        return;
    case TunnelStatus::connecting:
    case TunnelStatus::reasserting:
        m_state.setStatus(VPNStatus::connecting);
        return;
    case TunnelStatus::connected:
        connected();
        return;
    case TunnelStatus::disconnecting:
        // A fallback's stop of the tunnel before the next try is part of the connect; the application's own stop,
        // once told as done, is not undone while the service takes the tunnel down.
        if (!connectUnderWay()
            && !(m_state.status() == VPNStatus::disconnected && m_state.session().expectedDisconnect))
            m_state.setStatus(VPNStatus::disconnecting);
        return;
    }
    m_state.setStatus(VPNStatus::disconnected);
}

void StatusMonitor::cancelPending()
{
    m_pending.cancelAll();
}

void StatusMonitor::connected()
{
    SessionState::Session& session = m_state.session();
    if (m_state.status() != VPNStatus::connected) {
        const bool recovered = session.autoReconnectAttempts > 0 || session.pendingConnectInitiator != u"user";
        const std::optional<Server> server = m_state.connectedServer();
        m_log.log(LogCategory::connect,
            (recovered ? u"Reconnected"_s : u"Connected"_s) + u": "_s + (server ? server->name : u"server"_s)
                + (m_state.isOnCellular() ? u" · cellular"_s : u" · Wi-Fi"_s) + u" · "_s
                + session.pendingConnectInitiator);
        // Whatever brings the tunnel back from now on, until the next request names itself.
        session.pendingConnectInitiator = recoveryInitiator;
    }

    m_state.setStatus(VPNStatus::connected);
    m_state.setConnectionHint(std::nullopt);
    session.expectedDisconnect = false;
    session.autoReconnectAttempts = 0;
    m_state.updateWidgetStatus();
    // The widgets read the application group when they draw: there is nothing to reload.

    if (!session.startTime)
        startClock();

    m_meter.startConnectionTimer();
    m_meter.startTrafficRefreshTimer();
}

void StatusMonitor::startClock()
{
    SessionState::Session& session = m_state.session();
    const KeyValueStore& preferences = m_state.preferences();
    const std::optional<QDateTime> recorded = preferences.date(SessionState::kConnectionStartTime);
    if (!recorded) {
        session.startTime = m_clock.now();
        m_meter.saveConnectionState();
        return;
    }
    // A session an earlier run of the application recorded, whose tunnel stayed up: its clock and counters go on.
    session.startTime = *recorded;
    m_state.setConnectionTime(double(recorded->msecsTo(m_clock.now())) / 1000.0);
    if (session.baseUpBytes == 0 && session.baseDownBytes == 0) {
        session.baseUpBytes = preferences.integer(SessionState::kBytesUp).value_or(0);
        session.baseDownBytes = preferences.integer(SessionState::kBytesDown).value_or(0);
        m_state.setBytes(session.baseUpBytes, session.baseDownBytes);
    }
}

void StatusMonitor::disconnected(bool wasConnected)
{
    SessionState::Session& session = m_state.session();
    if (wasConnected)
        diagnoseMemory();

    bool flagged = false;
    bool stoppedFromSystem = false;
    if (KeyValueStore* suite = m_state.appGroup().suite()) {
        flagged = suite->boolean(kExpectedDisconnect).value_or(false);
        suite->remove(kExpectedDisconnect);
        stoppedFromSystem = suite->number(TunnelController::kStopFromSystemAt).value_or(0) > 0;
    }
    bool expected = flagged || session.expectedDisconnect;

    // The application's own stop after a failed connect: the failure is what the user must go on seeing.
    const bool keepsFailure = m_state.status() == VPNStatus::error && expected;
    // Nor does a connect that goes on with another try: it is still connecting, hint and all.
    if (!keepsFailure && !connectUnderWay()) {
        m_state.setStatus(VPNStatus::disconnected);
        m_state.setConnectionHint(std::nullopt);
    }
    m_state.updateWidgetStatus();
    m_meter.stopConnectionTimer();
    m_meter.stopTrafficRefreshTimer();
    // The widgets read the application group when they draw: there is nothing to reload.

    if (wasConnected && stoppedFromSystem) {
        m_log.log(LogCategory::reconnect, u"Stopped from Control Center / Settings → not reconnecting"_s);
        m_followUps.spawn(u"clean-up after a stop from the system"_s,
            [this](std::stop_token stop) { return m_tunnel.handleStopFromSystemIfNeeded(stop); });
        expected = true;
    }

    // The system's on-demand rule brings the tunnel back by itself; else the application does, a few times.
    const bool onDemand = m_tunnel.isOnDemandEnabled();
    const bool reconnects = m_state.connectedServer() && session.autoReconnectAttempts < SessionState::maxAutoReconnect;
    if (!wasConnected) {
        finalStop();
    } else if (!expected && (onDemand || reconnects)) {
        temporaryDrop(!onDemand);
    } else {
        m_meter.restartTrafficRefresh();
        finalStop();
    }
}

void StatusMonitor::diagnoseMemory()
{
    KeyValueStore* suite = m_state.appGroup().suite();
    const std::optional<double> available = suite != nullptr ? suite->number(kExtAvailableMb) : std::nullopt;
    if (!available) {
        m_log.log(LogCategory::info, u"Disconnected"_s);
        return;
    }
    const double sampledAt = suite->number(kExtMemoryAt).value_or(0);
    const double age = sampledAt > 0 ? m_clock.secondsSince1970() - sampledAt : -1;
    const QString verdict = memoryVerdict(*available, age);
    const QString megabytes = QString::number(*available, 'f', 1);
    const QString seconds = QString::number(age, 'f', 0);
    consoleLine(u"🧠 Extension отключился: последний остаток памяти "_s + megabytes + u" МБ ("_s + seconds
        + u"с назад) → "_s + verdict);
    m_log.log(LogCategory::disconnect,
        u"Dropped. Core memory before termination: "_s + megabytes + u" MB ("_s + seconds + u"s ago) → "_s + verdict);
}

void StatusMonitor::finalStop()
{
    endSession();
    m_state.session().expectedDisconnect = false;
}

void StatusMonitor::endSession()
{
    m_meter.clearConnectionState();
    // A connection after this one starts a clock of its own.
    m_state.session().startTime.reset();
    // There are no live activities on this system to end.
}

void StatusMonitor::temporaryDrop(bool reconnect)
{
    SessionState::Session& session = m_state.session();
    consoleLine(u"↩️ Временный обрыв — ждём авто-подъём, Live Activity/сессию НЕ гасим"_s);
    m_pending.spawn(u"late session end"_s, [this](std::stop_token stop) { return endSessionLate(stop); });

    if (reconnect) {
        const int attempt = ++session.autoReconnectAttempts;
        const int delay = 2 * attempt;
        const QString count = QString::number(attempt) + u'/' + QString::number(SessionState::maxAutoReconnect);
        consoleLine(
            u"🔁 Неожиданный обрыв — авто-переподключение "_s + count + u" через "_s + QString::number(delay) + u"с"_s);
        m_log.log(LogCategory::reconnect,
            u"Unexpected drop → auto-reconnect "_s + count + u" in "_s + QString::number(delay) + u"s"_s);
        const QString initiator = u"app auto-reconnect (drop "_s + count + u')';
        m_pending.spawn(u"automatic reconnection"_s, [this, initiator, delay](std::stop_token stop) {
            return reconnectLater(initiator, std::chrono::seconds(delay), stop);
        });
    }
    session.expectedDisconnect = false;
}

Task<> StatusMonitor::endSessionLate(std::stop_token stop)
{
    co_await m_clock.sleep(lateSessionEnd, stop);
    if (m_state.status() == VPNStatus::connected)
        co_return;
    m_meter.restartTrafficRefresh();
    endSession();
}

Task<> StatusMonitor::reconnectLater(QString initiator, Duration delay, std::stop_token stop)
{
    co_await m_clock.sleep(delay, stop);
    if (m_state.status() != VPNStatus::disconnected || m_state.session().expectedDisconnect)
        co_return;
    co_await m_connect(initiator, stop);
}

} // namespace tavik
