// The server list over the whole session against the stand-in service: what its rows show of the catalogue, the
// search, the opened groups, the latencies as they come in, and what a pick does to the selection and the tunnel.
#include "screens/connection/ServerListModel.h"

#include "base/Localization.h"
#include "screens/connection/ServerPing.h"
#include "vpn/ManagerFixture.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QSignalSpy>

using namespace tavik;
using namespace tavik::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

class ServerList : public ManagerTest {
protected:
    // The manager is started and given a second before the sign-in, so each test begins with a
    // signed-in session. The counter shows how often the model asked for the list to be closed.
    ServerList()
    {
        manager.start();
        pass(1s);
        signInAs(u"servers@tavik.test"_s);
        QObject::connect(&notifications, &Notifications::dismissServerList, [this] { ++dismissals; });
    }

    // A key carries the kind of its row in its prefix, such as "card:", "header:", "lte:" or
    // "country:", so a list of keys shows both the order and the make-up of the screen.
    QStringList keys(const ServerListRows& rows) const
    {
        QStringList out;
        for (const ServerRow& row : rows.rows())
            out.append(row.key);
        return out;
    }
    // Gives -1 when no row has the key, which the tests also use to check that a section is
    // absent.
    int rowWithKey(const QString& key) const { return int(keys(*model.rows()).indexOf(key)); }
    // Gives -1 when no row fits, so the callers check the result before they pass it to at().
    int firstRowWhere(const std::function<bool(const ServerRow&)>& accepts) const
    {
        for (int i = 0; i < model.rows()->count(); ++i)
            if (accepts(model.rows()->at(i)))
                return i;
        return -1;
    }
    // The name is just the id, so a row that shows a proper title must have taken it from
    // somewhere other than the server.
    static Server automatic(const QString& id)
    {
        Server server;
        server.id = id;
        server.name = id;
        server.countryCode = u"RU"_s;
        server.ipAddress = u"192.88.99.90"_s;
        server.available = true;
        return server;
    }
    // Appearing starts the work of the screen; the three seconds let it settle before a test reads
    // rows or attaches spies.
    void open()
    {
        model.appear();
        pass(3s);
    }

    Localization english {Language::english};
    ServerListModel model {{manager, access, catalogue, pings, displayNames, api, notifications, clock}};
    int dismissals = 0;
};

TEST_F(ServerList, ShowsTheAutomaticEntriesTheMobileSectionAndTheCountriesInThatOrder)
{
    // Set before the list is opened, so the automatic entries are there when the rows are first
    // read.
    state.setAutoServers({automatic(u"auto-wifi"_s), automatic(u"auto-lte"_s)});
    open();
    ASSERT_EQ(model.content(), u"list"_s);
    const QStringList shown = keys(*model.rows());
    // Six is the least that can show the whole order: two automatic cards, two headers, one mobile
    // group and one country.
    ASSERT_GE(shown.size(), 6) << shown.join(u' ').toStdString();
    // The two automatic entries are split: the Wi-Fi one stands above the first header, the LTE
    // one leads the mobile section.
    EXPECT_EQ(shown.mid(0, 3), (QStringList {u"card:auto-wifi"_s, u"header:mobile"_s, u"card:auto-lte"_s}));
    const qsizetype countries = shown.indexOf(u"header:countries"_s);
    // Rows 0 to 2 are fixed above, so an index over 3 means at least one mobile group in between.
    // That keeps mobile.last() valid, and a missing header, which gives -1, fails here too.
    ASSERT_GT(countries, 3);
    // Every mobile group sits between the headers, Crimea last; the rest are country groups or single servers.
    const QStringList mobile = shown.mid(3, countries - 3);
    EXPECT_TRUE(std::all_of(mobile.begin(), mobile.end(), [](const QString& key) { return key.startsWith(u"lte:"); }))
        << mobile.join(u' ').toStdString();
    EXPECT_EQ(mobile.last(), u"lte:RU-CRIMEA"_s);
    for (const QString& key : shown.mid(countries + 1))
        EXPECT_TRUE(key.startsWith(u"country:"_s)) << key.toStdString();

    // The header of the mobile section has its hint, the countries' has none; a country shows its latency.
    EXPECT_TRUE(model.rows()->at(1).hint.has_value());
    EXPECT_FALSE(model.rows()->at(int(countries)).hint.has_value());
    const ServerRow& country = model.rows()->at(int(countries) + 1);
    EXPECT_TRUE(country.showsPing);
    EXPECT_FALSE(country.title.isEmpty());
    // The automatic entries name themselves and show neither a latency nor the LTE badge.
    const ServerRow& wifi = model.rows()->at(0);
    // The server's own name is "auto-wifi", so the title has to come from the translations.
    EXPECT_EQ(wifi.title, localized("servers.auto_wifi"));
    EXPECT_EQ(wifi.subtitle, localized("servers.auto_wifi.hint"));
    EXPECT_FALSE(wifi.showsPing);
    EXPECT_FALSE(wifi.showsLteBadge);
}

