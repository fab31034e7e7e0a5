// How the server list arranges the catalogue: the automatic entries, the mobile internet section (the LTE bypass
// servers) and the countries section; which server goes where, how servers gather into country groups, the orders
// they are arranged in, and how the search text filters them. Every operation is a function of its inputs.
#pragma once

#include "access/ServerDisplayNames.h"
#include "models/Server.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <variant>

namespace tavik {

namespace ServerCountryGrouping {

// The group key of the Crimea servers of the mobile section, whatever their country code.
inline const QString crimeaCode = QStringLiteral("RU-CRIMEA");

// One group of servers, never empty; its first item stands for it in its title.
struct Country {
    // An upper-cased country code, or the Crimea key.
    QString code;
    // In input order.
    QList<Server> items;
    // The distinct lower-cased labels of the items, in order of first appearance.
    QStringList cities;
};

// A whole group that matched, or a server that matched inside a group that did not.
using Hit = std::variant<Country, Server>;

QList<Country> groups(const QList<Server>& from, const ServerDisplayNames& names);
QList<Country> mobileGroups(const QList<Server>& from, const ServerDisplayNames& names);
QList<Hit> search(const QList<Country>& groups, const QString& query, const ServerDisplayNames& names);
QList<Hit> searchMobile(const QList<Country>& groups, const QString& query, const ServerDisplayNames& names);
// True when one of the texts contains the query, letter case aside; an empty query matches nothing.
bool anyContains(const QStringList& texts, const QString& query);

} // namespace ServerCountryGrouping

// The server's label in the mobile section: its LTE method, Crimea, or its display name.
QString mobileEntryLabel(const Server& server, const ServerDisplayNames& names);
// The title of the mobile group the server heads.
QString mobileGroupTitle(const Server& server, const ServerDisplayNames& names);
// The mobile section's order: Crimea last, then by display country, then by LTE method.
bool serverSortComparator(const Server& a, const Server& b, const ServerDisplayNames& names);
// Measured first, fastest first; then by name.
bool pingOrder(const Server& a, const Server& b, const QHash<QString, qint64>& pings);
// The ids of the servers in ping order.
QStringList pingOrderedIds(const QList<Server>& servers, const QHash<QString, qint64>& pings);

// What the server list shows, derived anew from its inputs at every change.
struct ServerListInputs {
    QList<Server> servers;
    QStringList sortedServerIds;
    QString searchText;
    bool isOnCellular = false;
    bool cellularDegraded = false;
    QList<Server> autoServers;
    QList<Server> manualServers;
};

// The part of the list that does not depend on the search text: the catalogue in its order, split into the
// countries and the mobile section and grouped. Typing only searches through it.
struct ServerListArrangement {
    QList<Server> visibleServers;
    QList<ServerCountryGrouping::Country> countryGroups;
    QList<Server> mobileServers;
    QList<ServerCountryGrouping::Country> mobileGroups;
};

struct ServerListSections {
    QList<Server> visibleServers;
    QList<ServerCountryGrouping::Country> countryGroups;
    QList<Server> mobileServers;
    QList<ServerCountryGrouping::Hit> mobileHits;
    QList<ServerCountryGrouping::Hit> countryHits;
    QList<Server> filteredAutoServers;
    QList<Server> autoWifiEntries;
    QList<Server> autoLTEEntries;
    bool nothingFound = false;
};

// The search text of the inputs is not read.
ServerListArrangement arrangeServerList(const ServerListInputs& inputs, const ServerDisplayNames& names);
// The sections for the inputs' search text, their automatic entries and the arrangement made from the rest of them.
ServerListSections searchServerList(
    const ServerListArrangement& arranged, const ServerListInputs& inputs, const ServerDisplayNames& names);

} // namespace tavik
