#include "access/PingManager.h"

#include "support/FakeAccessState.h"
#include "support/FakeConnectProbe.h"
#include "support/Fakes.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace tavik;
using namespace tavik::test;
using namespace Qt::StringLiterals;
using Attempt = FakeConnectProbe::Attempt;

namespace {

// Counts the writes of each key, to see saves coalesce.
class CountingStore : public MemoryKeyValueStore {
public:
    bool setValue(const QString& key, const QVariant& value) override
    {
        ++writes[key];
        return MemoryKeyValueStore::setValue(key, value);
    }
    QHash<QString, int> writes;
};

Server server(const QString& id, const QString& host, std::optional<qint64> port = 8443,
    std::optional<QString> transport = std::nullopt)
{
    Server made;
    made.id = id;
    made.name = id;
    made.ipAddress = host;
    made.port = port;
    made.transport = std::move(transport);
    return made;
}

class Pinging : public ::testing::Test {
protected:
    Pinging() { open(); }

    void open(int maximumInFlight = PingManager::defaultMaximumInFlight)
    {
        manager.reset();
        manager = std::make_unique<PingManager>(preferences, state, resolver, probe, clock, maximumInFlight);
    }
    // Lets every probe and the pending save run to their end.
    void settle()
    {
        clock.runUntilIdle();
        QCoreApplication::processEvents();
    }
    void pingAll(const QList<Server>& servers, bool force = true)
    {
        manager->pingAll(servers, force);
        settle();
    }