TEST_F(ServerList, OpensAGroupOfSeveralServersAndPicksTheOnlyServerOfAGroupAtOnce)
{
    open();
    // Which country has several servers depends on the catalogue, so the row is found by its
    // shape. It may be a mobile group or a country, and the checks below handle both.
    const int many = firstRowWhere(
        [](const ServerRow& row) { return row.kind == ServerRow::Kind::group && row.servers.size() > 1; });
    ASSERT_GE(many, 0);
    // A copy, so that the comparisons after activate() don't depend on rows the model may have
    // changed since.
    const ServerRow group = model.rows()->at(many);
    EXPECT_EQ(group.accessibilityHint, localized("servers.country.open_hint"));
    model.activate(many);
    EXPECT_TRUE(model.isGroupOpen());
    const bool mobile = group.key.startsWith(ServerListModel::mobileRoute);
    // A mobile group ends with its note.
    EXPECT_EQ(model.groupRows()->count(), group.servers.size() + (mobile ? 1 : 0));
    EXPECT_EQ(model.groupTitle(), group.title);
    // Opening a group is not a pick yet, so the list has to stay up.
    EXPECT_EQ(dismissals, 0);
    if (mobile) {
        EXPECT_EQ(model.groupFooter(), localized("servers.lte.method_hint"));
        EXPECT_EQ(model.groupRows()->rows().last().kind, ServerRow::Kind::note);
        // Inside a mobile group a card names its method and says what it is for, without a latency.
        EXPECT_TRUE(model.groupRows()->at(0).showsLteBadge);
        EXPECT_FALSE(model.groupRows()->at(0).showsPing);
    }
    // Going back also empties the group's rows, so nothing of the old group is left when another
    // one opens.
    model.goBack();
    EXPECT_FALSE(model.isGroupOpen());
    EXPECT_EQ(model.groupRows()->count(), 0);

    const int single = firstRowWhere(
        [](const ServerRow& row) { return row.kind == ServerRow::Kind::group && row.servers.size() == 1; });
    // The catalogue need not hold a group with a single server; without one this half is skipped.
    if (single >= 0) {
        const QString id = model.rows()->at(single).servers.first().id;
        model.activate(single);
        EXPECT_FALSE(model.isGroupOpen());
        // With one server there is nothing to choose from, so activating the group selects it and
        // closes the list without opening the group.
        EXPECT_EQ(dismissals, 1);
        ASSERT_TRUE(state.connectedServer());
        EXPECT_EQ(state.connectedServer()->id, id);
    }
}

