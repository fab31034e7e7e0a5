// Direct routing in the tunnel service: the region's blocks from the region ranges go to the direct route, the
// server's own country rules are served from them too, and the event log says which way it ran or why it did not.
#include "FakeProxyCore.h"
#include "FakeRouting.h"
#include "models/LogStore.h"
#include "support/Fakes.h"
#include "tunnel/TunnelService.h"

#include <QJsonArray>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>

using namespace tavik;
using namespace tavik::tunnel;
using namespace Qt::StringLiterals;

namespace {

// Each test gets a fresh fixture, so store, log and core begin empty. The constructor only fills
// the ranges field; a test must hand it to the service with setRegionRanges before startWith, or
// the service runs without these ranges.
class TunnelDirectRouting : public testing::Test {
protected:
    TunnelDirectRouting()
    {
        group.container = container.path();
        ranges.version = u"2.3.1"_s;
        ranges.blocks.insert(u"KZ"_s, {u"2.72.0.0/13"_s, u"5.34.0.0/17"_s});
        // RO is also listed as replaced, so the log has to name the user's replacement as the
        // source, not the data set with its version, as it does for KZ.
        ranges.blocks.insert(u"RO"_s, {u"192.88.99.61/32"_s});
        ranges.replaced.insert(u"RO"_s);
    }

    // Starts a tunnel with direct routing on for the code and the server's configuration given; the core's rules.
    QJsonArray startWith(const QString& code, const QJsonObject& serverConfiguration = {})
    {
        // Direct routing needs both values: the switch turns it on and the code names the region.
        group.store.set(u"vpn_geosite_split"_s, true);
        group.store.set(u"vpn_direct_country"_s, code);
        QJsonObject provider {{u"connection_string"_s, u"vless://id@192.88.99.7:443"_s}};
        // The server's configuration travels as JSON text inside a string, not as a nested object.
        // Without one the key is left out altogether.
        if (!serverConfiguration.isEmpty())
            provider.insert(u"xray_config"_s, QString::fromUtf8(json::compact(serverConfiguration)));
        service.save({{u"providerConfiguration"_s, provider}});
        // Ends the tunnel an earlier call left up, so that a test calling this in a loop gets a
        // new start, and with it a new configuration, on each pass.
        service.stop();
        service.start(u"user"_s);
        // This is an EXPECT because gtest's ASSERT macros need a function returning void, and this
        // one returns the rules.
        EXPECT_EQ(service.status(), TunnelStatus::connected);
        // The fake core appends each configuration it is started with, so the last one belongs to
        // the start above.
        return core.started.last().value(u"routing"_s).toObject().value(u"rules"_s).toArray();
    }
    QString lastLogLine() const
    {
        // An empty log gives an empty string, so a comparison fails with a readable message where
        // last() on an empty list would end the run.
        const QList<LogEntry> entries = log.readEntries();
        return entries.isEmpty() ? QString() : entries.last().msg;
    }
    static QJsonArray directBlocks(const QJsonArray& rules)
    {
        // Takes the first rule that leads to the direct route. When no rule does, the empty array
        // returned is what the tests read as direct routing being off.
        for (const QJsonValue rule : rules)
            if (rule.toObject().value(u"outboundTag"_s) == u"tavik-direct"_s)
                return rule.toObject().value(u"ip"_s).toArray();
        return {};
    }

    QTemporaryDir container;
    RegionRanges ranges;
    test::MemoryKeyValueStore store;
    test::FakeProxyCore core;
    VirtualClock clock;
    test::FakeRouting routing;
    test::FakeAppGroup group;
    test::FakeDeviceFacts device;
    // Members are built in the order written and destroyed in reverse: the log needs the group,
    // clock and device before it, and the service needs everything above it, so it stays last.
    LogStore log {group, clock, device};
    TunnelService service {store, group, core, routing, log, clock};
};

} // namespace

