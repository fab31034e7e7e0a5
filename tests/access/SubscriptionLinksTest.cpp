// The cached subscription links, the endpoint lists published from them, and the background refresh.
#include "AccessFixture.h"

using namespace tavik;
using namespace tavik::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString vlessA = u"vless://id@a.tavik.test:443?type=xhttp#A"_s;
const QString vlessB = u"vless://id@B.tavik.test:8443#B"_s;
const QString grpcC = u"vless://id@c.tavik.test?type=grpc#C"_s;

class SubscriptionLinks : public AccessTest {
protected:
    int logLines(const QString& start) const
    {
        int count = 0;
        for (const LogEntry& entry : log.readEntries())
            count += entry.msg.startsWith(start) ? 1 : 0;
        return count;
    }
    KeyValueStore& suite() { return group.store; }
};

} // namespace

TEST_F(SubscriptionLinks, PublishesTheEndpointListsOnlyWhenTheyChangeAsSets)
{
    state.kept.lastConfiguredServerId = u"nl"_s;
    access.updateSubscriptionLinks({vlessA, grpcC, vlessB}, 4);
    EXPECT_EQ(suite().stringList(AccessConfiguration::kVlessEndpoints),
        (QStringList {u"a.tavik.test:443"_s, u"b.tavik.test:8443"_s}));
    EXPECT_EQ(suite().stringList(AccessConfiguration::kGrpcEndpoints), QStringList {u"c.tavik.test:443"_s});
    EXPECT_EQ(suite().stringList(AccessConfiguration::kWidgetSubscriptionLinks), (QStringList {vlessA, grpcC, vlessB}));
    EXPECT_TRUE(state.grpcAvailable);
    EXPECT_EQ(catalogue.rebuilds, 1);
    EXPECT_EQ(logLines(u"Subscription entries: 1 gRPC, 2 VLESS"_s), 1);
    EXPECT_EQ(state.kept.lastConfiguredServerId, std::nullopt);

    // The same links in another order: a change for the cache and the widgets, not for the endpoint lists.
    state.kept.lastConfiguredServerId = u"nl"_s;
    access.updateSubscriptionLinks({vlessB, grpcC, vlessA}, std::nullopt);
    EXPECT_EQ(suite().stringList(AccessConfiguration::kWidgetSubscriptionLinks), (QStringList {vlessB, grpcC, vlessA}));
    EXPECT_EQ(state.kept.lastConfiguredServerId, std::nullopt);
    EXPECT_EQ(state.kept.cachedSubscriptionKeyId, 4);
    EXPECT_EQ(catalogue.rebuilds, 1);
    EXPECT_EQ(logLines(u"Subscription entries:"_s), 1);

    // Without its gRPC link nothing is offered over gRPC any more.
    EXPECT_TRUE(access.publishEndpointLists({vlessA, vlessB}, false));
    EXPECT_FALSE(state.grpcAvailable);
    EXPECT_EQ(catalogue.rebuilds, 1) << "no rebuild was asked for";
}

TEST_F(SubscriptionLinks, AnEmptyListChangesNothing)
{
    access.updateSubscriptionLinks({vlessA}, 4);
    state.kept.lastConfiguredServerId = u"nl"_s;
    access.updateSubscriptionLinks({}, 8);
    EXPECT_EQ(state.kept.cachedSubscriptionLinks, QStringList {vlessA});
    EXPECT_EQ(state.kept.cachedSubscriptionKeyId, 4);
    EXPECT_EQ(state.kept.lastConfiguredServerId, u"nl"_s);
    EXPECT_EQ(suite().stringList(AccessConfiguration::kWidgetSubscriptionLinks), QStringList {vlessA});
}

TEST_F(SubscriptionLinks, AFirstPublicationWritesBothListsEvenWithoutGrpcAndWithoutTheSuiteStillRebuilds)
{
    EXPECT_TRUE(access.publishEndpointLists({vlessA}, true));
    EXPECT_EQ(suite().stringList(AccessConfiguration::kGrpcEndpoints), QStringList());
    EXPECT_FALSE(access.publishEndpointLists({vlessA}, true));

    group.suiteAvailable = false;
    EXPECT_TRUE(access.publishEndpointLists({vlessA}, true));
    EXPECT_EQ(catalogue.rebuilds, 2);
}

TEST_F(SubscriptionLinks, RefreshesInTheBackgroundAtMostEveryTenMinutesAndOnlySignedIn)
{
    replySubscription({vlessA});
    struct Case {
        Duration after;
        int fetches;
    };
    access.refreshSubscriptionLinksInBackground();
    settle();
    EXPECT_EQ(requests(u"/user/subscription"_s), 1);
    for (const auto& [after, fetches] : {Case {599s, 1}, Case {1s, 2}}) {
        clock.advance(after);
        access.refreshSubscriptionLinksInBackground();
        settle();
        EXPECT_EQ(requests(u"/user/subscription"_s), fetches) << after.count();
    }

    keychain.remove(KeychainManager::kAuthToken);
    clock.advance(1h);
    access.refreshSubscriptionLinksInBackground();
    settle();
    EXPECT_EQ(requests(u"/user/subscription"_s), 2);
}

TEST_F(SubscriptionLinks, ABackgroundRefreshWithNewLinksRefreshesWhatDependsOnThemAndWithTheSameDoesNothingMore)
{
    replySubscription({vlessA}, feedUrl);
    replyFeed({vlessA, vlessB});
    drive(access.fetchSubscriptionLinksInBackground());
    settle();
    EXPECT_EQ(state.kept.cachedSubscriptionLinks, (QStringList {vlessA, vlessB}));
    EXPECT_EQ(preferences.string(AccessConfiguration::kSubscriptionUrl), feedUrl);
    EXPECT_EQ(logLines(u"Subscription links refreshed in the background: 2"_s), 1);
    EXPECT_EQ(requests(u"/feed/abc.json"_s), 1);

    drive(access.fetchSubscriptionLinksInBackground());
    settle();
    EXPECT_EQ(logLines(u"Subscription links refreshed in the background"_s), 1);
    EXPECT_EQ(requests(u"/feed/abc.json"_s), 1);

    // A failed request keeps everything.
    refuse(u"/user/subscription"_s, 500);
    drive(access.fetchSubscriptionLinksInBackground());
    EXPECT_EQ(state.kept.cachedSubscriptionLinks, (QStringList {vlessA, vlessB}));
}
