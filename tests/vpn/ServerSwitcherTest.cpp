// Changes of the network type, the server to move to, and the move itself: in place through the running tunnel when
// it takes the selected server's own link, else a full reconnect; a later wish ends the move under way.
#include "vpn/ServerSwitcher.h"

#include "LiveSessionFixture.h"
#include "models/XrayServerConfig.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace tavik;
using namespace tavik::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The German servers come in a slower and a faster one, and nl-1 beats both. With the fixture's
// latencies of 10 ms for nl-1, 30 for de-2 and 40 for de-1, a pick by country and a pick from the
// whole list give different ids.
const Server nl1 = makeServer(u"nl-1"_s, u"NL"_s, u"192.88.99.10"_s);
const Server de1 = makeServer(u"de-1"_s, u"DE"_s, u"192.88.99.20"_s);
const Server de2 = makeServer(u"de-2"_s, u"DE"_s, u"192.88.99.21"_s);
const Server deLte = makeBypass(u"de-lte"_s, u"DE"_s, u"192.88.99.30"_s);
const Server nlLte = makeBypass(u"nl-lte"_s, u"NL"_s, u"192.88.99.31"_s);
// France has a bypass server and no regular one, which forces the regular pick to leave the
// country. The fixture's catalogue omits this server; the test of that pick loads it.
const Server frLte = makeBypass(u"fr-lte"_s, u"FR"_s, u"192.88.99.32"_s);

// The host takes the place of the address, so ipAddress holds a name that must be resolved before
// a switch message can carry it.
Server automatic(const QString& id, const QString& host)
{
    Server s = makeServer(id, QString(), host);
    // The code must end up empty whatever makeServer derives from the empty country: the picks
    // treat these entries as having no country to prefer.
    s.countryCode.clear();
    s.mobileBypass = id == kAutoLteServerId;
    return s;
}
const Server autoWifi = automatic(kAutoWifiServerId, u"wifi.tavik.test"_s);
const Server autoLte = automatic(kAutoLteServerId, u"lte.tavik.test"_s);

NetworkPath wifi(bool satisfied = true)
{
    return {.satisfied = satisfied, .usesCellular = false, .isExpensive = false};
}
NetworkPath cellular()
{
    return {.satisfied = true, .usesCellular = true, .isExpensive = false};
}

// Each test gets a fresh switcher over the fixture's fake tunnel, clock and stores. Tests either
// await a switch to its end with runSwitch, or begin it with startSwitch and step the time with
// settle and pass to look at the moments in between.
class ServerSwitcherTest : public LiveSessionTest {
protected:
    ServerSwitcherTest()
    {
        configureTunnel();
        loadCatalogue(
            {nl1, de1, de2, deLte, nlLte}, {{nl1.id, 10}, {de1.id, 40}, {de2.id, 30}, {deLte.id, 50}, {nlLte.id, 20}});
        // Started here so that a later paths.update reaches the switcher in every test. The
        // switcher begins as not on cellular: a first Wi-Fi path is no change of type, a first
        // cellular path is one.
        switcher.startNetworkTypeMonitor(paths);
    }

    // The tunnel is up for the selected server, with the server's own link stored.
    void upOn(const Server& selected, const QString& link)
    {
        // Selection, stored link and tunnel status must agree, since a seamless switch needs all
        // three. The link is stored together with the id of its server, which is how a link left
        // over from another server is told apart.
        state.setConnectedServer(selected);
        storeLink(link, selected.id);
        tunnel.setStatus(TunnelStatus::connected);
        state.setStatus(VPNStatus::connected);
        settle();
    }
    // The links the configuration refresh finds for the servers.
    void subscriptionHas(const QStringList& links) { state.bookkeeping().cachedSubscriptionLinks = links; }