    VirtualClock clock;
    CountingStore preferences;
    FakeAccessState state;
    FakeNameResolver resolver;
    FakeConnectProbe probe {clock};
    std::unique_ptr<PingManager> manager;
};

TEST_F(Pinging, ASlowOrFailedFirstAttemptIsMeasuredOnceMore)
{
    struct Case {
        QList<Attempt> attempts;
        std::optional<qint64> before;
        std::optional<qint64> result;
        int connects;
    };
    const Attempt timesOut = Attempt::connects(5000);
    int caseNumber = 0;
    for (const auto& [attempts, before, result, connects] : {
             Case {{Attempt::connects(399)}, {}, 399, 1},
             Case {{Attempt::connects(400), Attempt::connects(300)}, {}, 300, 2},
             Case {{Attempt::connects(450), Attempt::connects(700)}, {}, 450, 2},
             Case {{Attempt::refusedAfter(20), Attempt::connects(120)}, {}, 120, 2},
             Case {{timesOut, Attempt::connects(200)}, {}, 200, 2},
             Case {{Attempt::refusedAfter(20), timesOut}, {}, {}, 2},
             Case {{Attempt::refusedAfter(20)}, 77, 77, 2},
             Case {{Attempt::connects(0)}, {}, 1, 1},
             Case {{Attempt::connects(1)}, {}, 1, 1},
         }) {
        SCOPED_TRACE(attempts.front().took.count());
        preferences = CountingStore();
        probe.calls.clear();
        if (before)
            preferences.set(PingManager::cacheKey, QVariantMap {{u"s"_s, *before}});
        open();
        // An address of its own for each case, so that each starts at its first scripted attempt.
        const QString address = u"192.0.2."_s + QString::number(++caseNumber);
        probe.script(address, attempts);
        pingAll({server(u"s"_s, address)});
        EXPECT_EQ(manager->pingResult(u"s"_s), result);
        EXPECT_EQ(probe.calls.size(), connects);
        open();
        EXPECT_EQ(manager->pingResult(u"s"_s), result) << "the result is stored";
    }
}

TEST_F(Pinging, ARunRightAfterAnotherProbesNothingUnlessForcedOrEmpty)
{
    const QList<Server> servers {server(u"a"_s, u"192.0.2.1"_s), server(u"b"_s, u"192.0.2.2"_s)};
    struct Case {
        const char* what;
        bool haveResults;
        std::chrono::seconds since;
        bool force;
        bool probes;
    };
    for (const auto& [what, haveResults, since, force, probes] : {
             Case {"fresh", true, std::chrono::seconds(300), false, false},
             Case {"fresh but forced", true, std::chrono::seconds(10), true, true},
             Case {"fresh but nothing measured", false, std::chrono::seconds(10), false, true},
             Case {"stale", true, std::chrono::seconds(301), false, true},
             Case {"saved in the future", true, -std::chrono::seconds(60), false, false},
         }) {
        SCOPED_TRACE(what);
        preferences = CountingStore();
        if (haveResults)
            preferences.set(PingManager::cacheKey, QVariantMap {{u"a"_s, 40}});
        preferences.set(PingManager::lastUpdateKey, clock.now().addSecs(-since.count()));
        open();
        probe.calls.clear();
        pingAll(servers, force);
        EXPECT_EQ(probe.calls.size(), probes ? 2 : 0);
    }
}

TEST_F(Pinging, ARunOverNothingStillRefreshesTheSaveTime)
{
    preferences.set(PingManager::lastUpdateKey, clock.now().addDays(-1));
    pingAll({});
    EXPECT_EQ(preferences.date(PingManager::lastUpdateKey), clock.now());
    EXPECT_FALSE(manager->isCacheExpired());
}

TEST_F(Pinging, ProbesThePortTheTransportUsesAndRefusesOneThatIsNoPort)
{
    resolver.answers.insert(u"de1.tavik.test"_s, {QHostAddress(u"192.0.2.7"_s)});
    pingAll({
        server(u"hy"_s, u"192.0.2.1"_s, 8443, u"HysTeria"_s),
        server(u"plain"_s, u"192.0.2.2"_s, std::nullopt),
        server(u"named"_s, u"de1.tavik.test"_s, 2053),
        server(u"huge"_s, u"192.0.2.3"_s, 70000),
        server(u"unknown"_s, u"nowhere.tavik.test"_s),
    });
    QStringList probed;
    for (const auto& call : probe.calls)
        probed.append(call.address + u':' + QString::number(call.port));
    EXPECT_EQ(probed, (QStringList {u"192.0.2.1:443"_s, u"192.0.2.2:443"_s, u"192.0.2.7:2053"_s}));
    EXPECT_FALSE(manager->pingResult(u"huge"_s));
    EXPECT_FALSE(manager->pingResult(u"unknown"_s));
    EXPECT_EQ(manager->pingResults().size(), 3);
}

TEST_F(Pinging, LeavesByTheLinkOfTheCurrentNetwork)
{
    const QList<Server> servers {server(u"a"_s, u"192.0.2.1"_s)};
    pingAll(servers);
    ASSERT_EQ(probe.calls.size(), 1);
    EXPECT_EQ(probe.calls[0].over, InterfaceKind::wifi);

    // On cellular with the modem gone, the probe fails and the result stays as it was.
    state.onCellular = true;
    probe.cellularUp = false;
    probe.script(u"192.0.2.1"_s, {Attempt::connects(5)});
    pingAll(servers);
    EXPECT_EQ(probe.calls.last().over, InterfaceKind::cellular);
    EXPECT_EQ(manager->pingResult(u"a"_s), 50);
}

TEST_F(Pinging, ALaterRunCallsOffTheEarlierProbeOfTheSameServer)
{
    const QList<Server> servers {server(u"a"_s, u"192.0.2.1"_s)};
    probe.script(u"192.0.2.1"_s, {Attempt::connects(500), Attempt::connects(100)});
    manager->pingAll(servers, true);
    clock.advance(std::chrono::milliseconds(10));
    manager->pingAll(servers, true);
    settle();
    EXPECT_EQ(manager->pingResult(u"a"_s), 100);
    EXPECT_EQ(probe.calls.size(), 2) << "the slow first probe makes no second attempt";
}

TEST_F(Pinging, FiveThousandServersStayWithinTheConnectLimitAndSaveTogether)
{
    constexpr int count = 5000;
    constexpr int limit = 32;
    open(limit);
    QList<Server> servers;
    for (int i = 0; i < count; ++i)
        servers.append(server(
            u"s"_s + QString::number(i), u"10.1."_s + QString::number(i / 250) + u'.' + QString::number(i % 250 + 1)));
    preferences.writes.clear();
    QSignalSpy results(manager.get(), &PingManager::pingResultChanged);
    manager->pingAll(servers, true);
    EXPECT_EQ(manager->probesInFlight(), limit);
    settle();
    EXPECT_EQ(results.size(), count);
    EXPECT_EQ(manager->pingResults().size(), count);
    EXPECT_EQ(probe.mostOpen, limit);
    EXPECT_EQ(manager->probesInFlight(), 0);
    EXPECT_LT(preferences.writes.value(PingManager::cacheKey), count / limit)
        << "results that come close together are written together";
    open(limit);
    EXPECT_EQ(manager->pingResults().size(), count);

    // Probes that end at once (no address) free their slots without growing the stack.
    for (Server& each : servers)
        each.ipAddress = u"unresolvable.tavik.test"_s;
    manager->pingAll(servers, true);
    settle();
    EXPECT_EQ(manager->probesInFlight(), 0);
}

TEST_F(Pinging, StoredResultsLoadWholeOrNotAtAll)
{
    preferences.set(PingManager::cacheKey, QVariantMap {{u"a"_s, 40}, {u"b"_s, u"fast"_s}});
    open();
    EXPECT_TRUE(manager->pingResults().isEmpty());
    preferences.set(PingManager::cacheKey, QVariantMap {{u"a"_s, 40}, {u"b"_s, 90}});
    open();
    EXPECT_EQ(manager->pingResult(u"b"_s), 90);
}

TEST_F(Pinging, TheLowestServerPrefersMeasuredTimesAndTheEarlierOfEquals)
{
    preferences.set(PingManager::cacheKey, QVariantMap {{u"a"_s, 80}, {u"c"_s, 30}});
    open();
    const auto reported = [](const QString& id, std::optional<qint64> ping) {
        Server made = server(id, u"192.0.2.1"_s);
        made.pingMs = ping;
        return made;
    };
    struct Case {
        QList<Server> servers;
        std::optional<QString> lowest;
    };
    for (const auto& [servers, lowest] : {
             Case {{}, {}},
             Case {{reported(u"x"_s, {}), reported(u"y"_s, {})}, u"x"_s},
             Case {{reported(u"a"_s, {}), reported(u"b"_s, 80)}, u"a"_s},
             Case {{reported(u"b"_s, 80), reported(u"a"_s, 500)}, u"b"_s},
             Case {{reported(u"a"_s, 5), reported(u"c"_s, 900), reported(u"d"_s, 31)}, u"c"_s},
         }) {
        const auto chosen = manager->lowestPingServer(servers);
        EXPECT_EQ(chosen ? std::optional(chosen->id) : std::nullopt, lowest);
    }
}

} // namespace