TEST_F(TunnelDirectRouting, SendsTheRegionsBlocksAroundTheTunnelAndSaysWhereTheyCameFrom)
{
    service.setRegionRanges(ranges);
    // The expected blocks and log line are the same on both passes, which shows that the ranges
    // win over the core's geo data and that the core's data is not added to them.
    for (const bool geoData : {false, true}) {
        core.geoData = geoData;
        EXPECT_EQ(directBlocks(startWith(u"KZ"_s)), (QJsonArray {u"2.72.0.0/13"_s, u"5.34.0.0/17"_s}))
            << "the ranges go first, with the core's geo data or without: " << geoData;
        EXPECT_EQ(lastLogLine(),
            u"Direct routing for KZ: 2 address blocks from the country address data set 2.3.1 go around the tunnel"_s);
    }

    // One block also checks the singular wording: "1 address block ... goes", against "2 address
    // blocks ... go" for KZ.
    EXPECT_EQ(directBlocks(startWith(u"RO"_s)), QJsonArray {u"192.88.99.61/32"_s});
    EXPECT_EQ(lastLogLine(),
        u"Direct routing for RO: 1 address block from the replacement ranges in the user's configuration goes around "
        "the tunnel"_s);
}

TEST_F(TunnelDirectRouting, ServesTheServersCountryRulesFromTheRangesOnACoreWithoutGeoData)
{
    service.setRegionRanges(ranges);
    const QJsonObject given {
        {u"outbounds"_s, QJsonArray {QJsonObject {{u"tag"_s, u"proxy"_s}, {u"protocol"_s, u"vless"_s}}}},
        {u"routing"_s,
            QJsonObject {{u"rules"_s,
                QJsonArray {
                    QJsonObject {{u"ip"_s, QJsonArray {u"geoip:kz"_s}}, {u"outboundTag"_s, u"block"_s}},
                    QJsonObject {{u"ip"_s, QJsonArray {u"geoip:private"_s}}, {u"outboundTag"_s, u"direct"_s}},
                }}}},
    };
    // XX has no ranges and the core no geo data, so direct routing adds no rule of its own. Of the
    // server's two rules, geoip:kz is rewritten to the two KZ blocks and keeps its block tag,
    // while geoip:private has no ranges and is dropped, which gives the count of 1 in the log.
    const QJsonArray rules = startWith(u"XX"_s, given);
    // Our statistics rule, then the server's block rule from the ranges; the private one needed the core's data.
    ASSERT_EQ(rules.size(), 2);
    EXPECT_EQ(rules.at(1).toObject().value(u"ip"_s).toArray(), (QJsonArray {u"2.72.0.0/13"_s, u"5.34.0.0/17"_s}));
    EXPECT_EQ(rules.at(1).toObject().value(u"outboundTag"_s), u"block"_s);
    EXPECT_TRUE(lastLogLine().contains(u"1 routing rules of the server's configuration are off"_s))
        << lastLogLine().toStdString();
}

TEST_F(TunnelDirectRouting, SaysWhyItIsOffWhenNeitherTheRangesNorTheCoreKnowTheRegion)
{
    struct Case {
        std::function<void(RegionRanges&)> change;
        QString reason;
    };
    // The three cases are no data set at all, a data set that knows KZ and RO but not AM, and the
    // same with a problem on record, whose text must then follow the reason.
    for (const auto& [change, reason] : {
             Case {[](RegionRanges& r) { r = {}; }, u"this build has no country address data set"_s},
             Case {[](RegionRanges&) {}, u"the country address data set 2.3.1 has no ranges for it"_s},
             Case {[](RegionRanges& r) { r.problem = u"The replacement is broken."_s; },
                 u"the country address data set 2.3.1 has no ranges for it, and the proxy core has no geo data of its "
                 "own. The replacement is broken."_s},
         }) {
        // Each case changes its own copy, so emptying the ranges in the first one does not reach
        // the next.
        RegionRanges given = ranges;
        change(given);
        service.setRegionRanges(given);
        EXPECT_TRUE(directBlocks(startWith(u"AM"_s)).isEmpty());
        EXPECT_TRUE(lastLogLine().startsWith(u"Direct routing for AM is off, so everything goes through the tunnel"_s));
        EXPECT_TRUE(lastLogLine().contains(reason)) << lastLogLine().toStdString();
    }

    // The service still holds the last case's ranges, which lack AM, so only the core's data can
    // answer. The rule then names the region in lower case, geoip:am, and leaves the blocks to the
    // core.
    core.geoData = true;
    EXPECT_EQ(directBlocks(startWith(u"AM"_s)), QJsonArray {u"geoip:am"_s}) << "the core's own data stands in";
    EXPECT_EQ(
        lastLogLine(), u"Direct routing for AM: the proxy core's own geo data tells what goes around the tunnel"_s);
}