    // Other messages to the tunnel are skipped, and so is anything that does not parse, because it
    // yields an empty object without an action. The messages add up over a test, so a count covers
    // everything since the last clear.
    QList<QJsonObject> switchMessages() const
    {
        QList<QJsonObject> found;
        for (const QByteArray& message : tunnel.messages) {
            const QJsonObject object = QJsonDocument::fromJson(message).object();
            if (object.value(u"action"_s) == u"switchServer"_s)
                found.append(object);
        }
        return found;
    }
    // Runs the message step alone, without the refresh before it or the full reconnect after it.
    // The default stop token can never ask for a stop.
    bool seamless() { return drive(switcher.sendSeamlessSwitch({})); }
    // The callback moves the fake clock by 100 ms a turn while the switch is awaited. Without it
    // the pause of a full reconnect would never run out and the await would hang.
    void runSwitch(const Server& to)
    {
        test::run(switcher.switchServer(to, {}), [this] {
            clock.advance(100ms);
            QCoreApplication::processEvents();
        });
    }
    QString selectedId() const
    {
        const auto selected = state.connectedServer();
        return selected ? selected->id : u"<none>"_s;
    }
    // The tests pass the selected server's address as the host; the switch message then carries
    // this configuration as xray_config.
    void cacheCoreConfiguration(const QString& host)
    {
        const QList<XrayServerConfig> configs {{u"DE"_s, host, 443, std::nullopt, coreConfiguration}};
        preferences.set(AccessConfiguration::kXrayConfigsCache, json::compact(json::encode(configs)));
    }

    // The same text goes in through the cache and through the automatic entry, and is compared as
    // a string in the message, so the switch must hand it on unchanged.
    static inline const QString coreConfiguration = uR"({"outbounds":[{"protocol":"vless"}]})"_s;

    ConsoleLines console;
    FakePathMonitor paths;
    // Declared after paths and console, so it is destroyed before them: the monitor it was given
    // in the constructor outlives it.
    ServerSwitcher switcher {
        {state, tunnelController, access, resolution, reports, catalogue, pings, log, clock, connectFunction()}};
};

// ---- The network type ----

TEST_F(ServerSwitcherTest, TheMonitorStartsAndAPathOfTheSameTypeOnlyRefreshesAvailability)
{
    EXPECT_TRUE(paths.started);
    // Serves as a marker: a handled change of type clears it, so finding it still set at the end
    // shows that neither path was taken for a change.
    state.setCellularDegraded(true);
    paths.update(wifi(false));
    EXPECT_FALSE(state.session().isNetworkAvailable);
    paths.update(wifi());
    EXPECT_TRUE(state.session().isNetworkAvailable);
    EXPECT_TRUE(logLines(LogCategory::net).isEmpty());
    EXPECT_FALSE(group.suite()->value(ServerSwitcher::kOnCellular));
    EXPECT_TRUE(state.cellularDegraded());
}

TEST_F(ServerSwitcherTest, CellularIsAWirelessWideAreaOrAMeteredLink)
{
    struct Case {
        NetworkPath path;
        bool cellular;
    };
    // The order matters, as each path is judged against the one before. The first three each
    // change the type and give the three log lines; a metered link counts as cellular even without
    // a cellular interface. The fourth is cellular again, so it adds no line and just turns the
    // availability off.
    const Case cases[] = {
        {cellular(), true},
        {wifi(), false},
        {{.satisfied = true, .usesCellular = false, .isExpensive = true}, true},
        {{.satisfied = false, .usesCellular = true, .isExpensive = true}, true},
    };
    QStringList expected;
    for (const Case& c : cases) {
        paths.update(c.path);
        EXPECT_EQ(state.isOnCellular(), c.cellular);
        EXPECT_EQ(group.suite()->boolean(ServerSwitcher::kOnCellular), c.cellular);
        EXPECT_EQ(state.session().isNetworkAvailable, c.path.satisfied);
    }
    EXPECT_EQ(logLines(LogCategory::net),
        (QStringList {u"Network changed: cellular (LTE/5G)"_s, u"Network changed: Wi-Fi"_s,
            u"Network changed: cellular (LTE/5G)"_s}));
}