TEST_F(ServerList, RowsThatWouldReadAlikeSayWhatSetsThemApart)
{
    open();
    const int russia = rowWithKey(u"lte:RU"_s);
    ASSERT_GE(russia, 0);
    model.activate(russia);
    ASSERT_TRUE(model.isGroupOpen());
    // Two of the country's bypass servers share the first method and a transport; each names its city.
    QStringList read;
    QStringList firstMethod;
    for (const ServerRow& row : model.groupRows()->rows()) {
        if (row.kind != ServerRow::Kind::card)
            continue;
        // Joins title, transport and subtitle, the parts that tell one card from another to a
        // reader. Two equal lines would be two cards nobody could tell apart.
        const QString line = row.title + u" · "_s + row.transportLabel + u" · "_s + row.subtitle;
        EXPECT_FALSE(read.contains(line)) << line.toStdString();
        read.append(line);
        // The city is put in front of the hint, so the hint still ends the subtitle whether or not
        // a city was added.
        EXPECT_TRUE(row.subtitle.endsWith(localized("servers.mobile_internet.hint"))) << line.toStdString();
        if (row.title == localized("servers.lte.method").arg(1))
            firstMethod.append(row.subtitle);
    }
    ASSERT_EQ(firstMethod.size(), 2) << read.join(u" | "_s).toStdString();
    // Each city has to appear in exactly one of the two subtitles; both rows naming the same city
    // would fail.
    EXPECT_TRUE(firstMethod.filter(u"Moscow"_s).size() == 1 && firstMethod.filter(u"Saint Petersburg"_s).size() == 1)
        << firstMethod.join(u" | "_s).toStdString();
    // A row that no other reads like keeps the hint alone.
    const auto second = std::find_if(model.groupRows()->rows().cbegin(), model.groupRows()->rows().cend(),
        [](const ServerRow& row) { return row.title == localized("servers.lte.method").arg(2); });
    ASSERT_NE(second, model.groupRows()->rows().cend());
    EXPECT_EQ(second->subtitle, localized("servers.mobile_internet.hint"));

    // Found by a search, the same two read alike too until they name their cities.
    model.goBack();
    // The search runs over the main list, so the group is closed first. It matches the method's
    // label, and the servers then show as cards outside their group, where they need telling apart
    // again.
    model.setSearchText(localized("servers.lte.method").arg(1));
    pass(1s);
    QStringList found;
    for (const ServerRow& row : model.rows()->rows())
        if (row.kind == ServerRow::Kind::card && row.showsLteBadge) {
            const QString line = row.title + u" · "_s + row.transportLabel + u" · "_s + row.subtitle;
            EXPECT_FALSE(found.contains(line)) << line.toStdString();
            found.append(line);
        }
    EXPECT_GE(found.size(), 2) << found.join(u" | "_s).toStdString();
}

TEST_F(ServerList, SearchesByReportingRowChangesNeverAReset)
{
    open();
    // The spies are attached after opening, so the first filling of the list doesn't count.
    QSignalSpy resets(model.rows(), &QAbstractItemModel::modelReset);
    QSignalSpy removed(model.rows(), &QAbstractItemModel::rowsRemoved);
    const QStringList before = keys(*model.rows());
    const int country = firstRowWhere([](const ServerRow& row) { return row.key.startsWith(u"country:"_s); });
    ASSERT_GE(country, 0);
    // A copy, because the searches below take this row out of the model and put it back.
    const ServerRow wanted = model.rows()->at(country);

    // A country's name finds that country as one row; a city finds its servers as cards.
    model.setSearchText(wanted.title.left(4));
    EXPECT_TRUE(keys(*model.rows()).contains(wanted.key));
    const QString city = wanted.servers.first().city.value_or(wanted.servers.first().name);
    model.setSearchText(city);
    // Usually the city brings up the server's card. If the city's name is also found in the
    // country's name, the whole country is shown instead, so either row is accepted.
    EXPECT_TRUE(keys(*model.rows()).contains(u"card:"_s + wanted.servers.first().id)
        || keys(*model.rows()).contains(wanted.key));

    model.setSearchText(u"qqqzzz"_s);
    EXPECT_EQ(model.content(), u"nothingFound"_s);
    EXPECT_EQ(model.rows()->count(), 0);
    // Blanks alone filter nothing.
    model.setSearchText(u"   "_s);
    EXPECT_EQ(model.content(), u"list"_s);
    model.setSearchText(QString());
    // Clearing the search has to restore the same rows in the same order, not just the same set.
    EXPECT_EQ(keys(*model.rows()), before);
    EXPECT_EQ(resets.count(), 0);
    // Shows that the searches did remove rows, so the count of zero resets isn't met by a model
    // that reported nothing.
    EXPECT_GT(removed.count(), 0);
}

