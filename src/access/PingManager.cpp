#include "access/PingManager.h"

#include "base/Error.h"
#include "models/IPv4.h"
#include "platform/KeyValueStore.h"
#include "platform/NameResolver.h"

#include <limits>

namespace tavik {

using namespace Qt::StringLiterals;

PingManager::PingManager(KeyValueStore& preferences, const AccessState& state, NameResolver& resolver,
    ConnectProbe& probe, Clock& clock, int maximumInFlight, QObject* parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_state(state)
    , m_resolver(resolver)
    , m_probe(probe)
    , m_clock(clock)
    , m_maximumInFlight(std::max(1, maximumInFlight))
{
    loadCachedResults();
}

PingManager::~PingManager()
{
    m_queue.clear();
    if (m_pendingSave)
        saveCachedResults();
}

std::optional<qint64> PingManager::pingResult(const QString& serverId) const
{
    const auto found = m_pingResults.constFind(serverId);
    if (found == m_pingResults.constEnd())
        return std::nullopt;
    return *found;
}

void PingManager::loadCachedResults()
{
    const auto stored = m_preferences.map(cacheKey);
    if (!stored)
        return;
    QHash<QString, qint64> results;
    results.reserve(stored->size());
    for (auto it = stored->begin(); it != stored->end(); ++it) {
        // One value of another kind discards the whole dictionary.
        if (it.value().typeId() != QMetaType::LongLong && it.value().typeId() != QMetaType::Int)
            return;
        results.insert(it.key(), it.value().toLongLong());
    }
    m_pingResults = std::move(results);
}

void PingManager::saveCachedResults()
{
    m_pendingSave.reset();
    QVariantMap stored;
    for (auto it = m_pingResults.cbegin(); it != m_pingResults.cend(); ++it)
        stored.insert(it.key(), it.value());
    m_preferences.set(cacheKey, stored);
    m_preferences.set(lastUpdateKey, m_clock.now());
}

bool PingManager::isCacheExpired() const
{
    const auto savedAt = m_preferences.date(lastUpdateKey);
    if (!savedAt)
        return true;
    // A save time in the future counts as fresh.
    return savedAt->msecsTo(m_clock.now()) > std::chrono::milliseconds(cacheValidity).count();
}

void PingManager::pingAll(const QList<Server>& servers, bool force)
{
    if (!force && !isCacheExpired() && !m_pingResults.isEmpty())
        return;
    m_resolvedIPs.clear();
    const InterfaceKind over = m_state.isOnCellular() ? InterfaceKind::cellular : InterfaceKind::wifi;
    for (const Server& server : servers) {
        auto& latest = m_pingTasks[server.id];
        if (latest)
            latest->request_stop();
        latest = std::make_shared<std::stop_source>();
        const bool hysteria = server.transport && server.transport->toLower() == u"hysteria";
        m_queue.push_back({server.id, server.ipAddress, hysteria ? 443 : server.port.value_or(443), over, latest});
    }
    startQueuedProbes();
    // Refreshes the save time at once; the probes save again as their results come in.
    saveCachedResults();
}

void PingManager::startQueuedProbes()
{
    // A probe that ends at once frees its slot inside the loop below, which then fills it.
    if (m_starting)
        return;
    m_starting = true;
    while (m_inFlight < m_maximumInFlight && !m_queue.empty() && !m_scope.token().stop_requested()) {
        Probe next = std::move(m_queue.front());
        m_queue.pop_front();
        if (next.cancel->stop_requested())
            continue;
        ++m_inFlight;
        m_scope.spawn(u"ping "_s + next.serverId,
            [this, next](std::stop_token teardown) { return pingServer(next, std::move(teardown)); });
    }
    m_starting = false;
}

Task<> PingManager::pingServer(Probe probe, std::stop_token teardown)
{
    // Held for the whole probe, the lookup included; its end lets the next queued probe start.
    struct Slot {
        PingManager* manager;
        explicit Slot(PingManager* owner)
            : manager(owner)
        {
        }
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;
        ~Slot()
        {
            --manager->m_inFlight;
            manager->startQueuedProbes();
        }
    } const slot(this);
    const auto cancelled = [&probe] { return probe.cancel->stop_requested(); };

    QString address = m_resolvedIPs.value(probe.host);
    if (address.isEmpty()) {
        const auto resolved = co_await resolveIPv4(m_resolver, probe.host, teardown);
        if (!resolved)
            co_return;
        m_resolvedIPs.insert(probe.host, *resolved);
        address = *resolved;
    }
    if (cancelled())
        co_return;

    const auto first = co_await attempt(address, probe, teardown);
    if (first && *first < slowMs) {
        record(probe.serverId, *first);
        co_return;
    }
    if (cancelled())
        co_return;
    const auto second = co_await attempt(address, probe, teardown);
    if (second) {
        const qint64 best = first ? std::min(*first, *second) : *second;
        if (best >= slowMs && cancelled())
            co_return;
        record(probe.serverId, best);
        co_return;
    }
    if (!first || cancelled())
        co_return;
    record(probe.serverId, *first);
}

Task<std::optional<qint64>> PingManager::attempt(QString address, Probe probe, std::stop_token teardown)
{
    try {
        co_return co_await tcpPing(address, probe.port, probe.over, teardown);
    } catch (const Error&) {
        co_return std::nullopt;
    }
}

Task<qint64> PingManager::tcpPing(QString host, qint64 port, InterfaceKind over, std::stop_token stop)
{
    if (port < 1 || port > std::numeric_limits<quint16>::max())
        throw Error(u"PingError"_s, -1, u"bad port"_s);
    const QHostAddress address(host);
    const Duration took = co_await m_probe.connectTime(address, quint16(port), over, attemptTimeout, stop);
    co_return std::max<qint64>(1, took.count());
}

void PingManager::record(const QString& serverId, qint64 milliseconds)
{
    m_pingResults.insert(serverId, milliseconds);
    Q_EMIT pingResultChanged(serverId, milliseconds);
    if (!m_pendingSave)
        m_pendingSave = m_clock.schedule(saveDelay, [this] {
            const auto firing = std::move(m_pendingSave);
            saveCachedResults();
        });
}

std::optional<Server> PingManager::lowestPingServer(const QList<Server>& servers) const
{
    if (servers.isEmpty())
        return std::nullopt;
    const auto value = [this](const Server& server) {
        return pingResult(server.id).value_or(server.pingMs.value_or(std::numeric_limits<qint64>::max()));
    };
    qsizetype best = 0;
    qint64 bestValue = value(servers.front());
    for (qsizetype i = 1; i < servers.size(); ++i) {
        const qint64 candidate = value(servers[i]);
        if (candidate < bestValue) {
            best = i;
            bestValue = candidate;
        }
    }
    return servers[best];
}

} // namespace tavik
