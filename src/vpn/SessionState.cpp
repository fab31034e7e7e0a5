/*
 * Keeps the session's observable values in step across memory, the standard preferences and the
 * application group that the widgets read. The constructor loads some values without signals;
 * restore() then passes the stored choices it recognises through the ordinary setters, so they are
 * written again and signalled when they differ. Every setter stores the new value before it emits,
 * so a directly connected slot already reads the new state. The application group's store can be
 * null and is checked before each dereference; memory and preferences go on working without it.
 */
#include "vpn/SessionState.h"

#include "base/Console.h"

namespace tavik {

using namespace Qt::StringLiterals;

namespace {

// The signal is a pointer to a SessionState member, so owner must be a SessionState for the cast
// to hold. An equal value returns without a signal, which keeps repeated polling or status reports
// from waking observers.
template <typename T, typename Signal> void assign(QObject* owner, T& field, T value, Signal changed)
{
    if (field == value)
        return;
    field = std::move(value);
    (static_cast<SessionState*>(owner)->*changed)();
}

// Compares the encoded form, so a change in any encoded field counts as a different server even
// under the same id. Two empty selections are equal.
bool sameServer(const std::optional<Server>& a, const std::optional<Server>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || json::encode(*a) == json::encode(*b);
}

} // namespace

SessionState::SessionState(KeyValueStore& preferences, AppGroup& group, LogStore& log, QObject* parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_group(group)
    , m_log(log)
    , m_directRoutingPreferences(preferences, group.suite())
{
    // Assigned directly and not through the setters, so loading emits nothing and does not save
    // the preference just read.
    m_protocolPreference = loadProtocolPreference(group.suite());
    m_grpcAvailable = !vpnGrpcEndpoints(group.suite()).isEmpty();
    const DirectRoutingSetting routing = m_directRoutingPreferences.load();
    m_domainSplitEnabled = routing.enabled;
    m_directRoutingRegion = routing.region;
}

void SessionState::restore()
{
    // Only the two texts this build writes are recognised, exactly; anything else is left as it is.
    const std::optional<QString> mode = m_preferences.string(kConnectionMode);
    if (mode == u"auto")
        setConnectionMode(VPNConnectionMode::automatic);
    else if (mode == u"tcp")
        setConnectionMode(VPNConnectionMode::tcp);

    // Written back in every case, so a missing or mistyped value becomes false.
    setAlwaysOnMode(m_preferences.boolean(kAlwaysOn).value_or(false));

    if (const std::optional<QByteArray> stored = m_preferences.data(kSelectedServer)) {
        // An unreadable selection is ignored; the previous one stays.
        std::optional<Server> server;
        try {
            server = json::decode<Server>(*stored);
        } catch (const json::DecodeError&) {
            server.reset();
        }
        // The setter also writes the application group's entry, so a widget's choice not adopted
        // before this point is replaced by the stored one.
        if (server)
            setConnectedServer(server);
    }
}

void SessionState::applyWidgetServerSelection()
{
    KeyValueStore* suite = m_group.suite();
    if (suite == nullptr)
        return;
    const std::optional<QByteArray> stored = suite->data(kWidgetSelectedServer);
    if (!stored)
        return;
    Server server;
    try {
        server = json::decode<Server>(*stored);
    } catch (const json::DecodeError&) {
        return;
    }
    // setConnectedServer writes the same key this method reads, so the application's own selection
    // comes back here and is recognised by its id.
    if (m_connectedServer && m_connectedServer->id == server.id)
        return;
    consoleLine(u"🔄 Виджет переключил сервер: "_s + server.name + u" ("_s + server.country + u")"_s);
    setConnectedServer(server);
}

void SessionState::updateWidgetStatus()
{
    KeyValueStore* suite = m_group.suite();
    if (suite == nullptr)
        return;
    // True for the connected status alone: connecting, disconnecting and error all write false.
    // setStatus does not call this method, so a caller that changes the status has to call it
    // afterwards.
    suite->set(kWidgetConnected, m_status == VPNStatus::connected);
    suite->set(kWidgetStatus, rawValue(m_status));
}

void SessionState::setConnectedServer(std::optional<Server> server)
{
    KeyValueStore* suite = m_group.suite();
    if (!server) {
        m_preferences.remove(kSelectedServer);
        if (suite != nullptr)
            suite->remove(kWidgetSelectedServer);
    } else {
        // Encoded once so both stores hold the same bytes, and written before the comparison below
        // so that storage is refreshed even when no signal follows.
        const QByteArray encoded = json::write(*server);
        m_preferences.set(kSelectedServer, encoded);
        if (suite != nullptr)
            suite->set(kWidgetSelectedServer, encoded);
    }
    // The widgets have no reload to ask for here: they read the suite when they draw.
    if (sameServer(m_connectedServer, server))
        return;
    m_connectedServer = std::move(server);
    Q_EMIT connectedServerChanged();
}

void SessionState::setStatus(VPNStatus status)
{
    assign(this, m_status, status, &SessionState::statusChanged);
}

void SessionState::setGrpcAvailable(bool available)
{
    assign(this, m_grpcAvailable, available, &SessionState::grpcAvailableChanged);
}

void SessionState::setAutoServers(QList<Server> servers)
{
    // No comparison here: an identical list is signalled too.
    m_autoServers = std::move(servers);
    Q_EMIT autoServersChanged();
}

void SessionState::setSwitchingServer(bool switching)
{
    assign(this, m_isSwitchingServer, switching, &SessionState::isSwitchingServerChanged);
}

void SessionState::setOnCellular(bool onCellular)
{
    assign(this, m_isOnCellular, onCellular, &SessionState::isOnCellularChanged);
}

void SessionState::setCellularDegraded(bool degraded)
{
    assign(this, m_cellularDegraded, degraded, &SessionState::cellularDegradedChanged);
}

void SessionState::setAlwaysOnMode(bool on)
{
    m_preferences.set(kAlwaysOn, on);
    // With nothing stored, restore() passes false, which equals the start value: only the second
    // signal is then emitted.
    assign(this, m_alwaysOnMode, on, &SessionState::alwaysOnModeChanged);
    Q_EMIT alwaysOnModeAssigned();
}

void SessionState::setConnectionTime(double seconds)
{
    assign(this, m_connectionTime, seconds, &SessionState::connectionTimeChanged);
}

void SessionState::setBytes(qint64 up, qint64 down)
{
    // For example, 300 up and 200 down give a total of 500.
    setBytes(up, down, up + down);
}

void SessionState::setBytes(qint64 up, qint64 down, qint64 total)
{
    if (m_bytesUp == up && m_bytesDown == down && m_bytesTransferred == total)
        return;
    // All three are set before the one signal, so an observer never sees a new count beside an old
    // total.
    m_bytesUp = up;
    m_bytesDown = down;
    m_bytesTransferred = total;
    Q_EMIT bytesChanged();
}

void SessionState::setConnectionMode(VPNConnectionMode mode)
{
    // These texts must match the ones restore() compares with, or the saved mode is ignored at the
    // next start.
    m_preferences.set(kConnectionMode, mode == VPNConnectionMode::tcp ? u"tcp"_s : u"auto"_s);
    assign(this, m_connectionMode, mode, &SessionState::connectionModeChanged);
}

void SessionState::setActiveTransport(const QString& label)
{
    assign(this, m_activeTransport, label, &SessionState::activeTransportChanged);
}

void SessionState::setConnectionHint(const std::optional<QString>& key)
{
    assign(this, m_connectionHint, key, &SessionState::connectionHintChanged);
}

void SessionState::setHysteriaUDPBlockedNotice(bool showing)
{
    assign(this, m_hysteriaUDPBlockedNotice, showing, &SessionState::hysteriaUDPBlockedNoticeChanged);
}

void SessionState::setProtocolPreference(ProtocolPreference preference)
{
    if (preference == m_protocolPreference)
        return;
    m_protocolPreference = preference;
    saveProtocolPreference(preference, m_group.suite());
    // Cleared before the signals, so observers choosing a server under the new preference do not
    // find a fallback made under the old one.
    m_session.protocolFallbackServerId.reset();
    m_log.log(LogCategory::info, u"Protocol preference: "_s + rawValue(preference));
    Q_EMIT protocolPreferenceChanged();
    Q_EMIT protocolPreferenceSaved();
}

void SessionState::setDirectRouting(bool enabled, std::optional<DirectRoutingRegion> region)
{
    if (m_domainSplitEnabled == enabled && m_directRoutingRegion == region)
        return;
    // Changes only the published copy; nothing is written to the stored routing setting here.
    m_domainSplitEnabled = enabled;
    m_directRoutingRegion = region;
    Q_EMIT directRoutingChanged();
}

void SessionState::setServerTraffic(const V2TrafficData& traffic)
{
    m_serverTraffic = traffic;
    // The conversion drops any fraction from each value separately, so the parts need not add up
    // to the total: 1.6 and 1.6 become 1 and 1, while 3.2 becomes 3.
    m_serverUploadMb = int(traffic.totalUploadMb);
    m_serverDownloadMb = int(traffic.totalDownloadMb);
    m_serverTotalMb = int(traffic.totalMb);
    Q_EMIT serverTrafficChanged();
}

} // namespace tavik