TEST_F(ServerList, APickWhileDisconnectedOnlySelectsAndClearsTheCellularMarks)
{
    open();
    // Three marks of a poor cellular network are set up here: on cellular, degraded, and the
    // server an automatic fallback came from. The pick has to clear the last two.
    state.setOnCellular(true);
    state.setCellularDegraded(true);
    state.session().autoLTEFallbackFrom = automatic(u"some-server"_s);
    // A degraded cellular network leaves only the mobile section.
    EXPECT_EQ(rowWithKey(u"header:countries"_s), -1);
    const int lte = firstRowWhere([](const ServerRow& row) { return row.key.startsWith(u"lte:"_s); });
    ASSERT_GE(lte, 0);
    const int startsBefore = tunnel.starts;
    // The ids are noted before the pick, since the rows change once the degraded mark is cleared.
    QStringList offered;
    for (const Server& server : model.rows()->at(lte).servers)
        offered.append(server.id);

    model.activate(lte);
    // A mobile group with several servers opens and needs a second step; one with a single server
    // has already been picked by activate().
    if (model.isGroupOpen())
        model.activateInGroup(0);
    EXPECT_EQ(dismissals, 1);
    EXPECT_FALSE(state.cellularDegraded());
    EXPECT_FALSE(state.session().autoLTEFallbackFrom);
    ASSERT_TRUE(state.connectedServer());
    EXPECT_TRUE(offered.contains(state.connectedServer()->id));
    // Time passes so that a start made after a delay would be caught as well. The tunnel must stay
    // as it was, because nothing was connected.
    pass(5s);
    EXPECT_EQ(tunnel.starts, startsBefore);
    EXPECT_FALSE(state.isSwitchingServer());
    // Clearing the degraded mark brings the countries back. They come below the mobile section, so
    // the index of the mobile group still holds for the next check.
    EXPECT_NE(rowWithKey(u"header:countries"_s), -1);
    // The pick shows as the selection: the group that holds it is marked.
    EXPECT_TRUE(model.rows()->at(lte).isSelected);
}

TEST_F(ServerList, APickWhileConnectedMovesTheLiveConnection)
{
    open();
    // An ordinary server is chosen on purpose, and the target below is an ordinary one too, so the
    // switch stays among the country groups.
    state.setConnectedServer(firstServer([](const Server& s) { return !s.isMobileBypass(); }));
    drive(manager.connect());
    pass(2s);
    ASSERT_EQ(state.status(), VPNStatus::connected);
    const QString first = state.connectedServer()->id;
    // The counters are read once the connection is up, so the checks below measure the switch
    // alone.
    const int stops = tunnel.stops;
    const int starts = tunnel.starts;

    model.appear();
    pass(1s);
    // Looks for a group with one server, so a single activate() is the whole pick, and for an id
    // other than the current one, so that there is something to switch to.
    const int other = firstRowWhere([&first](const ServerRow& row) {
        return row.kind == ServerRow::Kind::group && row.servers.size() == 1 && row.servers.first().id != first
            && !row.servers.first().isMobileBypass();
    });
    ASSERT_GE(other, 0);
    const QString next = model.rows()->at(other).servers.first().id;
    model.activate(other);
    EXPECT_EQ(dismissals, 1);
    // No time has passed yet: the switching mark and the new selection are set at once, before the
    // tunnel has gone down and come up again.
    EXPECT_TRUE(state.isSwitchingServer());
    EXPECT_EQ(state.connectedServer()->id, next);
    pass(1s);
    // Down, and held down through the pause.
    EXPECT_EQ(tunnel.stops, stops + 1);
    EXPECT_EQ(tunnel.starts, starts);
    pass(5s);
    // One stop and one start make up the whole switch. A second start would mean that something
    // else had also tried to bring the tunnel back.
    EXPECT_EQ(tunnel.starts, starts + 1);
    // The restart is marked as the user's own doing, since it follows from a pick.
    EXPECT_EQ(tunnel.startOptions.last().value(u"initiator"_s).toString(), u"user"_s);
    EXPECT_EQ(state.status(), VPNStatus::connected);
    EXPECT_FALSE(state.isSwitchingServer());
}

