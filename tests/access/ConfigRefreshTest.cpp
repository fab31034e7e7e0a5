// The configuration refresh: where the link of the selected server comes from, when it stops, and how it gives
// up holding back the calls after it.
#include "AccessFixture.h"

using namespace tavik;
using namespace tavik::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString nlLink = u"vless://id@nl.tavik.test:443?security=tls#NL"_s;
const QString nlXhttp = u"vless://id@nl.tavik.test:443?type=xhttp#NL"_s;
const QString deLink = u"vless://id@de.tavik.test:443?security=tls#DE"_s;
const QString grLink = u"vless://id@gr.tavik.test:443?type=grpc&serviceName=x#GR"_s;
const QString hyLink = u"hysteria2://pw@hy.tavik.test:443#HY"_s;

class ConfigRefresh : public AccessTest {
protected:
    ConfigRefresh() { state.selected = server(u"nl"_s, u"nl.tavik.test"_s); }

    void refresh() { drive(access.refreshConfig()); }
    void startRefresh()
    {
        scope.spawn(u"refresh"_s, [this](std::stop_token stop) { return access.refreshConfig(stop); });
    }

    TaskScope scope;
};

} // namespace

TEST_F(ConfigRefresh, TakesTheServersLinkFromTheSubscriptionFeedAndStartsItsFollowUps)
{
    replySubscription({deLink}, feedUrl);
    replyFeed({deLink, nlLink, nlXhttp});
    refresh();

    EXPECT_EQ(stored(), nlLink);
    EXPECT_EQ(storedServerId(), u"nl"_s);
    EXPECT_EQ(storedKeyId(), 7);
    EXPECT_EQ(preferences.string(AccessConfiguration::kSubscriptionUrl), feedUrl);
    EXPECT_EQ(state.kept.cachedSubscriptionLinks, (QStringList {deLink, nlLink, nlXhttp}))
        << "the feed replaces the reply's links";
    EXPECT_EQ(state.kept.cachedSubscriptionKeyId, 7);
    EXPECT_EQ(state.kept.lastConfiguredServerId, u"nl"_s);
    EXPECT_EQ(state.kept.lastSubscriptionFetchAt, clock.now());
    EXPECT_FALSE(state.kept.isRefreshingConfig);
    EXPECT_EQ(requests(u"/feed/abc"_s), 2) << "the links, then the device ping";
    EXPECT_EQ(requests(u"/user/config"_s), 0);

    settle();
    EXPECT_EQ(requests(u"/feed/abc.json"_s), 1) << "the proxy-core configurations follow";
}

TEST_F(ConfigRefresh, UsesTheCachedLinksWithoutAskingTheService)
{
    state.kept.cachedSubscriptionLinks = {deLink, nlXhttp};
    state.kept.cachedSubscriptionKeyId = 5;
    state.kept.lastSubscriptionFetchAt = clock.now();
    refresh();
    EXPECT_EQ(stored(), nlXhttp) << "the XHTTP link stands in for a missing primary link";
    EXPECT_EQ(storedKeyId(), 5);
    EXPECT_EQ(requests(u"/user/subscription"_s), 0) << "and the background refresh skips itself, fetched just now";
}

TEST_F(ConfigRefresh, AnEmptySubscriptionAddressMeansTheRepliesOwnLinksAndNoFeed)
{
    preferences.set(AccessConfiguration::kSubscriptionUrl, u"https://old.tavik.test/x"_s);
    replySubscription({nlLink});
    refresh();
    EXPECT_EQ(stored(), nlLink);
    EXPECT_EQ(preferences.string(AccessConfiguration::kSubscriptionUrl), QString());
    EXPECT_EQ(requests(u"/feed/abc"_s), 0);
}

TEST_F(ConfigRefresh, StopsWhenTheSubscriptionHasExpiredOrTheAccountIsBlocked)
{
    struct Case {
        QString code;
        ConfigRefreshFailure failure;
        VPNStatus status;
    };
    for (const auto& [code, failure, status] : {
             Case {u"SUBSCRIPTION_EXPIRED"_s, ConfigRefreshFailure::subscriptionExpired, VPNStatus::error},
             Case {u"FORBIDDEN"_s, ConfigRefreshFailure::accountBlocked, VPNStatus::disconnected},
         }) {
        state.currentStatus = VPNStatus::disconnected;
        preferences.set(StoredLink::kConnectionString, deLink);
        asked.clear();
        refuse(u"/user/subscription"_s, 403, code);
        refresh();
        EXPECT_EQ(state.kept.lastConfigRefreshFailure, failure) << code.toStdString();
        EXPECT_EQ(state.currentStatus, status) << code.toStdString();
        EXPECT_EQ(stored(), deLink) << code.toStdString();
        EXPECT_EQ(requests(u"/user/config"_s) + requests(u"/user/generate-key"_s), 0) << code.toStdString();
        EXPECT_FALSE(state.kept.isRefreshingConfig);
    }
}

