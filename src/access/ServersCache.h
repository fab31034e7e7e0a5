// The server catalogue: the list exactly as the service sent it (rawServers), the list the user sees (servers,
// derived from the raw list under the protocol preference and the subscription's endpoint lists), the servers kept
// for a manual choice, the countries and the time of the last sync. All of it is kept in the user's preferences so
// that a list is there at launch; the visible list is mirrored into the application group for the widgets.
//
// The catalogue never decides when to refresh; its callers do, and lastSyncedAt tells them how old it is. Deriving
// the visible list costs time in proportion to the number of servers.
#pragma once

#include "base/Clock.h"
#include "models/Country.h"
#include "models/Server.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QStringList>

#include <optional>
#include <stop_token>

namespace tavik {

class APIClient;
class AppGroup;
class KeyValueStore;

class ServersCache : public QObject {
    Q_OBJECT
public:
    inline static const QString kServers = QStringLiteral("servers_cache_v1");
    inline static const QString kCountries = QStringLiteral("countries_cache_v1");
    inline static const QString kManual = QStringLiteral("manual_servers_cache_v1");
    inline static const QString kSyncedAt = QStringLiteral("servers_cache_synced_at");
    // In the application group; the widgets and intents read these records back with fewer fields.
    inline static const QString kWidgetServers = QStringLiteral("widget_servers");

    // Loads what was stored; nothing is requested.
    ServersCache(APIClient& api, KeyValueStore& preferences, AppGroup& group, Clock& clock, QObject* parent = nullptr);

    const QList<Server>& servers() const { return m_servers; }
    const QList<Server>& rawServers() const { return m_rawServers; }
    const QList<Country>& countries() const { return m_countries; }
    const QList<Server>& manualServers() const { return m_manualServers; }
    const std::optional<QDateTime>& lastSyncedAt() const { return m_lastSyncedAt; }

    // Asks for the servers and the countries at once. True when the servers came; only then is anything stored.
    Task<bool> refresh(std::stop_token stop = {});

    // Derives the visible list again, after the protocol preference or the endpoint lists changed. Publishes only
    // when the ids or the transports of the visible list changed.
    void rebuildServers();

    // The visible list of a raw list, under what the application group holds now.
    QList<Server> visibleList(const QList<Server>& raw) const;

Q_SIGNALS:
    void serversChanged();
    void countriesChanged();
    void manualServersChanged();
    void lastSyncedAtChanged();
    // The service's order of the LTE bypass servers (empty when it sent none) and the carrier it recognised; for
    // the bypass plan, which stores it and refreshes itself.
    void bypassPlanArrived(const QStringList& order, const std::optional<QString>& carrier);

private:
    void loadCache();
    void saveCache();
    void setServers(QList<Server> servers);
    void publishWidgetServers(const QList<Server>& servers);

    APIClient& m_api;
    KeyValueStore& m_preferences;
    AppGroup& m_group;
    Clock& m_clock;

    QList<Server> m_servers;
    QList<Server> m_rawServers;
    QList<Country> m_countries;
    QList<Server> m_manualServers;
    std::optional<QDateTime> m_lastSyncedAt;
};

} // namespace tavik
