/*
 * Keeps the session's elapsed time, byte counters and traffic totals current in SessionState,
 * where the text methods read them back. Two timers drive it, each booking its own successor: the
 * connection tick recomputes the time, asks the tunnel for its counters and regularly saves, while
 * the other fetches the service's totals. Counts saved by an earlier run become a base that is
 * added to every later reply of the tunnel. Network work runs as background tasks, and a failed
 * request leaves the published figures as they were.
 */
#include "vpn/SessionMeter.h"

#include "base/Localization.h"
#include "models/Replies.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace tavik {

using namespace Qt::StringLiterals;

std::optional<std::pair<quint64, quint64>> parseTunnelStats(const QByteArray& reply)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(reply, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    // Every value must be an unsigned integer, not only the two that are read.
    for (auto it = object.begin(); it != object.end(); ++it) {
        // A value that is not a number reads as -1 and fails, as does a fraction such as 1.5. One
        // bad value rejects the whole reply, while {"up":10} alone passes and gives 10 and 0.
        const double number = it.value().toDouble(-1);
        if (!it.value().isDouble() || number < 0 || std::floor(number) != number)
            return std::nullopt;
    }
    return std::pair {quint64(object.value(u"up"_s).toInteger()), quint64(object.value(u"down"_s).toInteger())};
}

SessionMeter::SessionMeter(Services services)
    : m_state(services.state)
    , m_tunnel(services.tunnel)
    , m_api(services.api)
    , m_keychain(services.keychain)
    , m_subscriptionCache(services.subscriptionCache)
    , m_clock(services.clock)
{
}

void SessionMeter::restoreConnectionTiming()
{
    SessionState::Session& session = m_state.session();
    if (!session.tunnelManager)
        return;
    // Figures saved for a tunnel that is no longer up must not flow into the next session, so they
    // are dropped here.
    if (m_tunnel.status() != TunnelStatus::connected) {
        clearConnectionState();
        return;
    }
    KeyValueStore& preferences = m_state.preferences();
    if (const std::optional<QDateTime> start = preferences.date(SessionState::kConnectionStartTime)) {
        session.startTime = start;
        // Milliseconds become seconds with their fraction: a start 90500 ms ago gives 90.5.
        m_state.setConnectionTime(double(start->msecsTo(m_clock.now())) / 1000);
    }
    const qint64 up = preferences.integer(SessionState::kBytesUp).value_or(0);
    const qint64 down = preferences.integer(SessionState::kBytesDown).value_or(0);
    if (up > 0 || down > 0) {
        session.baseUpBytes = up;
        session.baseDownBytes = down;
        m_state.setBytes(up, down);
    }
    // The first tick comes a second later, when the status set below already lets
    // updateTunnelStats ask for counters.
    startConnectionTimer();
    m_state.setStatus(VPNStatus::connected);
}

// Saves the published counters, which already contain the carried-over base. Without a start time,
// the one saved earlier stays in place.
void SessionMeter::saveConnectionState()
{
    KeyValueStore& preferences = m_state.preferences();
    if (const std::optional<QDateTime>& start = m_state.session().startTime)
        preferences.set(SessionState::kConnectionStartTime, *start);
    preferences.set(SessionState::kBytesTransferred, m_state.bytesTransferred());
    preferences.set(SessionState::kBytesUp, m_state.bytesUp());
    preferences.set(SessionState::kBytesDown, m_state.bytesDown());
    preferences.set(SessionState::kLastBytesUpdateTime, m_clock.now());
}

void SessionMeter::clearConnectionState()
{
    KeyValueStore& preferences = m_state.preferences();
    for (const QString& key : {SessionState::kConnectionStartTime, SessionState::kBytesTransferred,
             SessionState::kBytesUp, SessionState::kBytesDown, SessionState::kLastBytesUpdateTime})
        preferences.remove(key);
    // The bases go together with the saved values; otherwise the next session's counters would
    // start from the old traffic.
    m_state.session().baseUpBytes = 0;
    m_state.session().baseDownBytes = 0;
}