TEST_F(ServerList, ALatencyThatArrivesChangesOnlyTheRowsThatShowIt)
{
    open();
    const int country = firstRowWhere([](const ServerRow& row) { return row.key.startsWith(u"country:"_s); });
    ASSERT_GE(country, 0);
    const Server server = model.rows()->at(country).servers.first();
    QString address = server.ipAddress;
    // QHostAddress is null for text that isn't an IP address. In that case the server is known by
    // a host name, and the resolver is given an address for it, because the probe is scripted by
    // address.
    if (QHostAddress(address).isNull()) {
        address = u"192.88.99.77"_s;
        resolver.answers.insert(server.ipAddress, {QHostAddress(address)});
    }
    // The scripted connection takes 2 ms, which is the figure the row has to show at the end.
    connectProbe.script(address, {FakeConnectProbe::Attempt::connects(2)});

    QSignalSpy changed(model.rows(), &QAbstractItemModel::dataChanged);
    QSignalSpy resets(model.rows(), &QAbstractItemModel::modelReset);
    QSignalSpy inserted(model.rows(), &QAbstractItemModel::rowsInserted);
    pings.pingAll({server}, true);
    pass(1s);
    // One signal is expected, and its first and last row are both the country's. A model that
    // announced its whole range would also send one signal, so the two indexes have to be checked
    // as well.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().at(0).value<QModelIndex>().row(), country);
    EXPECT_EQ(changed.first().at(1).value<QModelIndex>().row(), country);
    EXPECT_EQ(resets.count(), 0);
    // An arriving latency must not rearrange the list under the user's finger, so no row may be
    // inserted.
    EXPECT_EQ(inserted.count(), 0);
    const QModelIndex at = model.rows()->index(country);
    EXPECT_EQ(at.data(ServerListRows::PingTextRole).toString(), u"2 ms"_s);
    // 2 ms is below 120, where the positive tone ends.
    EXPECT_EQ(at.data(ServerListRows::PingToneRole).toString(), u"positive"_s);
}

TEST_F(ServerList, PullToRefreshAsksTheServiceWhileAFreshCatalogueIsShownAsItIs)
{
    const sandbox::Endpoint servers {"GET", u"/servers/available"_s};
    // Counted before opening, so the next check shows that opening sends no request of its own
    // while the catalogue is fresh.
    const int asked = service.requestCount(servers);
    open();
    EXPECT_EQ(service.requestCount(servers), asked);
    model.refresh();
    // The mark is up as soon as refresh() returns, before the service has answered, and has to be
    // gone after the answer.
    EXPECT_TRUE(model.isRefreshing());
    pass(2s);
    EXPECT_FALSE(model.isRefreshing());
    EXPECT_EQ(service.requestCount(servers), asked + 1);
}

TEST(ServerPing, TextsAndTones)
{
    struct Case {
        std::optional<qint64> ms;
        const char* english;
        const char* russian;
        const char* tone;
    };
    // The cases sit on both sides of each limit: positive up to 119, pending from 120 to 249,
    // critical from 250. From 1000 the text changes to seconds with one decimal, and the decimal
    // mark follows the locale: 1.5 in English, 1,5 in Russian.
    for (const Case& c : {Case {std::nullopt, "— ms", "— ms", "none"}, Case {119, "119 ms", "119 ms", "positive"},
             Case {120, "120 ms", "120 ms", "pending"}, Case {249, "249 ms", "249 ms", "pending"},
             Case {250, "250 ms", "250 ms", "critical"}, Case {999, "999 ms", "999 ms", "critical"},
             Case {1000, "1.0 s", "1,0 s", "critical"}, Case {1500, "1.5 s", "1,5 s", "critical"}}) {
        EXPECT_EQ(pingLabelText(c.ms, QLocale(QLocale::English)), QString::fromUtf8(c.english));
        EXPECT_EQ(pingLabelText(c.ms, QLocale(QLocale::Russian)), QString::fromUtf8(c.russian));
        EXPECT_EQ(pingTone(c.ms), QString::fromLatin1(c.tone));
    }
}

TEST(ServerPing, AMeasurementWinsOverTheServicesFigureAndTheBestOfAGroupCounts)
{
    Server a;
    a.id = u"a"_s;
    a.pingMs = 80;
    Server b;
    b.id = u"b"_s;
    Server c;
    c.id = u"c"_s;
    EXPECT_EQ(bestPing({a}, {}), 80);
    // The measured 300 replaces the service's 80 even though it is worse: the newer source wins,
    // not the smaller number.
    EXPECT_EQ(bestPing({a}, {{u"a"_s, 300}}), 300);
    // Server b has neither a figure nor a measurement and is passed over; of 90 and 45 the smaller
    // is taken.
    EXPECT_EQ(bestPing({a, b, c}, {{u"a"_s, 90}, {u"c"_s, 45}}), 45);
    // Without any value the result is empty, not zero, which would read as the fastest server of
    // all.
    EXPECT_EQ(bestPing({b, c}, {}), std::nullopt);
}

