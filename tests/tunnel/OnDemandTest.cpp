// The on-demand rule: a tunnel that dropped without a stop comes back, later after each failure.
#include "FakeProxyCore.h"
#include "FakeRouting.h"
#include "models/LogStore.h"
#include "support/Fakes.h"
#include "tunnel/TunnelService.h"

#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tavik;
using namespace tavik::tunnel;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// No region ranges are given to the service in these tests, so whatever depends on geo data here
// depends on core.geoData alone.
class OnDemand : public testing::Test {
protected:
    void save(bool onDemand)
    {
        service.save(
            {{u"providerConfiguration"_s, QJsonObject {{u"connection_string"_s, u"vless://id@192.88.99.7:443"_s}}},
                {u"isOnDemandEnabled"_s, onDemand}});
    }
    // Moves the clock by the duration, letting the started tasks run.
    void wait(Duration duration)
    {
        clock.advance(duration);
        QCoreApplication::processEvents();
    }

    test::MemoryKeyValueStore store;
    test::FakeProxyCore core;
    VirtualClock clock;
    test::FakeRouting routing;
    test::FakeAppGroup group;
    test::FakeDeviceFacts device;
    LogStore log {group, clock, device};
    // Stays last: it is built from the members above and is destroyed before them.
    TunnelService service {store, group, core, routing, log, clock};
};

} // namespace

TEST_F(OnDemand, ReconnectsADroppedTunnelWithAGrowingBackOff)
{
    save(true);
    service.start(u"user"_s);
    ASSERT_EQ(service.status(), TunnelStatus::connected);
    // Set after the first start has succeeded, so the two failures fall on the reconnections that
    // follow the crash.
    core.failNextStarts = 2;
    core.crash();
    EXPECT_EQ(service.status(), TunnelStatus::disconnected);

    // Each pair of waits pins a delay to the millisecond: nothing at 1999 ms, a start at 2000. The
    // delays double after each failure, 2 s, 4 s, then 8 s. The fake records a configuration
    // before it fails, so the size counts failed attempts too.
    wait(1999ms);
    EXPECT_EQ(core.started.size(), 1);
    wait(1ms);
    EXPECT_EQ(core.started.size(), 2); // fails
    wait(3999ms);
    EXPECT_EQ(core.started.size(), 2);
    wait(1ms);
    EXPECT_EQ(core.started.size(), 3); // fails again
    wait(8s);
    EXPECT_EQ(core.started.size(), 4);
    EXPECT_EQ(service.status(), TunnelStatus::connected);
    // The reconnection that succeeds also clears the error left by the crash and the failed
    // attempts.
    EXPECT_FALSE(service.lastDisconnectError());
}

TEST_F(OnDemand, LeavesATunnelDownAfterAStopOrWithOnDemandOff)
{
    save(true);
    service.start(u"user"_s);
    // A stop that was asked for is no drop. Ten minutes is far beyond the first delay of 2 s, so a
    // planned reconnection would have shown up as a second start.
    service.stop();
    wait(10min);
    EXPECT_EQ(core.started.size(), 1);

    save(false);
    service.start(u"user"_s);
    core.crash();
    wait(10min);
    // One start from the first part and one from this; the crash added none.
    EXPECT_EQ(core.started.size(), 2);

    // Switching on-demand off ends a reconnection already planned.
    save(true);
    service.start(u"user"_s);
    core.crash();
    // The crash has planned a start in 2 s, and the clock has not moved when on-demand goes off.
    // The count stays at 3, the three starts made by hand.
    save(false);
    wait(10min);
    EXPECT_EQ(core.started.size(), 3);
    EXPECT_EQ(service.status(), TunnelStatus::disconnected);
}

