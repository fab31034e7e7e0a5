// Sign-out: the next account must not connect with the last one's credentials.
#include "AccessFixture.h"

using namespace tavik;
using namespace tavik::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString nlLink = u"vless://id@nl.tavik.test:443?security=tls#NL"_s;

class ForgetAccount : public AccessTest {
protected:
    ForgetAccount() { state.selected = server(u"nl"_s, u"nl.tavik.test"_s); }

    QStringList accountKeysLeft() const
    {
        QStringList left;
        for (const QString& key : preferences.keys() + group.store.keys())
            if (key != u"session_device_id"_s && !key.startsWith(u"device"_s) && key != BypassPlanStore::orderKey)
                left.append(key);
        return left;
    }

    TaskScope scope;
};

} // namespace

TEST_F(ForgetAccount, ForgetsTheLinksKeySubscriptionConfigurationsEntriesAndCandidates)
{
    const QString nlXhttp = u"vless://id@nl.tavik.test:443?type=xhttp#NL"_s;
    replySubscription({nlLink, nlXhttp}, feedUrl);
    replyFeed({nlLink, nlXhttp});
    reply(u"/user/xray-config"_s,
        QJsonObject {{u"success"_s, true},
            {u"configs"_s,
                QJsonArray {QJsonObject {{u"server_name"_s, u"NL"_s}, {u"host"_s, u"nl.tavik.test"_s}, {u"port"_s, 443},
                    {u"xray_json"_s, u"{}"_s}}}}});
    Server lte = server(u"lte"_s, u"nl.tavik.test"_s);
    lte.mobileBypass = true;
    catalogue.list = {lte};
    SubscriptionAutoEntry::saveAutoEntries(
        preferences, {{SubscriptionAutoEntry::Kind::lte, {}, u"{}"_s, {u"l.tavik.test"_s}, 443}});
    state.automatic = {server(u"auto-lte"_s, u"l.tavik.test"_s)};
    preferences.set(AccessConfiguration::kCachedSubscriptionStatus, u"active"_s);
    group.store.set(AccessConfiguration::kCachedSubscriptionStatus, u"active"_s);
    drive(access.refreshConfig());
    settle();
    ASSERT_EQ(stored(), nlLink);
    ASSERT_TRUE(preferences.value(AccessConfiguration::kXrayConfigsCache));
    ASSERT_TRUE(group.store.value(AccessConfiguration::kBypassCandidates));

    access.forgetAccount();
    EXPECT_EQ(accountKeysLeft(), QStringList());
    EXPECT_TRUE(state.kept.cachedSubscriptionLinks.isEmpty());
    EXPECT_EQ(state.kept.cachedSubscriptionKeyId, std::nullopt);
    EXPECT_EQ(state.kept.lastConfiguredServerId, std::nullopt);
    EXPECT_TRUE(state.automatic.isEmpty());
    EXPECT_FALSE(state.grpcAvailable);
    EXPECT_EQ(access.cachedXrayConfig(nlLink), std::nullopt);
}

TEST_F(ForgetAccount, ARefreshStillInFlightDoesNotBringTheLastAccountBack)
{
    for (const QString& path : {u"/user/subscription"_s, u"/feed/abc"_s}) {
        routes.clear();
        replySubscription({nlLink}, feedUrl);
        replyFeed({nlLink});
        routes[path].delay = 5s;
        scope.spawn(u"refresh"_s, [this](std::stop_token stop) { return access.refreshConfig(stop); });
        scope.spawn(
            u"background"_s, [this](std::stop_token stop) { return access.fetchSubscriptionLinksInBackground(stop); });
        clock.advance(1s);
        access.forgetAccount();
        clock.advance(10s);
        settle();
        EXPECT_EQ(scope.running(), 0);
        EXPECT_EQ(accountKeysLeft(), QStringList()) << path.toStdString();
        EXPECT_TRUE(state.kept.cachedSubscriptionLinks.isEmpty()) << path.toStdString();
        EXPECT_FALSE(state.kept.isRefreshingConfig);
    }

    // The next account's refresh runs at once and stores its own link.
    replySubscription({u"vless://id@nl.tavik.test:443?security=tls#next"_s});
    drive(access.refreshConfig());
    EXPECT_EQ(stored(), u"vless://id@nl.tavik.test:443?security=tls#next"_s);
}