TEST(ServerListRowsTest, TakesANewOrderAsMovesAndChangesWithoutAReset)
{
    const auto row = [](const QString& key, const QString& title = {}) {
        ServerRow made;
        made.key = key;
        made.title = title.isEmpty() ? key : title;
        return made;
    };
    ServerListRows rows;
    rows.apply({row(u"a"_s), row(u"b"_s), row(u"c"_s), row(u"d"_s)});
    QSignalSpy resets(&rows, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
    QSignalSpy removed(&rows, &QAbstractItemModel::rowsRemoved);
    // From a, b, c, d to d, a, e, c: a and c stay, b is removed, e is new, c gets the title C, and
    // d is taken out at the end and put in at the front.
    rows.apply({row(u"d"_s), row(u"a"_s), row(u"e"_s), row(u"c"_s, u"C"_s)});
    QStringList now;
    for (const ServerRow& r : rows.rows())
        now.append(r.key + u'=' + r.title);
    EXPECT_EQ(now, (QStringList {u"d=d"_s, u"a=a"_s, u"e=e"_s, u"c=C"_s}));
    EXPECT_EQ(resets.count(), 0);
    // The one change is c's title. Rows that kept their content must not be announced again.
    EXPECT_EQ(changed.count(), 1);
    // b goes; of a, c and d only one run can stay in place, so d moves.
    EXPECT_EQ(removed.count(), 2);
}

// A copy of the rows kept only from the signals, reading the model at each signal as a view does.
struct Mirror {
    // The slots hold a pointer to this object, so it must stay where it was built and outlive any
    // further change of the rows.
    explicit Mirror(ServerListRows& rows)
    {
        const auto read = [&rows](int row) { return rows.index(row).data(ServerListRows::TitleRole).toString(); };
        QObject::connect(
            &rows, &QAbstractItemModel::rowsInserted, [this, read](const QModelIndex&, int first, int last) {
                // The range includes both ends. Inserting upwards keeps every position valid: for
                // rows 2 to 3, row 2 is in place before row 3 is added. The titles are read during
                // the signal, so the model must already hold the new rows then.
                for (int row = first; row <= last; ++row)
                    titles.insert(row, read(row));
            });
        QObject::connect(&rows, &QAbstractItemModel::rowsRemoved,
            [this](const QModelIndex&, int first, int last) { titles.remove(first, last - first + 1); });
        QObject::connect(
            &rows, &QAbstractItemModel::dataChanged, [this, read](const QModelIndex& from, const QModelIndex& to) {
                for (int row = from.row(); row <= to.row(); ++row)
                    titles[row] = read(row);
            });
        // Resets are counted but not followed, so after one the copied titles would no longer
        // match the model.
        QObject::connect(&rows, &QAbstractItemModel::modelReset, [this] { ++resets; });
    }
    QStringList titles;
    int resets = 0;
};

TEST(ServerListRowsTest, AViewThatFollowsOnlyTheSignalsEndsWithTheRowsOverAnyChange)
{
    ServerListRows rows;
    // Checks the model's signals and indexes against Qt's own rules on every change and aborts at
    // the first breach.
    QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
    Mirror mirror(rows);
    // The fixed seed gives the same 200 rounds on each run, so a failing round number can be
    // reproduced.
    QRandomGenerator random(7);
    for (int round = 0; round < 200; ++round) {
        QList<ServerRow> next;
        const int size = int(random.bounded(30));
        for (int i = 0; i < size; ++i) {
            ServerRow row;
            // Up to 29 keys are drawn from only 40, so repeated keys within a list are common, as
            // are keys kept from the round before. The three possible titles per key make some of
            // the kept rows change.
            row.key = QString::number(random.bounded(40));
            row.title = row.key + u'/' + QString::number(random.bounded(3));
            next.append(row);
        }
        rows.apply(next);
        QStringList expected;
        // The expectation is read from the model, not from next, so this compares what the signals
        // told with what the model holds.
        for (const ServerRow& row : rows.rows())
            expected.append(row.title);
        // Stops at the first difference, since a copy that has gone wrong once would stay wrong in
        // the later rounds.
        ASSERT_EQ(mirror.titles, expected) << round;
    }
    EXPECT_EQ(mirror.resets, 0);
}

TEST(ServerListSubtitles, CountTheCitiesInTheRussianForms)
{
    const Localization russian {Language::russian};
    VirtualClock clock;
    MemoryKeyValueStore preferences;
    FakeDeviceFacts device;
    FakeHttpClient http {clock};
    APIFallbackState fallback {clock};
    APIFallbackTransport transport {
        http, fallback, clock, {QUrl(u"https://api.tavik.test"_s), QUrl(u"https://api2.tavik.test"_s)}};
    ServerDisplayNames names {preferences, device, transport, u"https://api.tavik.test/api/v2"_s, clock};
    Server server;
    server.id = u"1"_s;
    server.name = u"Berlin"_s;
    server.city = u"Berlin"_s;
    server.country = u"Germany"_s;
    // Russian picks the form by the last digits: 21 takes the singular, 22 and 102 the form for
    // two to four, and 5 the plural. The numbers 11 to 14 take the plural in spite of their last
    // digit, and so does 111.
    for (const auto& [n, text] : {std::pair {5, "5 городов"}, std::pair {21, "21 город"}, std::pair {22, "22 города"},
             std::pair {11, "11 городов"}, std::pair {12, "12 городов"}, std::pair {14, "14 городов"},
             std::pair {102, "102 города"}, std::pair {111, "111 городов"}}) {
        QStringList cities;
        for (int i = 0; i < n; ++i)
            cities.append(QString::number(i));
        // The number comes from the list of cities, not from the servers, of which there is just
        // one here.
        EXPECT_EQ(countryRowSubtitle({server}, cities, names), QString::fromUtf8(text)) << n;
    }
    // One city: its name, unless it is the country's own.
    EXPECT_EQ(countryRowSubtitle({server}, {u"berlin"_s}, names), u"Berlin"_s);
    // City and country now differ only in case. They count as the same name, and the subtitle
    // stays empty instead of repeating the title.
    server.city = u"germany"_s;
    server.name = u"Germany"_s;
    EXPECT_EQ(countryRowSubtitle({server}, {u"germany"_s}, names), QString());
}

} // namespace