void SessionMeter::resetSession()
{
    // The clock stops first, so that no later tick publishes or saves over the zeros.
    stopConnectionTimer();
    clearConnectionState();
    m_state.setBytes(0, 0, 0);
    m_state.setConnectionTime(0);
    m_state.session().startTime.reset();
}

void SessionMeter::startConnectionTimer()
{
    stopConnectionTimer();
    scheduleTick();
}

void SessionMeter::stopConnectionTimer()
{
    m_connectionTimer.reset();
}

void SessionMeter::scheduleTick()
{
    m_connectionTimer = m_clock.schedule(tick, [this] {
        // The next tick is booked before this one's work. If that work stops the timer, it drops
        // the new booking, and the stop holds.
        scheduleTick();
        onTick();
    });
}

void SessionMeter::onTick()
{
    // Without a start time a tick changes nothing: no time, no counters, no save.
    const std::optional<QDateTime> start = m_state.session().startTime;
    if (!start)
        return;
    // Taken from the start time rather than counted up, so late or missed ticks add no error.
    m_state.setConnectionTime(double(start->msecsTo(m_clock.now())) / 1000);
    updateTunnelStats();
    // Only whole seconds count: 20.4 saves, 21.4 does not. An application that ends abruptly thus
    // loses about the last ten seconds of counters.
    if (qint64(m_state.connectionTime()) % 10 == 0)
        saveConnectionState();
}

void SessionMeter::updateTunnelStats()
{
    if (m_state.status() != VPNStatus::connected)
        return;
    if (!m_state.session().tunnelManager) {
        // Without a provider to ask, the counters are an estimate of 50 KiB a second.
        const qint64 total = qint64(m_state.connectionTime()) * 50 * 1024;
        // After 10 seconds the total is 512000 bytes, split into 153600 up and 358400 down. The
        // total is passed on its own because cutting both shares to whole bytes can lose one.
        m_state.setBytes(qint64(0.3 * double(total)), qint64(double(total) * 0.7), total);
        return;
    }
    // One request a tick; a slow reply does not hold back the next, and each is applied as it arrives.
    m_tasks.spawn(u"tunnel statistics"_s, [this](std::stop_token stop) { return applyTunnelStats(stop); });
}

Task<> SessionMeter::applyTunnelStats(std::stop_token stop)
{
    const std::optional<std::pair<quint64, quint64>> counts = co_await fetchTunnelStats(stop);
    if (!counts)
        co_return;
    // Read after the wait, so the base in force when the reply arrives is the one added: a base of
    // 1000 and a reply of 250 publish 1250.
    const SessionState::Session& session = m_state.session();
    m_state.setBytes(qint64(counts->first) + session.baseUpBytes, qint64(counts->second) + session.baseDownBytes);
}

// No session, a failed message, no reply and an unreadable reply all end as none, so callers need
// to handle just one kind of failure.
Task<std::optional<std::pair<quint64, quint64>>> SessionMeter::fetchTunnelStats(std::stop_token stop)
{
    if (!m_state.session().tunnelManager)
        co_return std::nullopt;
    std::optional<QByteArray> reply;
    try {
        reply = co_await m_tunnel.sendProviderMessage(QByteArrayLiteral("getStats"), stop);
    } catch (const Error&) {
        co_return std::nullopt;
    }
    if (!reply)
        co_return std::nullopt;
    co_return parseTunnelStats(*reply);
}

Task<> SessionMeter::refreshServerTraffic(std::stop_token stop)
{
    // Nobody is signed in: nothing to ask.
    if (!m_keychain.read(KeychainManager::kAuthToken))
        co_return;
    try {
        const V2TrafficResponse reply
            = co_await m_api.request<V2TrafficResponse>(APIClient::get(u"/user/traffic"_s), stop);
        m_state.setServerTraffic(reply.traffic);
    } catch (const std::exception&) {
        // The totals shown stay as they were; the request told its own failure.
        co_return;
    }
}

void SessionMeter::startTrafficRefreshTimer()
{
    stopTrafficRefreshTimer();
    scheduleTrafficRefresh();
    // The timer first fires after a full interval, so one refresh is started at once to show
    // totals without that delay.
    m_tasks.spawn(u"traffic refresh"_s, [this](std::stop_token stop) { return refreshServerTraffic(stop); });
}

