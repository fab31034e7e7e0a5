// The proxy-core configuration cache, the automatic entries, and which configuration a link is given.
#include "AccessFixture.h"

using namespace tavik;
using namespace tavik::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using SubscriptionAutoEntry::Entry;
using SubscriptionAutoEntry::Kind;

namespace {

QJsonObject outbound(const QString& address, int port)
{
    return QJsonObject {{u"tag"_s, u"proxy"_s}, {u"protocol"_s, u"vless"_s},
        {u"settings"_s,
            QJsonObject {{u"vnext"_s, QJsonArray {QJsonObject {{u"address"_s, address}, {u"port"_s, port}}}}}}};
}

QJsonObject automatic(const QString& remark, const QString& address, int port)
{
    return QJsonObject {{u"remarks"_s, remark},
        {u"routing"_s, QJsonObject {{u"balancers"_s, QJsonArray {QJsonObject {{u"tag"_s, u"b"_s}}}}}},
        {u"outbounds"_s, QJsonArray {outbound(address, port)}}};
}

XrayServerConfig config(const QString& host, qint64 port, const QString& json)
{
    return {.serverName = host, .host = host, .port = port, .vlessLink = std::nullopt, .xrayJson = json};
}

Entry entry(Kind kind, const QString& host, qint64 port)
{
    return {.kind = kind,
        .remark = {},
        .xrayJson = u"{\"auto\":\""_s + host + u"\"}"_s,
        .hosts = {host},
        .firstPort = port};
}

class XrayConfigCache : public AccessTest {
protected:
    void cache(const QList<XrayServerConfig>& configs)
    {
        preferences.set(AccessConfiguration::kXrayConfigsCache, json::compact(json::encode(configs)));
    }
    QList<XrayServerConfig> cached() const
    {
        return json::decode<QList<XrayServerConfig>>(
            preferences.data(AccessConfiguration::kXrayConfigsCache).value_or("[]"));
    }
    int logLines(const QString& text) const
    {
        int count = 0;
        for (const LogEntry& each : log.readEntries())
            count += each.msg == text ? 1 : 0;
        return count;
    }
};

const QString vlessJson = uR"({"outbounds":[{"protocol":"vless"}]})"_s;
const QString hysteriaJson = uR"({"outbounds":[{"protocol" : "hysteria"}]})"_s;
const QString grpcJson = uR"({"streamSettings":{"network": "grpc"}})"_s;

} // namespace

TEST_F(XrayConfigCache, GivesALinkTheConfigurationOfItsHostPortAndFamily)
{
    cache({config(u"nl.tavik.test"_s, 443, vlessJson), config(u"hy.tavik.test"_s, 443, hysteriaJson),
        config(u"gr.tavik.test"_s, 443, vlessJson), config(u"gr.tavik.test"_s, 8443, grpcJson)});
    SubscriptionAutoEntry::saveAutoEntries(preferences, {entry(Kind::wifi, u"w.tavik.test"_s, 443)});
    struct Case {
        QString link;
        std::optional<QString> json;
    };
    for (const auto& [link, json] : {
             Case {u"vless://id@nl.tavik.test:443?type=xhttp"_s, vlessJson},
             // VLESS carries over to another port of the same host; Hysteria2 and gRPC do not.
             Case {u"vless://id@nl.tavik.test:8443"_s, vlessJson},
             Case {u"hy2://pw@hy.tavik.test:8443"_s, std::nullopt},
             Case {u"hysteria2://pw@hy.tavik.test"_s, hysteriaJson},
             Case {u"vless://id@NL.tavik.test:443"_s, std::nullopt},
             Case {u"vless://id@gr.tavik.test:443?type=grpc"_s, std::nullopt},
             Case {u"vless://id@gr.tavik.test:8443?type=grpc"_s, grpcJson},
             Case {u"tavik-auto://wifi"_s, entry(Kind::wifi, u"w.tavik.test"_s, 443).xrayJson},
             Case {u"tavik-auto://lte"_s, std::nullopt},
             Case {u"not a link"_s, std::nullopt},
         })
        EXPECT_EQ(access.cachedXrayConfig(link), json) << link.toStdString();

    preferences.set(AccessConfiguration::kXrayConfigsCache, QByteArray("[{\"host\": 1}]"));
    EXPECT_EQ(access.cachedXrayConfig(u"vless://id@nl.tavik.test:443"_s), std::nullopt);
}