namespace {

TEST(ServerListTexts, HaveTheirOwnWordsInBothLanguages)
{
    // Two sorts of key are mixed here: names that start with "servers.", and English sentences
    // that are their own key.
    const char* keys[] {"servers.title", "servers.search", "servers.loading_title", "servers.loading_subtitle",
        "servers.not_found", "servers.pull_refresh", "servers.section.mobile", "servers.section.mobile_hint",
        "servers.section.countries", "servers.lte.method_hint", "servers.lte.crimea_hint",
        "servers.mobile_internet.hint", "servers.selected", "servers.cities_one", "servers.cities_few",
        "servers.cities_many", "servers.country.open_hint", "servers.back", "servers.refresh", "servers.close",
        "Premium", "Ping unavailable", "Ping %lld milliseconds"};
    QStringList english;
    {
        // Lives only inside this block, so the English texts are collected before the Russian
        // localization takes its place.
        const Localization localization(Language::english);
        for (const char* key : keys)
            english.append(localized(key));
        // QString::arg() doesn't fill in a "%lld", so localized() has to turn it into a marker
        // that arg() knows.
        EXPECT_EQ(localized("Ping %lld milliseconds").arg(87), u"Ping 87 milliseconds"_s);
    }
    const Localization localization(Language::russian);
    // The English texts were collected in the order of the keys, so one index serves both lists.
    for (qsizetype i = 0; i < english.size(); ++i) {
        const QString russian = localized(keys[i]);
        EXPECT_NE(russian, QString::fromLatin1(keys[i]));
        EXPECT_NE(russian, english.at(i)) << keys[i];
        // Keys such as "Premium" may read the same as their English text, so only the "servers."
        // names have to differ from it.
        if (QByteArray(keys[i]).startsWith("servers."))
            EXPECT_NE(english.at(i), QString::fromLatin1(keys[i]));
    }
}

} // namespace
