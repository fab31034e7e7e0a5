/*
 * Drives the server list screen: it loads the catalogue, turns it into rows for the main page and
 * for an opened group, and carries out a pick. Opening the screen starts a task that shows the
 * servers already held and then refreshes them if they are stale. Servers and their ping order are
 * taken together as a snapshot, from which a rebuild makes the arrangement, then the search
 * result, then the rows of both pages; typing repeats only the last two steps. Outside changes
 * cause a rebuild only while the screen is shown, and closing it cancels its loading tasks.
 */
#include "screens/connection/ServerListModel.h"

#include "access/StoredLink.h"
#include "base/Console.h"
#include "base/Localization.h"
#include "screens/connection/ServerPing.h"

#include <QSet>

namespace tavik {

using namespace Qt::StringLiterals;
using Group = ServerCountryGrouping::Country;
using ServerCountryGrouping::Hit;

namespace {

bool isAutomatic(const Server& server)
{
    return server.id == kAutoWifiServerId || server.id == kAutoLteServerId;
}

// The plural form of a count in the Russian rule, which the English texts follow with fewer words.
const char* citiesKey(qsizetype n)
{
    // The last digit decides, except in the teens: 1 and 21 take the first form, 11 does not.
    if (n % 10 == 1 && n % 100 != 11)
        return "servers.cities_one";
    // 3 and 24 take this form. 12 to 14 and 112 to 114 are kept out by the remainder of 100 and
    // fall through to the last one.
    if (n % 10 >= 2 && n % 10 <= 4 && !(n % 100 >= 12 && n % 100 <= 14))
        return "servers.cities_few";
    return "servers.cities_many";
}

ServerRow header(const QString& key, const char* title, std::optional<QString> hint)
{
    ServerRow row;
    row.kind = ServerRow::Kind::header;
    row.key = key;
    row.title = localized(title);
    row.hint = std::move(hint);
    return row;
}

} // namespace

QString countryRowSubtitle(const QList<Server>& items, const QStringList& cities, const ServerDisplayNames& names)
{
    // The count is of distinct labels, not of servers: two servers with the same label do not
    // reach it and are described by that label.
    if (cities.size() >= 2)
        return localized(citiesKey(cities.size())).arg(cities.size());
    if (items.isEmpty())
        return {};
    const QString name = names.displayName(items.first());
    // A name that only repeats the country in the row's title is dropped.
    return name.compare(names.displayCountry(items.first()), Qt::CaseInsensitive) == 0 ? QString() : name;
}

QString lteGroupSubtitle(const QList<Server>& items, const ServerDisplayNames& names)
{
    // One Crimea server is enough to give the whole group this hint. Grouping by the Crimea key
    // keeps such servers together, so other groups do not meet it.
    if (std::any_of(items.begin(), items.end(), [](const Server& s) { return s.crimeaOnly.value_or(false); }))
        return localized("servers.lte.crimea_hint");
    QStringList labels;
    QSet<QString> seen;
    for (const Server& server : items) {
        const QString label = mobileEntryLabel(server, names);
        if (!seen.contains(label)) {
            seen.insert(label);
            labels.append(label);
        }
    }
    return labels.join(u" · "_s);
}

ServerListModel::ServerListModel(Services services, QObject* parent)
    : QObject(parent)
    , m_manager(services.manager)
    , m_state(services.manager.state())
    , m_access(services.access)
    , m_catalogue(services.catalogue)
    , m_pings(services.pings)
    , m_names(services.displayNames)
    , m_api(services.api)
    , m_notifications(services.notifications)
    , m_clock(services.clock)
{
    // Gives applySearch a first value to compare with, so contentChanged is sent only for a real
    // change.
    m_content = content();
    // Changes that arrive while the screen is hidden are dropped without loss, because appear
    // rebuilds from the current state.
    const auto follow = [this] {
        if (m_shown)
            rebuild();
    };
    connect(&m_state, &SessionState::connectedServerChanged, this, follow);
    connect(&m_state, &SessionState::isOnCellularChanged, this, follow);
    connect(&m_state, &SessionState::cellularDegradedChanged, this, follow);
    connect(&m_state, &SessionState::autoServersChanged, this, follow);
    connect(&m_catalogue, &ServersCache::manualServersChanged, this, follow);
    connect(&m_rows, &ServerListRows::activated, this, &ServerListModel::activate);
    connect(&m_groupRows, &ServerListRows::activated, this, &ServerListModel::activateInGroup);
    // A new ping result updates the rows in place. It does not reorder them: the order stays that
    // of the last snapshot.
    connect(&m_pings, &PingManager::pingResultChanged, this, [this](const QString& serverId) {
        if (!m_shown)
            return;
        m_rows.updatePing(serverId, m_pings.pingResults());
        m_groupRows.updatePing(serverId, m_pings.pingResults());
    });
}

ServerListModel::~ServerListModel() = default;

void ServerListModel::setSearchText(const QString& text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    Q_EMIT searchTextChanged();
    // The catalogue's arrangement stays as it is; only the search runs again.
    applySearch();
}

QString ServerListModel::content() const
{
    // Loading is reported only while there are no servers to show, so a refresh over a filled list
    // leaves the list visible.
    if (m_isLoadingServers && m_sections.visibleServers.isEmpty())
        return u"loading"_s;
    // An empty list without a search text is still reported as a list, not as a failed search.
    if (m_sections.nothingFound && !m_searchText.isEmpty())
        return u"nothingFound"_s;
    return u"list"_s;
}

void ServerListModel::appear()
{
    // Tasks of an earlier showing are stopped before the state they write to is reset.
    m_appearance.cancelAll();
    m_shown = true;
    m_servers.clear();
    m_sortedServerIds.clear();
    // Set directly rather than through setLoading, which would rebuild here; the one rebuild below
    // covers all of the resets.
    m_isLoadingServers = true;
    setRefreshing(false);
    if (!m_searchText.isEmpty()) {
        m_searchText.clear();
        Q_EMIT searchTextChanged();
    }
    if (!m_path.isEmpty()) {
        m_path.clear();
        Q_EMIT pathChanged();
    }
    rebuild();
    m_appearance.spawn(u"opening the server list"_s, [this](std::stop_token stop) { return startUp(stop); });
}

void ServerListModel::disappear()
{
    m_shown = false;
    m_appearance.cancelAll();
    // The flag is cleared here so that it does not depend on a cancelled refresh reaching its last
    // line. Left set, it would make refresh return at once.
    setRefreshing(false);
}

Task<> ServerListModel::startUp(std::stop_token stop)
{
    m_access.refreshAutoEntriesIfNeeded();
    // Translations come before the first snapshot because the titles, the order of the mobile
    // section and the search all use the display names.
    co_await m_names.loadServerTranslationsIfNeeded(stop);
    // Servers already held are shown at once, before any wait for the network.
    if (!m_catalogue.servers().isEmpty()) {
        m_isLoadingServers = false;
        takeSnapshot();
    } else {
        rebuild();
    }
    // A task of its own, so that the servers do not wait for the countries.
    m_appearance.spawn(
        u"loading the countries"_s, [this](std::stop_token countries) { return loadCountries(countries); });
    co_await loadServers(false, stop);
}

Task<> ServerListModel::loadServers(bool force, std::stop_token stop)
{
    if (m_servers.isEmpty())
        setLoading(true);
    const std::optional<QDateTime>& synced = m_catalogue.lastSyncedAt();
    // A catalogue synced less than freshCatalogue ago is used as it is, unless the user asked for
    // a refresh. An empty one is fetched whatever its age.
    if (!force && synced && synced->msecsTo(m_clock.now()) < freshCatalogue.count()
        && !m_catalogue.servers().isEmpty()) {
        m_isLoadingServers = false;
        takeSnapshot();
        m_pings.pingAll(m_catalogue.servers(), false);
        co_return;
    }
    const bool fetched = co_await m_catalogue.refresh(stop);
    m_isLoadingServers = false;
    // After a failed fetch the servers held from before are still shown. A successful fetch is
    // taken even when it brings an empty list.
    if (fetched || !m_catalogue.servers().isEmpty())
        takeSnapshot();
    else
        rebuild();
    if (!m_catalogue.servers().isEmpty())
        m_pings.pingAll(m_catalogue.servers(), force);
}

Task<> ServerListModel::loadCountries(std::stop_token stop)
{
    // An API error is only logged: nothing in the list waits for this call or reads its result.
    try {
        co_await m_api.fetchCountries(stop);
    } catch (const APIError& error) {
        consoleLine(u"❌ Error loading countries: "_s + error.errorDescription());
    }
}

void ServerListModel::refresh()
{
    // A second request during a refresh is ignored, as is one made while the screen is hidden.
    if (m_isRefreshing || !m_shown)
        return;
    setRefreshing(true);
    m_appearance.spawn(u"refreshing the server list"_s, [this](std::stop_token stop) { return refreshNow(stop); });
}

Task<> ServerListModel::refreshNow(std::stop_token stop)
{
    co_await loadServers(true, stop);
    setRefreshing(false);
}

void ServerListModel::takeSnapshot()
{
    // The order is computed from the same list that is stored, and both stay fixed until the next
    // snapshot, so results coming in do not move rows under the user's finger.
    m_servers = m_catalogue.servers();
    m_sortedServerIds = pingOrderedIds(m_servers, m_pings.pingResults());
    rebuild();
}

void ServerListModel::setLoading(bool loading)
{
    if (loading == m_isLoadingServers)
        return;
    m_isLoadingServers = loading;
    rebuild();
}

void ServerListModel::setRefreshing(bool refreshing)
{
    if (refreshing == m_isRefreshing)
        return;
    m_isRefreshing = refreshing;
    Q_EMIT isRefreshingChanged();
}

void ServerListModel::activate(int row)
{
    if (row < 0 || row >= m_rows.count())
        return;
    const ServerRow& chosen = m_rows.at(row);
    if (chosen.kind == ServerRow::Kind::header || chosen.servers.isEmpty())
        return;
    // A group with several servers opens its page. A group of one acts like a card, and its server
    // is picked at once.
    if (chosen.kind == ServerRow::Kind::group && chosen.servers.size() > 1) {
        openRoute(chosen.route);
        return;
    }
    // A copy is passed because select changes the connected server, which can set off a rebuild
    // that replaces the rows this reference points into.
    select(Server(chosen.servers.first()));
}

void ServerListModel::activateInGroup(int row)
{
    // The kind check also keeps out the note at the end of a mobile page, which has no servers to
    // take the first of.
    if (row < 0 || row >= m_groupRows.count() || m_groupRows.at(row).kind != ServerRow::Kind::card)
        return;
    select(Server(m_groupRows.at(row).servers.first()));
}

void ServerListModel::openRoute(const QString& route)
{
    m_path.append(route);
    // The page's rows, title and footer are made before the signal, so whoever reacts to it finds
    // them matching the new path.
    m_groupRows.apply(groupPageRows());
    Q_EMIT pathChanged();
}

void ServerListModel::goBack()
{
    if (m_path.isEmpty())
        return;
    m_path.removeLast();
    m_groupRows.apply(groupPageRows());
    Q_EMIT pathChanged();
}

void ServerListModel::close()
{
    Q_EMIT m_notifications.dismissServerList();
}

void ServerListModel::select(const Server& server)
{
    // A pick by hand ends the cellular fallback: the degraded mark, which may have narrowed the
    // list to bypass servers, and the remembered fallback origin are both cleared.
    m_state.setCellularDegraded(false);
    m_state.session().autoLTEFallbackFrom = std::nullopt;
    // Read before the server changes, so the branch below rests on the state at the moment of the
    // pick. A connection still being made counts as live and is moved too.
    const bool live = m_state.status() == VPNStatus::connected || m_state.status() == VPNStatus::connecting;
    Q_EMIT m_notifications.dismissServerList();
    m_state.setConnectedServer(server);
    if (live) {
        m_manager.moveLiveConnection(VPNManager::MoveReason::serverPicked);
        return;
    }
    // Nothing to move: the link of the new server is made ready for the next connect.
    m_picks.spawn(
        u"preparing the selected server"_s, [this](std::stop_token stop) { return m_access.refreshConfig(stop); });
}

std::optional<QString> ServerListModel::selectedId() const
{
    const std::optional<Server> selected = m_state.connectedServer();
    return selected ? std::optional(selected->id) : std::nullopt;
}

ServerListInputs ServerListModel::inputs() const
{
    ServerListInputs inputs;
    inputs.servers = m_servers;
    inputs.sortedServerIds = m_sortedServerIds;
    inputs.searchText = m_searchText;
    inputs.isOnCellular = m_state.isOnCellular();
    inputs.cellularDegraded = m_state.cellularDegraded();
    inputs.autoServers = m_state.autoServers();
    inputs.manualServers = m_catalogue.manualServers();
    return inputs;
}

void ServerListModel::rebuild()
{
    m_arrangement = arrangeServerList(inputs(), m_names);
    applySearch();
}

void ServerListModel::applySearch()
{
    // The sections and the selected id are set before any rows are made, because the row builders
    // read both.
    m_sections = searchServerList(m_arrangement, inputs(), m_names);
    m_selectedId = selectedId();

    m_rows.apply(listRows());
    // groupPageRows overwrites the title and footer, so the old ones are copied first to see
    // whether they changed.
    const QString title = m_groupTitle;
    const QString footer = m_groupFooter;
    m_groupRows.apply(groupPageRows());
    // The title or footer can change while the path stays the same, for example when the open
    // group disappears; pathChanged announces that as well.
    if (title != m_groupTitle || footer != m_groupFooter)
        Q_EMIT pathChanged();
    if (const QString now = content(); now != m_content) {
        m_content = now;
        Q_EMIT contentChanged();
    }
}

QList<ServerRow> ServerListModel::listRows() const
{
    QList<ServerRow> rows;
    for (const Server& server : m_sections.autoWifiEntries)
        rows.append(card(server, true));
    // The header appears when either kind of mobile entry follows it, so it does not stand over an
    // empty section.
    if (!m_sections.autoLTEEntries.isEmpty() || !m_sections.mobileHits.isEmpty())
        rows.append(header(u"header:mobile"_s, "servers.section.mobile", localized("servers.section.mobile_hint")));
    for (const Server& server : m_sections.autoLTEEntries)
        rows.append(card(server, true));
    // A server found on its own stands outside its group, so its card has to show the country.
    const auto hitRow = [this](const Hit& hit, bool mobile) {
        return std::holds_alternative<Server>(hit) ? card(std::get<Server>(hit), true)
                                                   : groupRow(std::get<Group>(hit), mobile);
    };
    for (const Hit& hit : m_sections.mobileHits)
        rows.append(hitRow(hit, true));
    if (!m_sections.countryHits.isEmpty())
        rows.append(header(u"header:countries"_s, "servers.section.countries", std::nullopt));
    for (const Hit& hit : m_sections.countryHits)
        rows.append(hitRow(hit, false));
    tellAlikeRowsApart(rows);
    return rows;
}

QList<ServerRow> ServerListModel::groupPageRows()
{
    m_groupTitle.clear();
    m_groupFooter.clear();
    if (m_path.isEmpty())
        return {};
    const QString& route = m_path.last();
    // A mobile route is the prefix followed by the group code, a country route the bare code. This
    // keeps a country present in both sections apart.
    const bool mobile = route.startsWith(mobileRoute);
    const QString code = mobile ? route.mid(mobileRoute.size()) : route;
    std::optional<Group> group;
    if (mobile) {
        m_groupFooter = localized("servers.lte.method_hint");
        // Both branches look among whole groups, not among the search hits, so an open page keeps
        // all its servers whatever the search text is.
        for (const Group& candidate : ServerCountryGrouping::mobileGroups(m_sections.mobileServers, m_names))
            if (candidate.code == code) {
                // Copied, because the list being walked here is a temporary that ends with the
                // loop.
                group = candidate;
                break;
            }
    } else {
        for (const Group& candidate : m_sections.countryGroups)
            if (candidate.code == code) {
                group = candidate;
                break;
            }
    }
    QList<ServerRow> rows;
    if (group && !group->items.isEmpty()) {
        const Server& first = group->items.first();
        m_groupTitle = mobile ? mobileGroupTitle(first, m_names) : m_names.displayCountry(first);
        rows.reserve(group->items.size() + 1);
        for (const Server& server : group->items)
            rows.append(card(server, false));
        if (mobile)
            tellAlikeRowsApart(rows);
    }
    // The note stays even when the group is gone.
    if (!m_groupFooter.isEmpty()) {
        ServerRow note;
        note.kind = ServerRow::Kind::note;
        note.key = u"note"_s;
        note.title = m_groupFooter;
        rows.append(note);
    }
    return rows;
}

ServerRow ServerListModel::card(const Server& server, bool showsCountry) const
{
    const bool automatic = isAutomatic(server);
    const bool bypass = server.isMobileBypass();
    ServerRow row;
    row.kind = ServerRow::Kind::card;
    row.key = u"card:"_s + server.id;
    // A bypass server is titled by its group when shown alone and by its own label inside the
    // group's page, where the page title already names the group.
    if (automatic || !bypass)
        row.title = m_names.displayName(server);
    else
        row.title = showsCountry ? mobileGroupTitle(server, m_names) : mobileEntryLabel(server, m_names);
    if (automatic)
        row.subtitle = m_names.countryDisplayName(server);
    else if (!bypass)
        row.subtitle = showsCountry ? m_names.displayCountry(server) : QString();
    else if (showsCountry)
        row.subtitle = mobileEntryLabel(server, m_names);
    else
        row.subtitle
            = localized(server.crimeaOnly.value_or(false) ? "servers.lte.crimea_hint" : "servers.mobile_internet.hint");
    row.flagServerId = server.id;
    row.flagCountryCode = server.countryCode;
    // With nothing selected the optional is empty and equals no id.
    row.isSelected = m_selectedId == server.id;
    row.isPremium = server.premium.value_or(false);
    row.showsLteBadge = bypass && !automatic;
    row.transportLabel = server.transportLabel.value_or(QString());
    row.showsPing = !automatic && !bypass;
    row.servers = {server};
    if (row.showsPing)
        row.measure(m_pings.pingResults());
    return row;
}

// Bypass servers of one country may share a method and a transport, and their cards would read exactly alike; each
// of those names its server before the hint.
void ServerListModel::tellAlikeRowsApart(QList<ServerRow>& rows) const
{
    const auto alike = [](const ServerRow& a, const ServerRow& b) {
        return a.title == b.title && a.subtitle == b.subtitle && a.transportLabel == b.transportLabel;
    };
    // Rows are marked first and rewritten afterwards. Changing a subtitle during the comparison
    // would hide later matches: of three alike rows, the third would no longer equal the first.
    QList<bool> repeated(rows.size(), false);
    for (qsizetype i = 0; i < rows.size(); ++i)
        for (qsizetype j = i + 1; j < rows.size(); ++j)
            if (rows[i].kind == ServerRow::Kind::card && rows[j].kind == ServerRow::Kind::card
                && alike(rows[i], rows[j]))
                repeated[i] = repeated[j] = true;
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (repeated[i] && !rows[i].servers.isEmpty())
            rows[i].subtitle = m_names.displayName(rows[i].servers.first()) + u" · "_s + rows[i].subtitle;
}

ServerRow ServerListModel::groupRow(const Group& group, bool mobile) const
{
    // Relies on a group having at least one server.
    const Server& first = group.items.first();
    ServerRow row;
    row.kind = ServerRow::Kind::group;
    row.key = (mobile ? mobileRoute : u"country:"_s) + group.code;
    row.title = mobile ? mobileGroupTitle(first, m_names) : m_names.displayCountry(first);
    row.subtitle
        = mobile ? lteGroupSubtitle(group.items, m_names) : countryRowSubtitle(group.items, group.cities, m_names);
    row.flagServerId = first.id;
    row.flagCountryCode = first.countryCode;
    // The row is marked when any of its servers is the selected one, not just the first, which
    // lends it the title and flag.
    row.isSelected = m_selectedId && std::any_of(group.items.begin(), group.items.end(), [this](const Server& server) {
        return server.id == *m_selectedId;
    });
    row.showsPing = !mobile;
    // The whole group is kept, since activate decides by its size whether to open a page or pick
    // the server.
    row.servers = group.items;
    row.route = (mobile ? mobileRoute : QString()) + group.code;
    // A group of one opens no page, so it gets no hint about opening.
    row.accessibilityHint = group.items.size() == 1 ? QString() : localized("servers.country.open_hint");
    if (row.showsPing)
        row.measure(m_pings.pingResults());
    return row;
}

} // namespace tavik