TEST_F(ServerSwitcherTest, OnTheWayToCellularNothingMoves)
{
    // nl-lte is in the catalogue and would be the pick for this country, so a move on the way to
    // cellular would show in the selected id.
    upOn(nl1, linkFor(nl1));
    state.setCellularDegraded(true);
    paths.update(cellular());
    EXPECT_FALSE(state.cellularDegraded());
    EXPECT_EQ(selectedId(), nl1.id);
    EXPECT_FALSE(state.isSwitchingServer());
}

TEST_F(ServerSwitcherTest, DuringASwitchAChangeIsOnlyRecorded)
{
    upOn(deLte, linkFor(deLte));
    // The path goes to cellular before the flag is set, so that the Wi-Fi path below is a real
    // change of type and not a repeat.
    paths.update(cellular());
    state.setSwitchingServer(true);
    state.setCellularDegraded(true);
    paths.update(wifi());
    EXPECT_EQ(group.suite()->boolean(ServerSwitcher::kOnCellular), false);
    EXPECT_EQ(lastLogLine(LogCategory::net), u"Network changed: Wi-Fi"_s);
    // The type is stored and logged, but the rest of the handling is left out: the mark stays and
    // de-lte stays selected, where without a switch under way Wi-Fi would have moved it to de-2.
    EXPECT_TRUE(state.cellularDegraded());
    EXPECT_EQ(selectedId(), deLte.id);
}

struct WayBack {
    const char* name;
    Server selected;
    bool autoWifiListed;
    bool fellBackFromAutoLte;
    bool connected;
    QString target;
    // Says that no fallback is recorded at the end, so rows that never had one carry true as well.
    bool fallbackCleared;
};

class BackOnWifi : public ServerSwitcherTest, public ::testing::WithParamInterface<WayBack> { };

TEST_P(BackOnWifi, MovesOnlyFromAnLTEServer)
{
    const WayBack& way = GetParam();
    state.setAutoServers(way.autoWifiListed ? QList<Server> {autoWifi, autoLte} : QList<Server> {autoLte});
    // Cellular comes first, while nothing is selected or connected, so that the later Wi-Fi path
    // is the one change under test.
    paths.update(cellular());
    state.setConnectedServer(way.selected);
    if (way.fellBackFromAutoLte)
        state.session().autoLTEFallbackFrom = autoLte;
    if (way.connected)
        state.setStatus(VPNStatus::connected);

    paths.update(wifi());
    EXPECT_EQ(selectedId(), way.target);
    EXPECT_EQ(!state.session().autoLTEFallbackFrom.has_value(), way.fallbackCleared);
    const bool moved = way.target != way.selected.id;
    // Checked before any events are processed: the selection and the switching flag must already
    // have changed when the path update returns. While disconnected the selection moves alone,
    // with no switch and no console line.
    EXPECT_EQ(state.isSwitchingServer(), moved && way.connected);
    EXPECT_EQ(console.contains(u"🔀 Wi-Fi → возврат на обычный: "_s + way.target), moved && way.connected);
    // Ends the switch that the update began before it can connect; otherwise it would run on into
    // the end of the test.
    switcher.cancel();
    settle();
    EXPECT_TRUE(connects.isEmpty());
}