TEST_F(XrayConfigCache, TakesTheConfigurationsAndTheAutomaticEntriesFromTheSubscriptionFeed)
{
    preferences.set(AccessConfiguration::kSubscriptionUrl, feedUrl);
    const QJsonObject nl {{u"remarks"_s, u"NL"_s}, {u"outbounds"_s, QJsonArray {outbound(u"nl.tavik.test"_s, 443)}}};
    reply(u"/feed/abc.json"_s,
        QJsonArray {
            nl, automatic(u"Auto"_s, u"w.tavik.test"_s, 443), automatic(u"Auto LTE"_s, u"l.tavik.test"_s, 8443)});
    drive(access.refreshXrayConfigCache());
    settle();

    ASSERT_EQ(cached().size(), 1);
    EXPECT_EQ(cached().first().host, u"nl.tavik.test"_s);
    EXPECT_EQ(requests(u"/user/xray-config"_s), 0);
    ASSERT_EQ(state.automatic.size(), 2);
    EXPECT_EQ(state.automatic[1].id, u"auto-lte"_s);
    EXPECT_EQ(state.automatic[1].ipAddress, u"l.tavik.test"_s);
    EXPECT_EQ(logLines(u"Subscription Auto entries: wifi, lte"_s), 1);
    EXPECT_EQ(state.kept.lastAutoEntriesFetchAt, clock.now());

    // The same entries again: stored and stamped, but neither republished nor logged.
    clock.advance(1min);
    state.automatic[0].name = u"marked"_s;
    drive(access.refreshXrayConfigCache());
    settle();
    EXPECT_EQ(state.automatic[0].name, u"marked"_s);
    EXPECT_EQ(logLines(u"Subscription Auto entries: wifi, lte"_s), 1);
    EXPECT_EQ(state.kept.lastAutoEntriesFetchAt, clock.now());

    // A feed without automatic entries empties them.
    reply(u"/feed/abc.json"_s, QJsonArray {nl});
    drive(access.refreshXrayConfigCache());
    settle();
    EXPECT_TRUE(state.automatic.isEmpty());
    EXPECT_TRUE(SubscriptionAutoEntry::loadAutoEntries(preferences).isEmpty());
    EXPECT_EQ(logLines(u"Subscription Auto entries: "_s), 1);
}

TEST_F(XrayConfigCache, PublishesTheAutomaticServersInALaterStepOfTheSameAccount)
{
    const SubscriptionAutoEntry::Entry wifi {.kind = SubscriptionAutoEntry::Kind::wifi,
        .remark = u"Auto"_s,
        .xrayJson = u"{}"_s,
        .hosts = {u"w.tavik.test"_s}};
    access.storeAutoEntries({wifi});
    // Stored and stamped at once; the servers are not published yet.
    EXPECT_EQ(SubscriptionAutoEntry::loadAutoEntries(preferences).size(), 1);
    EXPECT_EQ(state.kept.lastAutoEntriesFetchAt, clock.now());
    EXPECT_TRUE(state.automatic.isEmpty());
    settle();
    ASSERT_EQ(state.automatic.size(), 1);
    EXPECT_EQ(state.automatic[0].ipAddress, u"w.tavik.test"_s);

    // A step still pending at sign-out does not bring the old account's servers back.
    SubscriptionAutoEntry::Entry moved = wifi;
    moved.hosts = {u"w2.tavik.test"_s};
    access.storeAutoEntries({moved});
    access.forgetAccount();
    settle();
    EXPECT_TRUE(state.automatic.isEmpty());
    EXPECT_EQ(logLines(u"Subscription Auto entries: wifi"_s), 1);
}

