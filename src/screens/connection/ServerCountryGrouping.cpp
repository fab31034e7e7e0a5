/*
 * Turns a flat list of servers into ordered, grouped and searchable sections in two stages. The
 * first stage orders the servers, narrows them on a degraded cellular network, splits them into
 * regular and mobile ones and groups each part; the second filters that result by the search text,
 * so it can run again alone when only the text changes. Both kinds of group come from one grouping
 * helper and both searches from one search helper, which differ only in the keys and texts passed
 * in. Groups appear in the order their keys are first met, so sorting has to come before grouping.
 */
#include "screens/connection/ServerCountryGrouping.h"

#include "access/StoredLink.h"
#include "base/Localization.h"

#include <QSet>

#include <algorithm>
#include <climits>
#include <numeric>

namespace tavik {

using namespace Qt::StringLiterals;
using namespace ServerCountryGrouping;

namespace {

// A server without the flag counts as not being a Crimea one.
bool isCrimea(const Server& server)
{
    return server.crimeaOnly.value_or(false);
}

// Groups servers by a key, in first-seen order of the keys, each with its distinct labels.
template <typename Key, typename Label> QList<Country> groupBy(const QList<Server>& servers, Key key, Label label)
{
    // The first pass finds each server's group and counts the members; the second fills the lists.
    // Codes de, FR, DE give the groups DE and FR, with groupOf 0, 1, 0 and sizes 2, 1.
    QList<Country> result;
    QHash<QString, qsizetype> index;
    // Each server's group first, so that every group's list is made once at its full size.
    std::vector<qsizetype> groupOf;
    groupOf.reserve(size_t(servers.size()));
    QList<qsizetype> sizes;
    for (const Server& server : servers) {
        // Upper-casing lets codes that differ only in letter case share a group, and the
        // upper-cased form is what the group keeps as its code.
        const QString code = key(server).toUpper();
        auto found = index.constFind(code);
        if (found == index.constEnd()) {
            // The size is read before the append, so it is the position the new group is about to
            // take.
            found = index.insert(code, result.size());
            result.append(Country {code, {}, {}});
            sizes.append(0);
        }
        groupOf.push_back(*found);
        ++sizes[*found];
    }
    for (qsizetype group = 0; group < result.size(); ++group)
        result[group].items.reserve(sizes[group]);
    // The labels each group has, so that a country of thousands of cities is not searched through at every server.
    QList<QSet<QString>> labels(result.size());
    for (qsizetype i = 0; i < servers.size(); ++i) {
        const Server& server = servers[i];
        const qsizetype at = groupOf[size_t(i)];
        Country& group = result[at];
        group.items.append(server);
        // Labels are compared in lower case, so one city spelled in two cases is counted once.
        const QString city = label(server).toLower();
        if (!labels[at].contains(city)) {
            labels[at].insert(city);
            group.cities.append(city);
        }
    }
    return result;
}

// Spaces of every width and tabs; not line breaks.
bool isBlank(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

// Trims blanks only, not line breaks.
QString trimBlanks(const QString& text)
{
    // A text of nothing but blanks ends with start equal to end, which gives an empty result. The
    // second loop stops at start, so the two ends cannot cross.
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text.at(start)))
        ++start;
    while (end > start && isBlank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

// A stable sort. (The standard one leans on a buffer that this toolchain's library deprecates.)
template <typename Less> void stableSort(QList<Server>& servers, Less less)
{
    // Positions are sorted instead of servers, and the position breaks ties, which is what makes
    // the result stable. If the servers at 1 and 2 are equal and both precede the one at 0, the
    // order becomes 1, 2, 0.
    std::vector<qsizetype> order(size_t(servers.size()));
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = qsizetype(i);
    std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        // Asking in both directions tells equal servers from ordered ones, so less must be a
        // strict order: false for two equal servers.
        if (less(servers[a], servers[b]))
            return true;
        if (less(servers[b], servers[a]))
            return false;
        return a < b;
    });
    QList<Server> sorted;
    sorted.reserve(servers.size());
    for (const qsizetype i : order)
        sorted.append(servers[i]);
    servers = std::move(sorted);
}

QList<Hit> everyGroup(const QList<Country>& groups)
{
    QList<Hit> hits;
    hits.reserve(groups.size());
    for (const Country& group : groups)
        hits.append(group);
    return hits;
}

} // namespace