TEST_F(ConfigRefresh, FallsBackToThePerUserConfigurationAndThenToANewKey)
{
    refuse(u"/user/subscription"_s, 500);
    replyUserConfig({deLink, nlLink});
    refresh();
    EXPECT_EQ(stored(), nlLink);
    EXPECT_EQ(storedKeyId(), 3);
    EXPECT_EQ(state.kept.cachedSubscriptionLinks, (QStringList {deLink, nlLink}));
    EXPECT_EQ(requests(u"/user/generate-key"_s), 0);

    // No configuration at all: a new key, whose gRPC-only links leave its connection string for an XHTTP server.
    state.kept.cachedSubscriptionLinks.clear();
    reply(u"/user/config"_s, QJsonObject {{u"success"_s, true}, {u"configs"_s, QJsonArray()}});
    replyNewKey({grLink}, u"vless://id@new.tavik.test:443"_s);
    refresh();
    EXPECT_EQ(stored(), u"vless://id@new.tavik.test:443"_s);
    EXPECT_EQ(storedKeyId(), 9);
    EXPECT_EQ(state.kept.cachedSubscriptionKeyId, 3) << "the new key's links keep the cached key id";
}

TEST_F(ConfigRefresh, AnXhttpServerNotNamedInTheSubscriptionTakesTheFirstPlainLink)
{
    const QString withServiceName = u"vless://id@x.tavik.test:443?serviceName=s#X"_s;
    replySubscription({hyLink, grLink, withServiceName, deLink});
    refresh();
    EXPECT_EQ(stored(), deLink);
    EXPECT_EQ(storedServerId(), u"nl"_s);
}

TEST_F(ConfigRefresh, AHysteriaOrGrpcServerMissingFromTheSubscriptionLeavesNoLinkStored)
{
    for (const QString& transport : {u"hysteria"_s, u"grpc"_s}) {
        state.selected = server(u"far"_s, u"far.tavik.test"_s, transport);
        storeConnectionString(preferences, deLink, std::nullopt, 1, u"far"_s);
        replySubscription({deLink, nlLink}, {}, 11);
        refresh();
        EXPECT_EQ(stored(), QString()) << transport.toStdString();
        EXPECT_EQ(storedServerId(), std::nullopt);
        EXPECT_EQ(storedKeyId(), 11);
        EXPECT_EQ(state.kept.lastConfiguredServerId, std::nullopt);
    }

    // A new key's connection string is for XHTTP servers only.
    refuse(u"/user/subscription"_s, 500);
    reply(u"/user/config"_s, QJsonObject {{u"success"_s, true}, {u"configs"_s, QJsonArray()}});
    replyNewKey({}, u"vless://id@new.tavik.test:443"_s);
    state.kept.cachedSubscriptionLinks.clear();
    refresh();
    EXPECT_EQ(stored(), QString());
}

TEST_F(ConfigRefresh, ASecondCallWaitsForTheRunningOneAndTakesItsLink)
{
    replySubscription({nlLink});
    routes[u"/user/subscription"_s].delay = 1s;
    startRefresh();
    startRefresh();
    EXPECT_TRUE(state.kept.isRefreshingConfig);
    clock.advance(1s);
    settle();
    clock.advance(200ms);
    settle();
    EXPECT_EQ(scope.running(), 0);
    EXPECT_EQ(requests(u"/user/subscription"_s), 1) << "the second call found the first one's link";
    EXPECT_EQ(stored(), nlLink);
}

TEST_F(ConfigRefresh, GivesUpHoldingBackLaterCallsAfterFifteenSecondsButStillStoresItsResult)
{
    replySubscription({nlLink});
    routes[u"/user/subscription"_s].delay = 40s;
    startRefresh();
    clock.advance(AccessConfiguration::configRefreshTimeout - 1ms);
    EXPECT_TRUE(state.kept.isRefreshingConfig);
    clock.advance(1ms);
    EXPECT_FALSE(state.kept.isRefreshingConfig);

    // A call now runs beside the first instead of waiting for it.
    startRefresh();
    EXPECT_TRUE(state.kept.isRefreshingConfig);
    clock.advance(200ms);
    EXPECT_EQ(storedServerId(), std::nullopt) << "neither run has ended yet";
    clock.advance(40s);
    settle();
    EXPECT_EQ(scope.running(), 0);
    EXPECT_EQ(stored(), nlLink);
    EXPECT_FALSE(state.kept.isRefreshingConfig);
}

TEST_F(ConfigRefresh, AWaitingCallGivesUpAfterSixteenSecondsWithoutARunOfItsOwn)
{
    replySubscription({nlLink});
    routes[u"/user/subscription"_s].delay = 60s;
    // A run that the time-out does not reach: its flag stays up until it ends.
    state.kept.isRefreshingConfig = true;
    startRefresh();
    for (int step = 0; step < 80; ++step)
        clock.advance(200ms);
    settle();
    EXPECT_EQ(scope.running(), 0);
    EXPECT_EQ(requests(u"/user/subscription"_s), 0);
}