void SessionMeter::stopTrafficRefreshTimer()
{
    m_trafficRefreshTimer.reset();
}

void SessionMeter::scheduleTrafficRefresh()
{
    m_trafficRefreshTimer = m_clock.schedule(trafficRefreshInterval, [this] {
        // Booked before the request is started, so the interval does not stretch with the time a
        // reply takes.
        scheduleTrafficRefresh();
        m_tasks.spawn(u"traffic refresh"_s, [this](std::stop_token stop) { return refreshServerTraffic(stop); });
    });
}

void SessionMeter::restartTrafficRefresh()
{
    stopTrafficRefreshTimer();
    m_tasks.spawn(u"last traffic refresh"_s, [this](std::stop_token stop) { return lastTrafficRefresh(stop); });
}

Task<> SessionMeter::lastTrafficRefresh(std::stop_token stop)
{
    // Only teardown stops this wait; the refresh follows all the same, as long as the meter is there.
    if (!co_await m_clock.sleepUnlessStopped(lastTrafficRefreshDelay, stop))
        co_return;
    // One after the other; each handles its own failure, so a profile that cannot be fetched does
    // not keep the totals from being refreshed.
    co_await refreshSubscriptionCache(stop);
    co_await refreshServerTraffic(stop);
}

Task<> SessionMeter::refreshSubscriptionCache(std::stop_token stop)
{
    try {
        const ProfileResponse reply = co_await m_api.request<ProfileResponse>(APIClient::get(u"/user/profile"_s), stop);
        m_subscriptionCache.save(reply.user.subscriptionStatus, reply.user.subscriptionExpiresAt);
    } catch (const std::exception&) {
        // The next refresh asks again; the request told its own failure.
        co_return;
    }
}

// Shows the two largest units and cuts the rest: 3725 seconds give 1 hour and 2 minutes, 125 give
// 2 minutes and 5 seconds, 45 just the seconds.
QString SessionMeter::formattedConnectionTime() const
{
    const qint64 seconds = qint64(m_state.connectionTime());
    const qint64 hours = seconds / 3600;
    const qint64 minutes = (seconds % 3600) / 60;
    const qint64 rest = seconds % 60;
    const QString h = localized("time.hours");
    const QString m = localized("time.minutes");
    const QString s = localized("time.seconds");
    if (seconds >= 3600)
        return QString::number(hours) + h + u' ' + QString::number(minutes) + m;
    if (seconds >= 60)
        return QString::number(minutes) + m + u' ' + QString::number(rest) + s;
    return QString::number(rest) + s;
}

// The unit is chosen before rounding: 1536 bytes give "1.50 KB", and 1048575, one short of a
// megabyte, still gives "1024.00 KB".
QString SessionMeter::formattedBytes() const
{
    const qint64 bytes = m_state.bytesTransferred();
    // A point as the decimal separator, whatever the user's region: QString::number does not localise.
    if (bytes < 1024)
        return QString::number(double(bytes), 'f', 0) + u" B"_s;
    if (bytes < qint64(1024) * 1024)
        return QString::number(double(bytes) / 1024, 'f', 2) + u" KB"_s;
    if (bytes < qint64(1024) * 1024 * 1024)
        return QString::number(double(bytes) / (1024 * 1024), 'f', 2) + u" MB"_s;
    return QString::number(double(bytes) / (1024.0 * 1024 * 1024), 'f', 2) + u" GB"_s;
}

// Whole megabytes up to 1023, then gigabytes with one decimal: 1536 is shown as 1.5.
QString SessionMeter::formattedMegabytes(int megabytes)
{
    if (megabytes < 1024)
        return QString::number(megabytes) + u' ' + localized("data.mb");
    return QString::number(double(megabytes) / 1024, 'f', 1) + u' ' + localized("data.gb");
}

QString SessionMeter::formattedServerTotalMb() const
{
    return formattedMegabytes(m_state.serverTotalMb());
}

std::pair<QString, QString> SessionMeter::formattedServerUpDownMb() const
{
    return {formattedMegabytes(m_state.serverUploadMb()), formattedMegabytes(m_state.serverDownloadMb())};
}

} // namespace tavik
