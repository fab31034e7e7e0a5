/*
 * Loads, refreshes, derives and stores the server lists. The raw list is the source: visibleList
 * filters it into the list shown, so rebuildServers can apply a changed preference without a new
 * request. The constructor fills the members from the preferences; refresh replaces them as the
 * replies come in, signals each change and mirrors the visible list for the widgets, and writes to
 * the preferences only after both requests have ended.
 */
#include "access/ServersCache.h"

#include "api/APIClient.h"
#include "base/Console.h"
#include "models/HysteriaServerPolicy.h"
#include "models/ProtocolPreference.h"
#include "platform/KeyValueStore.h"

namespace tavik {

using namespace Qt::StringLiterals;

namespace {

template <typename T> std::optional<QList<T>> storedList(const KeyValueStore& preferences, const QString& key)
{
    // A record that does not decode is treated like an absent one, so loadCache leaves that list
    // empty and still reads the others.
    const auto data = preferences.data(key);
    if (!data)
        return std::nullopt;
    try {
        return json::decode<QList<T>>(*data);
    } catch (const json::DecodeError&) {
        return std::nullopt;
    }
}

template <typename T> QByteArray encodedList(const QList<T>& list)
{
    return json::write(list);
}

// Same servers over the same transports, in the same order; names and pings may differ.
bool sameEntries(const QList<Server>& a, const QList<Server>& b)
{
    // The four-iterator form of std::equal compares the lengths as well, so an added or removed
    // server is a difference and neither list is read past its end.
    return std::equal(
               a.begin(), a.end(), b.begin(), b.end(), [](const Server& x, const Server& y) { return x.id == y.id; })
        && std::equal(a.begin(), a.end(), b.begin(), b.end(),
            [](const Server& x, const Server& y) { return x.transport == y.transport; });
}

} // namespace

ServersCache::ServersCache(APIClient& api, KeyValueStore& preferences, AppGroup& group, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_api(api)
    , m_preferences(preferences)
    , m_group(group)
    , m_clock(clock)
{
    loadCache();
}

QList<Server> ServersCache::visibleList(const QList<Server>& raw) const
{
    KeyValueStore* suite = m_group.suite();
    const ProtocolPreference preference = loadProtocolPreference(suite);
    // With nothing of a node reachable, its XHTTP servers stay in the list rather than the node vanishing.
    return HysteriaServerPolicy::visibleServers(
        raw, protocolOrder(preference), true, vpnGrpcEndpoints(suite), vpnVlessEndpoints(suite));
}

void ServersCache::loadCache()
{
    // Only the raw list is stored. The visible one is derived anew here, so a preference changed
    // since the last save takes effect at launch.
    if (auto raw = storedList<Server>(m_preferences, kServers)) {
        m_rawServers = std::move(*raw);
        m_servers = visibleList(m_rawServers);
    }
    if (auto manual = storedList<Server>(m_preferences, kManual))
        m_manualServers = std::move(*manual);
    if (auto countries = storedList<Country>(m_preferences, kCountries))
        m_countries = std::move(*countries);
    m_lastSyncedAt = m_preferences.date(kSyncedAt);
}

void ServersCache::saveCache()
{
    m_preferences.set(kServers, encodedList(m_rawServers));
    m_preferences.set(kManual, encodedList(m_manualServers));
    m_preferences.set(kCountries, encodedList(m_countries));
    if (m_lastSyncedAt)
        m_preferences.set(kSyncedAt, *m_lastSyncedAt);
    else
        m_preferences.remove(kSyncedAt);
}

Task<bool> ServersCache::refresh(std::stop_token stop)
{
    auto serversRequest = m_api.fetchAvailableServers(stop);
    auto countriesRequest = m_api.fetchCountries(stop);
    // Both requests are awaited to their end, so that neither outlives this call; a stop or any other escape is
    // rethrown afterwards.
    std::exception_ptr escaped;

    bool serversArrived = false;
    try {
        ServersResponse reply = co_await serversRequest;
        serversArrived = true;
        // The raw list is replaced before serversChanged goes out, so a slot that reads rawServers
        // finds the list the visible one was derived from.
        m_rawServers = std::move(reply.servers);
        setServers(visibleList(m_rawServers));
        // A reply without manual servers empties the list rather than keeping the previous one.
        m_manualServers = reply.manualServers.value_or(QList<Server>());
        Q_EMIT manualServersChanged();
        Q_EMIT bypassPlanArrived(reply.bypassPlan.value_or(QStringList()), reply.carrier);
        publishWidgetServers(m_servers);
    } catch (const APIError& error) {
        // An APIError ends here as a log line: the lists held before stay, and the caller learns
        // of it through the result false, not through an exception.
        consoleLine(u"⚠️ ServersCache: серверы не загружены: "_s + error.errorDescription());
    } catch (...) {
        escaped = std::current_exception();
    }

    try {
        CountriesResponse reply = co_await countriesRequest;
        m_countries = std::move(reply.countries);
        Q_EMIT countriesChanged();
    } catch (const APIError& error) {
        consoleLine(u"⚠️ ServersCache: страны не загружены: "_s + error.errorDescription());
    } catch (...) {
        // The first escape is the one rethrown; a second one is dropped.
        escaped = escaped ? escaped : std::current_exception();
    }
    if (escaped)
        std::rethrow_exception(escaped);

    // Countries that arrive without servers are held and signalled but not stored, and the sync
    // time stays. In the opposite case the save writes the countries already held. An escape from
    // either request has been rethrown above, so nothing is stored then.
    if (serversArrived) {
        m_lastSyncedAt = m_clock.now();
        Q_EMIT lastSyncedAtChanged();
        saveCache();
    }
    co_return serversArrived;
}

void ServersCache::rebuildServers()
{
    QList<Server> visible = visibleList(m_rawServers);
    // On equality the list already held is kept, so no signal is sent and the widgets' record is
    // not written again.
    if (sameEntries(visible, m_servers))
        return;
    setServers(std::move(visible));
    publishWidgetServers(m_servers);
}

void ServersCache::setServers(QList<Server> servers)
{
    m_servers = std::move(servers);
    Q_EMIT serversChanged();
}

void ServersCache::publishWidgetServers(const QList<Server>& servers)
{
    if (KeyValueStore* suite = m_group.suite())
        suite->set(kWidgetServers, encodedList(servers));
    // The widgets read the list when they next draw; this platform has no timelines to reload.
}

} // namespace tavik