// In both Regular rows the server stays, and they differ in the recorded fallback: with the
// automatic Wi-Fi entry listed it is dropped, without that entry it is kept. After a fallback from
// automatic LTE, nl-lte goes to the automatic Wi-Fi entry and not to nl-1, the fastest regular
// server of its country.
INSTANTIATE_TEST_SUITE_P(ServerSwitcher, BackOnWifi,
    ::testing::Values(WayBack {"AutoLteToAutoWifi", autoLte, true, false, true, autoWifi.id, true},
        // The automatic entry has no country: the fastest regular server of the whole list.
        WayBack {"AutoLteWithoutAutoWifi", autoLte, false, false, true, nl1.id, true},
        // The fastest of the server's country, not of the whole list.
        WayBack {"BypassToItsCountry", deLte, false, false, true, de2.id, true},
        WayBack {"BypassAfterTheAutoLteFallback", nlLte, true, true, true, autoWifi.id, true},
        WayBack {"RegularStays", de1, true, true, true, de1.id, true},
        WayBack {"RegularStaysAndTheFallbackWithoutAutoWifi", de1, false, true, true, de1.id, false},
        WayBack {"SilentlyWhileDisconnected", deLte, false, false, false, de2.id, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The server to move to ----

TEST_F(ServerSwitcherTest, PicksAnLTEServerOfTheSelectedCountryFirst)
{
    struct Case {
        std::optional<Server> selected;
        QString picked;
    };
    // Without a plan the bypass servers go by latency: nl-lte (20 ms), then de-lte (50 ms).
    const Case cases[] = {
        {de1, deLte.id},
        {nl1, nlLte.id},
        {std::nullopt, nlLte.id},
        {autoWifi, nlLte.id},
    };
    for (const Case& c : cases) {
        state.setConnectedServer(c.selected);
        // A missing pick becomes a default server, whose id matches none of the expected ones, so
        // it fails the row instead of reading an empty optional. For de-1 the country outweighs
        // speed: de-lte at 50 ms is taken over nl-lte at 20 ms.
        EXPECT_EQ(switcher.pickLTEServer(true).value_or(Server()).id, c.picked) << c.picked.toStdString();
    }
    // With regular servers alone there is no pick at all, rather than a regular server in place of
    // an LTE one.
    loadCatalogue({nl1, de1});
    EXPECT_FALSE(switcher.pickLTEServer(true));
}

TEST_F(ServerSwitcherTest, PicksTheFastestRegularServerOfTheSelectedCountry)
{
    // This server and the next get 1 and 2 ms, less than any other, so a pick that failed to pass
    // over either would choose it instead of de-2 at 30 ms.
    Server unavailable = makeServer(u"de-3"_s, u"DE"_s, u"192.88.99.22"_s);
    unavailable.available = false;
    Server namedLte = makeServer(u"de-4"_s, u"DE"_s, u"192.88.99.23"_s);
    namedLte.name = u"Berlin"_s;
    // LTE stands in the city and not in the name, and mobileBypass is left as makeServer sets it:
    // the text of the city is enough to keep a server out of the regular pick.
    namedLte.city = u"Frankfurt LTE"_s;
    loadCatalogue({nl1, de1, de2, unavailable, namedLte, deLte, frLte},
        {{nl1.id, 10}, {de1.id, 40}, {de2.id, 30}, {unavailable.id, 1}, {namedLte.id, 2}});

    struct Case {
        std::optional<Server> selected;
        QString picked;
    };
    const Case cases[] = {
        {deLte, de2.id},
        // No regular server there, or no country: the fastest of all.
        {frLte, nl1.id},
        {autoLte, nl1.id},
        {std::nullopt, nl1.id},
    };
    for (const Case& c : cases) {
        state.setConnectedServer(c.selected);
        EXPECT_EQ(switcher.pickLTEServer(false).value_or(Server()).id, c.picked) << c.picked.toStdString();
    }
    loadCatalogue({deLte, frLte});
    EXPECT_FALSE(switcher.pickLTEServer(false));
}

TEST_F(ServerSwitcherTest, AcceptingTheLTESuggestionMovesToTheLTEServer)
{
    upOn(de1, linkFor(de1));
    state.setHysteriaUDPBlockedNotice(true);
    switcher.acceptLTESwitchSuggestion();
    EXPECT_FALSE(state.hysteriaUDPBlockedNotice());
    EXPECT_EQ(lastLogLine(LogCategory::switching),
        u"UDP is blocked → switching to the LTE server at the user's request: de-lte"_s);
    // The selection has moved before any events are processed, so the switch itself may still be
    // ended by the cancel below. That cancel clears the switching flag.
    EXPECT_EQ(selectedId(), deLte.id);
    EXPECT_TRUE(state.isSwitchingServer());
    switcher.cancel();
    settle();
    EXPECT_FALSE(state.isSwitchingServer());

    // With no LTE server to move to, accepting just takes the notice away: de-lte remains selected
    // from the first half and no second line is logged.
    loadCatalogue({nl1, de1});
    state.setHysteriaUDPBlockedNotice(true);
    switcher.acceptLTESwitchSuggestion();
    EXPECT_FALSE(state.hysteriaUDPBlockedNotice());
    EXPECT_EQ(selectedId(), deLte.id);
    EXPECT_EQ(logLines(LogCategory::switching).size(), 1);
}

// ---- The "switchServer" message ----

TEST_F(ServerSwitcherTest, TheMessageCarriesTheStoredLinkAndTheServersAddress)
{
    cacheCoreConfiguration(de1.ipAddress);
    upOn(de1, linkFor(de1));
    ASSERT_TRUE(seamless());
    ASSERT_EQ(switchMessages().size(), 1);
    const QJsonObject message = switchMessages().first();
    // The whole object is compared, so an extra key fails too: a plain link must go without
    // auto_server_ips.
    EXPECT_EQ(message,
        (QJsonObject {{u"action"_s, u"switchServer"_s}, {u"connection_string"_s, linkFor(de1)},
            {u"server_ip"_s, de1.ipAddress}, {u"is_bypass"_s, false}, {u"xray_config"_s, coreConfiguration}}));
}

TEST_F(ServerSwitcherTest, TheProviderBuildsPacketUpAndStreamOneFromTheLinkItself)
{
    cacheCoreConfiguration(deLte.ipAddress);
    // The configuration is cached for all three modes, yet it is sent for auto alone; for the
    // other two its absence tells the provider to work from the link. The messages pile up over
    // the rounds, hence last().
    for (const QString& mode : {u"packet-up"_s, u"stream-one"_s, u"auto"_s}) {
        const QString link = linkFor(deLte, u"&mode="_s + mode);
        upOn(deLte, link);
        ASSERT_TRUE(seamless());
        const QJsonObject message = switchMessages().last();
        EXPECT_EQ(message.value(u"connection_string"_s), link);
        EXPECT_EQ(message.value(u"is_bypass"_s), true);
        EXPECT_EQ(message.contains(u"xray_config"_s), mode == u"auto") << mode.toStdString();
    }
}

TEST_F(ServerSwitcherTest, AnAutomaticLinkGoesWithItsEntrysHostsAndConfiguration)
{
    const SubscriptionAutoEntry::Entry entry {
        SubscriptionAutoEntry::Kind::wifi, u"Auto"_s, coreConfiguration, {u"a.tavik.test"_s, u"b.tavik.test"_s}, 443};
    SubscriptionAutoEntry::saveAutoEntries(preferences, {entry});
    // The entry's own host and the two hosts in its configuration get different addresses, so a
    // mix-up shows: server_ip must be the answer for the entry's host, while auto_server_ips maps
    // each configuration host to its own answer.
    resolver.answers.insert(autoWifi.ipAddress, {QHostAddress(u"192.88.99.40"_s)});
    resolver.answers.insert(u"a.tavik.test"_s, {QHostAddress(u"192.88.99.41"_s)});
    resolver.answers.insert(u"b.tavik.test"_s, {QHostAddress(u"192.88.99.42"_s)});
    upOn(autoWifi, kAutoLinkScheme + u"wifi"_s);

    ASSERT_TRUE(seamless());
    EXPECT_EQ(switchMessages().first(),
        (QJsonObject {{u"action"_s, u"switchServer"_s}, {u"connection_string"_s, u"tavik-auto://wifi"_s},
            {u"server_ip"_s, u"192.88.99.40"_s}, {u"is_bypass"_s, false},
            {u"auto_server_ips"_s,
                QJsonObject {{u"a.tavik.test"_s, u"192.88.99.41"_s}, {u"b.tavik.test"_s, u"192.88.99.42"_s}}},
            {u"xray_config"_s, coreConfiguration}}));
}

TEST_F(ServerSwitcherTest, OnlyTheExactReplyOkCounts)
{
    struct Case {
        std::optional<QByteArray> reply;
        bool accepted;
    };
    const Case cases[] = {
        {QByteArray("ok"), true},
        {QByteArray("OK"), false},
        {QByteArray("ok\n"), false},
        {QByteArray(), false},
        {std::nullopt, false},
    };
    upOn(de1, linkFor(de1));
    for (const Case& c : cases) {
        // c refers to an element of the array and not to a copy made for the round, so the
        // captured reference stays valid after the round ends.
        tunnel.provider = [&c](const QByteArray&) { return c.reply; };
        EXPECT_EQ(seamless(), c.accepted) << c.reply.value_or("<none>").toStdString();
    }
    // A message that the tunnel does not take at all must also come back as false, not as an
    // exception.
    tunnel.refuseMessages = true;
    EXPECT_FALSE(seamless());
}

TEST_F(ServerSwitcherTest, NothingIsSentWithoutARunningTunnelAndTheSelectedServersOwnPublicLink)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool sent;
    };
    // The link stored for this server is its own, so the private address is the one thing that
    // keeps the message back.
    const Server reserved = makeServer(u"de-9"_s, u"DE"_s, u"10.0.0.5"_s);
    // Host and stored id both belong to de-1, which leaves the protocol as the sole mismatch.
    const QString hysteria = u"hysteria2://secret@192.88.99.20:443?sni=de.tavik.test#de-1"_s;
    const Case cases[] = {
        {"Connected", [] {}, true},
        {"Reasserting", [&] { tunnel.setStatus(TunnelStatus::reasserting); }, true},
        {"Connecting", [&] { tunnel.setStatus(TunnelStatus::connecting); }, false},
        {"NoConfiguration", [&] { state.session().tunnelManager.reset(); }, false},
        {"NoLink", [&] { preferences.remove(StoredLink::kConnectionString); }, false},
        // A refresh that failed left the previous server's link.
        {"AnotherServersLink", [&] { storeLink(linkFor(nl1), nl1.id); }, false},
        {"AnotherProtocolsLink", [&] { storeLink(hysteria, de1.id); }, false},
        {"ReservedAddress", [&] { upOn(reserved, linkFor(reserved)); }, false},
    };
    // Each round rebuilds the good state, because a row may drop the tunnel manager, the link or
    // the status. The messages are cleared before arrange, so the count belongs to this row alone.
    for (const Case& c : cases) {
        configureTunnel();
        upOn(de1, linkFor(de1));
        tunnel.messages.clear();
        c.arrange();
        EXPECT_EQ(seamless(), c.sent) << c.name;
        EXPECT_EQ(switchMessages().size(), c.sent ? 1 : 0) << c.name;
    }
}

// ---- The switch ----

TEST_F(ServerSwitcherTest, ASeamlessSwitchKeepsTheTunnelUpAndReportsTheNewLink)
{
    upOn(nl1, linkFor(nl1));
    subscriptionHas({linkFor(nl1), linkFor(de1)});
    state.session().cachedIspCountryCode = u"NL"_s;
    // The refresh finds de-1's link in the cached subscription and stores it, the message carries
    // it, and the fake tunnel's usual reply is ok. Zero stops and no connect then show that the
    // same tunnel stayed up.
    runSwitch(de1);
    settle();
    EXPECT_EQ(requests(u"/smart/report"_s), 1);
    EXPECT_EQ(selectedId(), de1.id);
    ASSERT_EQ(switchMessages().size(), 1);
    EXPECT_EQ(switchMessages().first().value(u"connection_string"_s), linkFor(de1));
    EXPECT_TRUE(console.contains(u"🔀 Бесшовное переключение → de-1"_s));
    EXPECT_EQ(tunnel.stops, 0);
    EXPECT_TRUE(connects.isEmpty());
    EXPECT_FALSE(state.isSwitchingServer());
}

TEST_F(ServerSwitcherTest, AFailedSwitchMessageTakesTheFullReconnect)
{
    upOn(nl1, linkFor(nl1));
    subscriptionHas({linkFor(nl1), linkFor(de1)});
    tunnel.provider = [](const QByteArray&) { return QByteArray("no"); };
    // Setting up the tunnel may already have loaded the configuration, so the count is compared
    // with this starting value.
    const int loads = tunnel.loads;
    switcher.startSwitch(de1);
    settle();
    EXPECT_TRUE(console.contains(u"⚠️ Бесшовный свап не удался — полный реконнект"_s));
    EXPECT_EQ(tunnel.stops, 1);
    EXPECT_TRUE(state.isSwitchingServer());
    // The pause after the stop ends between 1100 and 1200 ms: nothing has connected at the first
    // mark, and at the second the configuration has been loaded once more and the connect has
    // begun with de-1's link.
    pass(1100ms);
    EXPECT_TRUE(connects.isEmpty()) << "the old tunnel is given time to go down";
    pass(100ms);
    EXPECT_EQ(tunnel.loads, loads + 1);
    EXPECT_EQ(connects, QStringList {ServerSwitcher::fallbackInitiator});
    EXPECT_EQ(linksAtConnect, QStringList {linkFor(de1)});
    pass(1s);
    EXPECT_FALSE(state.isSwitchingServer());
    // The switch reports a link after a seamless move; on this path it sends no report of its own.
    EXPECT_EQ(requests(u"/smart/report"_s), 0);
}

TEST_F(ServerSwitcherTest, ASilentTunnelCannotHoldTheSwitch)
{
    upOn(nl1, linkFor(nl1));
    subscriptionHas({linkFor(nl1), linkFor(de1)});
    // Far beyond the reply timeout, so the timeout and not a late answer must move the switch on.
    tunnel.replyAfter = std::chrono::hours(1);
    switcher.startSwitch(de1);
    settle();
    // Looks at both sides of the limit: 100 ms before it the tunnel is untouched, and at the limit
    // it is stopped once. From there the path is that of a refused message, with the same pause
    // before the connect.
    pass(ServerSwitcher::switchReplyTimeout - 100ms);
    EXPECT_EQ(tunnel.stops, 0) << "the tunnel is given its time to answer";
    pass(100ms);
    EXPECT_EQ(tunnel.stops, 1);
    pass(1200ms);
    EXPECT_EQ(connects, QStringList {ServerSwitcher::fallbackInitiator});
    pass(1s);
    EXPECT_FALSE(state.isSwitchingServer());
}

TEST_F(ServerSwitcherTest, WithTheTunnelDownTheSwitchConnectsAtOnce)
{
    state.setConnectedServer(nl1);
    subscriptionHas({linkFor(de1)});
    // No tunnel is running, so there is nobody to message and nothing to stop, and the switch goes
    // straight to the connect.
    runSwitch(de1);
    EXPECT_TRUE(switchMessages().isEmpty());
    EXPECT_EQ(tunnel.stops, 0);
    EXPECT_EQ(connects, QStringList {ServerSwitcher::fallbackInitiator});
    EXPECT_EQ(linksAtConnect, QStringList {linkFor(de1)});
    EXPECT_FALSE(state.isSwitchingServer());
}

TEST_F(ServerSwitcherTest, AfterAFailedRefreshTheOldServersLinkIsNeverSentForTheNewServer)
{
    upOn(nl1, linkFor(nl1));
    // No links cached and the service is down: the refresh stores nothing for de-1.
    runSwitch(de1);
    // The stored link still belongs to nl-1 while de-1 is selected. Sending it would leave the
    // tunnel on the old server with the new one shown, so the message is withheld and the full
    // reconnect is taken.
    EXPECT_TRUE(switchMessages().isEmpty());
    EXPECT_EQ(tunnel.stops, 1);
    EXPECT_EQ(connects, QStringList {ServerSwitcher::fallbackInitiator});
    EXPECT_FALSE(state.isSwitchingServer());
}

TEST_F(ServerSwitcherTest, AFailedConnectEndsTheSwitchWithTheSelectionKept)
{
    state.setConnectedServer(nl1);
    subscriptionHas({linkFor(de1)});
    connectTakes = 0ms;
    // The connect request fails as the connect chain does.
    connectFailure = Error(u"VPNManager"_s, -3, u"The VPN disconnected while starting"_s);
    // The failure ends on the console and is not thrown to the caller, unlike a stop. The
    // selection is not rolled back to nl-1.
    runSwitch(de1);
    EXPECT_TRUE(console.contains(u"⚠️ Авто-переключение не удалось: The VPN disconnected while starting"_s));
    EXPECT_EQ(selectedId(), de1.id);
    EXPECT_FALSE(state.isSwitchingServer());
}

// ---- The later wish wins ----

TEST_F(ServerSwitcherTest, ADisconnectDuringTheFullReconnectEndsTheSwitch)
{
    upOn(nl1, linkFor(nl1));
    subscriptionHas({linkFor(nl1), linkFor(de1)});
    tunnel.provider = [](const QByteArray&) { return QByteArray("no"); };
    const int loads = tunnel.loads;
    switcher.startSwitch(de1);
    settle();
    // Falls inside the pause between the stop of the old tunnel and the connect, so the switch is
    // ended before it loads the configuration again.
    pass(500ms);
    switcher.cancel();
    settle();
    EXPECT_FALSE(state.isSwitchingServer());
    // Much longer than the rest of the pause, so a connect that had merely been delayed would show
    // up.
    pass(10s);
    EXPECT_TRUE(connects.isEmpty());
    EXPECT_EQ(tunnel.loads, loads);
}

TEST_F(ServerSwitcherTest, ADisconnectEndsTheConnectOfASwitch)
{
    // With the tunnel down the connect begins at once, and five seconds leave room to end it after
    // one.
    connectTakes = 5s;
    subscriptionHas({linkFor(de1)});
    switcher.startSwitch(de1);
    settle();
    ASSERT_EQ(connects.size(), 1);
    pass(1s);
    switcher.cancel();
    settle();
    EXPECT_FALSE(state.isSwitchingServer());
    pass(10s);
    // The ten seconds above outlast the connect, so zero completions mean it was really stopped
    // and did not go on unobserved.
    EXPECT_EQ(connectsCompleted, 0);
}

TEST_F(ServerSwitcherTest, TheAwaitingCallersStopEndsTheSwitch)
{
    connectTakes = 5s;
    subscriptionHas({linkFor(de1)});
    std::stop_source caller;
    // A stop from the awaiting caller surfaces as Cancelled and also ends the connect inside. The
    // callback may ask for the stop on several turns; repeated requests have no effect.
    EXPECT_THROW(test::run(switcher.switchServer(de1, caller.get_token()),
                     [&] {
                         clock.advance(100ms);
                         if (clock.steady() >= 1s)
                             caller.request_stop();
                     }),
        Cancelled);
    EXPECT_FALSE(state.isSwitchingServer());
    pass(10s);
    EXPECT_EQ(connectsCompleted, 0);
}

TEST_F(ServerSwitcherTest, ALaterSwitchEndsTheOneUnderWay)
{
    connectTakes = 5s;
    subscriptionHas({linkFor(de1), linkFor(nl1)});
    switcher.startSwitch(de1);
    settle();
    pass(1s);
    // Makes the ended connect take time to wind down, so the first switch is still finishing after
    // the second has begun.
    connectUnwinds = 500ms;
    switcher.startSwitch(nl1);
    settle();
    pass(600ms);
    // By 600 ms the first switch has wound down. Its end must not clear the switching flag, which
    // now belongs to the switch to nl-1.
    EXPECT_TRUE(state.isSwitchingServer()) << "the later switch still runs";
    EXPECT_EQ(selectedId(), nl1.id);
    pass(10s);
    EXPECT_EQ(connects.size(), 2);
    EXPECT_EQ(linksAtConnect.value(1), linkFor(nl1));
    // Two connects began and one completed: the first was ended after one second of its five, and
    // the second ran its full time with nl-1's link.
    EXPECT_EQ(connectsCompleted, 1);
    EXPECT_FALSE(state.isSwitchingServer());
}

} // namespace