TEST_F(XrayConfigCache, FallsBackToThePerUserConfigurationsAndKeepsThePreviousCacheOnFailure)
{
    SubscriptionAutoEntry::saveAutoEntries(preferences, {entry(Kind::lte, u"l.tavik.test"_s, 443)});
    reply(u"/user/xray-config"_s,
        QJsonObject {{u"success"_s, true},
            {u"configs"_s,
                QJsonArray {QJsonObject {{u"server_name"_s, u"DE"_s}, {u"host"_s, u"de.tavik.test"_s}, {u"port"_s, 443},
                    {u"xray_json"_s, vlessJson}}}}});
    drive(access.refreshXrayConfigCache());
    ASSERT_EQ(cached().size(), 1);
    EXPECT_EQ(cached().first().host, u"de.tavik.test"_s);
    EXPECT_EQ(SubscriptionAutoEntry::loadAutoEntries(preferences).size(), 1) << "the automatic entries stay";

    for (const int status : {500, 200}) {
        if (status == 200)
            reply(u"/user/xray-config"_s, QJsonObject {{u"success"_s, true}, {u"configs"_s, QJsonArray()}});
        else
            refuse(u"/user/xray-config"_s, status);
        drive(access.refreshXrayConfigCache());
        ASSERT_EQ(cached().size(), 1) << status;
        EXPECT_EQ(cached().first().host, u"de.tavik.test"_s) << status;
    }
}

TEST_F(XrayConfigCache, SelectingAnAutomaticServerStoresItsLinkOrNoLinkWithoutAnEntry)
{
    state.kept.cachedSubscriptionLinks = {u"vless://id@nl.tavik.test:443"_s};
    state.kept.cachedSubscriptionKeyId = 6;
    preferences.set(AccessConfiguration::kSubscriptionUrl, feedUrl);
    reply(u"/feed/abc.json"_s, QJsonArray {automatic(u"Auto"_s, u"w.tavik.test"_s, 443)});
    storeConnectionString(preferences, u"vless://old"_s, std::nullopt, 1, u"auto-lte"_s);
    state.selected = SubscriptionAutoEntry::server(entry(Kind::lte, u"l.tavik.test"_s, 443));
    state.kept.lastConfigRefreshFailure = ConfigRefreshFailure::accountBlocked;

    drive(access.refreshConfig());
    EXPECT_EQ(stored(), QString());
    EXPECT_EQ(storedServerId(), std::nullopt);
    EXPECT_EQ(storedKeyId(), 6);
    EXPECT_EQ(logLines(u"No Auto lte entry in the subscription"_s), 1);
    EXPECT_EQ(state.kept.lastConfigRefreshFailure, std::nullopt);
    EXPECT_EQ(requests(u"/user/subscription"_s), 0) << "address and links were known";

    // With the entry, on another address than the selected record: the selection follows the entry.
    reply(u"/feed/abc.json"_s, QJsonArray {automatic(u"Auto LTE"_s, u"l2.tavik.test"_s, 443)});
    drive(access.refreshConfig());
    EXPECT_EQ(stored(), u"tavik-auto://lte"_s);
    EXPECT_EQ(storedServerId(), u"auto-lte"_s);
    EXPECT_EQ(state.kept.lastConfiguredServerId, u"auto-lte"_s);
    ASSERT_TRUE(state.selected);
    EXPECT_EQ(state.selected->ipAddress, u"l2.tavik.test"_s);
}

TEST_F(XrayConfigCache, RefreshesTheAutomaticEntriesAtMostEveryTenMinutes)
{
    replySubscription({}, feedUrl);
    access.refreshAutoEntriesIfNeeded();
    settle();
    EXPECT_EQ(preferences.string(AccessConfiguration::kSubscriptionUrl), feedUrl) << "the address was asked for";
    EXPECT_EQ(requests(u"/feed/abc.json"_s), 1);
    clock.advance(599s);
    access.refreshAutoEntriesIfNeeded();
    settle();
    EXPECT_EQ(requests(u"/feed/abc.json"_s), 1);
    clock.advance(1s);
    access.refreshAutoEntriesIfNeeded();
    settle();
    EXPECT_EQ(requests(u"/feed/abc.json"_s), 2);
    EXPECT_EQ(requests(u"/user/subscription"_s), 1) << "a known address needs no subscription request";
}