QList<Country> ServerCountryGrouping::groups(const QList<Server>& from, const ServerDisplayNames& names)
{
    return groupBy(
        from, [](const Server& server) { return server.countryCode; },
        [&names](const Server& server) { return names.displayName(server); });
}

QList<Country> ServerCountryGrouping::mobileGroups(const QList<Server>& from, const ServerDisplayNames& names)
{
    // The special key takes Crimea servers out of their country's group: one with the code RU goes
    // to RU-CRIMEA, while other RU servers stay under RU.
    return groupBy(
        from, [](const Server& server) { return isCrimea(server) ? crimeaCode : server.countryCode; },
        [&names](const Server& server) { return mobileEntryLabel(server, names); });
}

bool ServerCountryGrouping::anyContains(const QStringList& texts, const QString& query)
{
    if (query.isEmpty())
        return false;
    return std::any_of(texts.begin(), texts.end(),
        [&query](const QString& text) { return text.contains(query, Qt::CaseInsensitive); });
}

namespace {

// A group matches as a whole on the texts of its first server; otherwise each of its servers may match on its own.
template <typename GroupTexts, typename ServerTexts>
QList<Hit> searchGroups(
    const QList<Country>& groups, const QString& query, GroupTexts groupTexts, ServerTexts serverTexts)
{
    // A query of white space alone counts as no query, and the groups come back unfiltered.
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty())
        return everyGroup(groups);
    QList<Hit> hits;
    for (const Country& group : groups) {
        if (group.items.isEmpty())
            continue;
        // A match on the group ends the matter for it, so its servers are not listed a second time
        // one by one. Otherwise the matching servers become hits of their own and the group itself
        // is left out.
        if (anyContains(groupTexts(group.items.first()), trimmed)) {
            hits.append(group);
            continue;
        }
        for (const Server& server : group.items)
            if (anyContains(serverTexts(server), trimmed))
                hits.append(server);
    }
    return hits;
}

} // namespace

QList<Hit> ServerCountryGrouping::search(
    const QList<Country>& groups, const QString& query, const ServerDisplayNames& names)
{
    return searchGroups(
        groups, query,
        [&names](const Server& first) {
            return QStringList {first.country, names.displayCountry(first), names.countryDisplayName(first)};
        },
        [&names](const Server& server) {
            return QStringList {server.name, server.city.value_or(QString()), names.displayName(server)};
        });
}

QList<Hit> ServerCountryGrouping::searchMobile(
    const QList<Country>& groups, const QString& query, const ServerDisplayNames& names)
{
    return searchGroups(
        groups, query,
        [&names](const Server& first) { return QStringList {mobileGroupTitle(first, names), first.country}; },
        [&names](
            const Server& server) { return QStringList {mobileEntryLabel(server, names), names.displayName(server)}; });
}

QString mobileEntryLabel(const Server& server, const ServerDisplayNames& names)
{
    // The method is looked at first, so a Crimea server that has one is labelled by its method.
    if (server.lteMethod)
        return localized("servers.lte.method").arg(*server.lteMethod);
    if (isCrimea(server))
        return localized("servers.lte.crimea");
    return names.displayName(server);
}

QString mobileGroupTitle(const Server& server, const ServerDisplayNames& names)
{
    return isCrimea(server) ? localized("servers.lte.crimea") : names.displayCountry(server);
}