TEST_F(OnDemand, RecordsAStopBySystemAndDoesNotReconnectAfterIt)
{
    save(true);
    // With no tunnel up there is nothing to stop, so no time is recorded.
    service.stopFromSystem();
    EXPECT_FALSE(group.store.value(u"vpn_stop_from_system_at"_s));

    service.start(u"user"_s);
    wait(90s);
    service.stopFromSystem();
    // The virtual clock starts at 1767225600, and the 90 s waited make up the rest.
    EXPECT_EQ(group.store.number(u"vpn_stop_from_system_at"_s), 1767225690.0);
    EXPECT_EQ(service.status(), TunnelStatus::disconnected);
    // On-demand is still enabled here, so it is the system's stop itself that keeps the tunnel
    // down.
    wait(10min);
    EXPECT_EQ(core.started.size(), 1);
}

TEST_F(OnDemand, BringsTheSavedTunnelUpAtLaunchOnlyWhenEnabled)
{
    save(false);
    service.startOnDemandIfEnabled();
    EXPECT_EQ(service.status(), TunnelStatus::disconnected);
    save(true);
    service.startOnDemandIfEnabled();
    EXPECT_EQ(service.status(), TunnelStatus::connected);
}

TEST_F(OnDemand, StartsTheServersConfigurationWithoutItsGeoRulesOnACoreWithoutGeoData)
{
    // The fixture sets no container; the tests that read the log give the group a folder
    // themselves.
    QTemporaryDir container;
    group.container = container.path();
    const QJsonObject given {
        {u"outbounds"_s, QJsonArray {QJsonObject {{u"tag"_s, u"proxy"_s}, {u"protocol"_s, u"vless"_s}}}},
        {u"routing"_s,
            QJsonObject {{u"rules"_s,
                QJsonArray {QJsonObject {{u"type"_s, u"field"_s}, {u"ip"_s, QJsonArray {u"geoip:private"_s}},
                    {u"outboundTag"_s, u"direct"_s}}}}}},
    };
    service.save({{u"providerConfiguration"_s,
        QJsonObject {{u"connection_string"_s, u"vless://id@192.88.99.7:443"_s},
            {u"xray_config"_s, QString::fromUtf8(json::compact(given))}}}});
    // Looks at the last configuration when called, so the same check serves both starts.
    const auto withGeoRule = [&] { return json::compact(core.started.last()).contains("geoip:private"); };

    service.start(u"user"_s);
    ASSERT_EQ(service.status(), TunnelStatus::connected);
    EXPECT_FALSE(withGeoRule());
    const auto entries = log.readEntries();
    // Exactly one entry: the start logs the dropped rule and nothing else.
    ASSERT_EQ(entries.size(), 1);
    EXPECT_TRUE(entries.first().msg.contains(u"no geo data"_s));

    service.stop();
    // The saved configuration is not touched in between, so the rule's return shows that it was
    // left out of the one start only and not removed from what was saved.
    core.geoData = true;
    service.start(u"user"_s);
    EXPECT_TRUE(withGeoRule());
}

TEST_F(OnDemand, RoutesTheChosenCountryDirectlyOnlyWithTheCoresGeoData)
{
    QTemporaryDir container;
    group.container = container.path();
    group.store.set(u"vpn_geosite_split"_s, true);
    group.store.set(u"vpn_direct_country"_s, u"KZ"_s);
    save(false);
    const auto routedDirectly = [&] { return json::compact(core.started.last()).contains("geoip:kz"); };

    service.start(u"user"_s);
    ASSERT_EQ(service.status(), TunnelStatus::connected);
    EXPECT_FALSE(routedDirectly());
    const auto entries = log.readEntries();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_TRUE(entries.first().msg.contains(u"everything goes through the tunnel"_s));

    service.stop();
    core.geoData = true;
    service.start(u"user"_s);
    EXPECT_TRUE(routedDirectly());

    service.stop();
    // Only the switch is turned off; the region stays KZ and the core keeps its geo data, so
    // neither of them is enough to route directly.
    group.store.set(u"vpn_geosite_split"_s, false);
    service.start(u"user"_s);
    EXPECT_FALSE(routedDirectly()) << "the stored region stays but routing is off";
}