bool serverSortComparator(const Server& a, const Server& b, const ServerDisplayNames& names)
{
    // Exactly one of the two is a Crimea server here, so a goes first when that one is b.
    if (isCrimea(a) != isCrimea(b))
        return isCrimea(b);
    const int country = QString::localeAwareCompare(names.displayCountry(a), names.displayCountry(b));
    if (country != 0)
        return country < 0;
    // Within a country, servers with a method come before those without.
    if (a.lteMethod.has_value() != b.lteMethod.has_value())
        return a.lteMethod.has_value();
    // Two servers without a method give false both ways and so count as equal; the stable sort
    // then keeps their earlier order.
    return a.lteMethod && *a.lteMethod < *b.lteMethod;
}

bool pingOrder(const Server& a, const Server& b, const QHash<QString, qint64>& pings)
{
    const auto pa = pings.constFind(a.id);
    const auto pb = pings.constFind(b.id);
    const bool hasA = pa != pings.constEnd();
    const bool hasB = pb != pings.constEnd();
    // Two measured servers with the same result count as equal, whatever their names. Names decide
    // only between two unmeasured servers.
    if (hasA && hasB)
        return *pa < *pb;
    if (hasA != hasB)
        return hasA;
    // By Unicode scalar values after canonical normalisation, not by the locale's collation.
    return a.name.normalized(QString::NormalizationForm_C).toUcs4()
        < b.name.normalized(QString::NormalizationForm_C).toUcs4();
}

QStringList pingOrderedIds(const QList<Server>& servers, const QHash<QString, qint64>& pings)
{
    // The order of pingOrder, with each server's result and normalised name found once rather than at every
    // comparison.
    struct Key {
        std::optional<qint64> ping;
        QList<uint> name;
    };
    std::vector<Key> keys;
    keys.reserve(size_t(servers.size()));
    for (const Server& server : servers) {
        const auto found = pings.constFind(server.id);
        keys.push_back({found != pings.constEnd() ? std::optional(*found) : std::nullopt,
            server.name.normalized(QString::NormalizationForm_C).toUcs4()});
    }
    // With A unmeasured, B at 40 and C at 20, the positions 0, 1, 2 are sorted to 2, 1, 0, and the
    // ids come out as C, B, A.
    std::vector<qsizetype> order(keys.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = qsizetype(i);
    const auto less = [&keys](qsizetype a, qsizetype b) {
        const Key& ka = keys[size_t(a)];
        const Key& kb = keys[size_t(b)];
        if (ka.ping && kb.ping)
            return *ka.ping < *kb.ping;
        if (ka.ping.has_value() != kb.ping.has_value())
            return ka.ping.has_value();
        return ka.name < kb.name;
    };
    // Stable: equal servers keep their order.
    std::sort(order.begin(), order.end(), [&less](qsizetype a, qsizetype b) {
        if (less(a, b))
            return true;
        if (less(b, a))
            return false;
        return a < b;
    });
    QStringList ids;
    ids.reserve(servers.size());
    for (const qsizetype i : order)
        ids.append(servers[i].id);
    return ids;
}

ServerListArrangement arrangeServerList(const ServerListInputs& inputs, const ServerDisplayNames& names)
{
    ServerListArrangement out;

    out.visibleServers = inputs.servers;
    // Without a ping order the servers stay in the order they were given.
    if (!inputs.sortedServerIds.isEmpty()) {
        QHash<QString, qsizetype> position;
        // An id listed twice keeps its first place.
        for (qsizetype i = inputs.sortedServerIds.size() - 1; i >= 0; --i)
            position[inputs.sortedServerIds[i]] = i;
        // Each server's place is looked up once, not at every comparison.
        std::vector<qsizetype> place(size_t(out.visibleServers.size()));
        // A server missing from the ids gets the largest place and so goes to the end. Ids c, a
        // with servers a, b, c give the places 1, largest, 0 and the order c, a, b.
        for (size_t i = 0; i < place.size(); ++i)
            place[i] = position.value(out.visibleServers[qsizetype(i)].id, LLONG_MAX);
        std::vector<qsizetype> order(place.size());
        std::iota(order.begin(), order.end(), qsizetype(0));
        // Stable: servers in the same place keep their order.
        std::sort(order.begin(), order.end(), [&place](qsizetype a, qsizetype b) {
            return std::pair(place[size_t(a)], a) < std::pair(place[size_t(b)], b);
        });
        QList<Server> sorted;
        sorted.reserve(out.visibleServers.size());
        for (const qsizetype i : order)
            sorted.append(out.visibleServers[i]);
        out.visibleServers = std::move(sorted);
    }
    // Both conditions are needed: a degraded mark has no effect on the list once the device is off
    // cellular.
    if (inputs.isOnCellular && inputs.cellularDegraded) {
        QList<Server> bypass;
        std::copy_if(out.visibleServers.begin(), out.visibleServers.end(), std::back_inserter(bypass),
            [](const Server& server) { return server.isMobileBypass(); });
        // With no bypass server to offer, the full list is kept rather than an empty one.
        if (!bypass.isEmpty())
            out.visibleServers = bypass;
    }

    QList<Server> regular;
    QList<Server> mobile;
    // After the narrowing above regular stays empty, and with it the countries section.
    for (const Server& server : out.visibleServers)
        (server.isMobileBypass() ? mobile : regular).append(server);
    out.countryGroups = groups(regular, names);

    // Manual servers join the mobile section without a check of their kind. They come after the
    // catalogue's, so when an id is in both, the catalogue's server is the one kept.
    mobile.append(inputs.manualServers);
    QSet<QString> seen;
    for (const Server& server : mobile)
        if (!seen.contains(server.id)) {
            seen.insert(server.id);
            out.mobileServers.append(server);
        }
    // Grouping follows first-seen order, so this sort decides the order of the groups as well as
    // of the servers inside them.
    stableSort(
        out.mobileServers, [&names](const Server& a, const Server& b) { return serverSortComparator(a, b, names); });
    out.mobileGroups = mobileGroups(out.mobileServers, names);
    return out;
}

ServerListSections searchServerList(
    const ServerListArrangement& arranged, const ServerListInputs& inputs, const ServerDisplayNames& names)
{
    ServerListSections out;
    out.visibleServers = arranged.visibleServers;
    out.countryGroups = arranged.countryGroups;
    out.mobileServers = arranged.mobileServers;

    // The section's own name also finds it: the text LTE contains the query "lt", so that query
    // shows every mobile group. The test does not work the other way round, and a longer query
    // such as "lte x" goes on to the search by group and server.
    const QString mobileQuery = trimBlanks(inputs.searchText);
    if (mobileQuery.isEmpty() || anyContains({localized("servers.mobile_internet")}, mobileQuery)
        || anyContains({u"LTE"_s}, mobileQuery))
        out.mobileHits = everyGroup(arranged.mobileGroups);
    else
        out.mobileHits = searchMobile(arranged.mobileGroups, mobileQuery, names);

    out.countryHits = search(arranged.countryGroups, inputs.searchText, names);

    // Part of the word is enough: "au" keeps all automatic entries, whatever their display names
    // are.
    if (inputs.searchText.isEmpty() || anyContains({u"auto"_s}, inputs.searchText)) {
        out.filteredAutoServers = inputs.autoServers;
    } else {
        for (const Server& server : inputs.autoServers)
            if (anyContains({names.displayName(server)}, inputs.searchText))
                out.filteredAutoServers.append(server);
    }
    // An entry with any id other than the automatic LTE one lands among the Wi-Fi entries.
    for (const Server& server : out.filteredAutoServers)
        (server.id == kAutoLteServerId ? out.autoLTEEntries : out.autoWifiEntries).append(server);

    // This can be true with an empty search text as well, when there is nothing to list; a caller
    // that wants to report a failed search has to look at the text too.
    out.nothingFound = out.filteredAutoServers.isEmpty() && out.mobileHits.isEmpty() && out.countryHits.isEmpty();
    return out;
}

} // namespace tavik
