/*
 * Checks what the sandbox service tells a signed-in application about servers, subscription links,
 * configurations and traffic, and how it plays the name servers, address lookup and probe outside.
 * The subscription reply is the hub: its links, its count of servers and its feed address are
 * compared with what the feed itself returns, once as Base64 text and once as JSON. Requests to
 * the application's interface go through call(), while those to a feed or another host are built
 * by hand and given to service.handle().
 */
#include "ServiceFixture.h"

#include <QSet>
#include <QUrlQuery>

using namespace tavik;
using namespace tavik::sandbox;
using namespace tavik::sandbox::test;

namespace {
// True as soon as a key holds one capital letter: "countryCode" differs from its lower-case form,
// "country_code" does not.
bool isCamelCase(const QString& key)
{
    return key != key.toLower();
}

bool sandboxAddress(const QString& address)
{
    return address.startsWith(u"192.88.99."_s);
}
} // namespace

TEST_F(ServiceTest, ListsServersInBothLanguagesInSnakeCase)
{
    const QString token = signUp(u"a@tavik.test"_s);
    const QJsonObject ru = json(call("GET", u"/servers/available?lang=ru"_s, {}, token));
    const QJsonObject en = json(call("GET", u"/servers/available?lang=en"_s, {}, token));
    const QJsonArray servers = ru.value(u"servers"_s).toArray();
    // Stops the test on a short list, as the loop and the look at the first server below rely on
    // entries being there.
    ASSERT_GE(servers.size(), 24);
    EXPECT_FALSE(ru.value(u"bypass_plan"_s).toArray().isEmpty());
    EXPECT_EQ(ru.value(u"manual_servers"_s).toArray().size(), 1);

    QSet<QString> countries;
    // Collects the transports offered by each node, so that one node with several of them can be
    // found after the loop. Servers without a node_id are left out.
    QHash<qint64, QSet<QString>> transportsByNode;
    int bypass = 0;
    // Counts by index because entry i of the Russian list is compared with entry i of the English
    // one. Both lists must therefore come in the same order.
    for (qsizetype i = 0; i < servers.size(); ++i) {
        const QJsonObject server = servers[i].toObject();
        for (const QString& key : server.keys())
            EXPECT_FALSE(isCamelCase(key)) << key.toStdString();
        for (const char* key : {"id", "name", "country", "country_code", "ip_address", "available"})
            EXPECT_TRUE(server.contains(QLatin1StringView(key))) << key;
        // Despite its name, the field carries a host name under tavik.test, not a numeric address.
        EXPECT_TRUE(server.value(u"ip_address"_s).toString().endsWith(u".tavik.test"_s));
        countries.insert(server.value(u"country_code"_s).toString());
        if (server.value(u"mobile_bypass"_s).toBool()) {
            ++bypass;
            EXPECT_TRUE(server.value(u"name"_s).toString().contains(u"LTE"_s));
        }
        if (server.contains(u"node_id"_s))
            transportsByNode[server.value(u"node_id"_s).toInteger()].insert(server.value(u"transport"_s).toString());
        const QJsonObject english = en.value(u"servers"_s).toArray()[i].toObject();
        EXPECT_EQ(server.value(u"id"_s), english.value(u"id"_s));
        EXPECT_EQ(server.value(u"country"_s), english.value(u"country"_s)) << "the country is sent as it is";
    }
    EXPECT_GE(countries.size(), 10);
    EXPECT_GE(bypass, 3);
    // The sets are compared whole: at least one node must offer exactly these three transports,
    // and a fourth on that node would not match.
    EXPECT_TRUE(transportsByNode.values().contains(QSet<QString> {u"xhttp"_s, u"grpc"_s, u"hysteria"_s}));

    // The first entry is expected to be Frankfurt over TCP. Putting another server ahead of it in
    // the catalogue breaks the checks that follow.
    const QJsonObject frankfurt = servers[0].toObject();
    EXPECT_EQ(frankfurt.value(u"translated_city"_s), QJsonValue(u"Франкфурт"_s));
    EXPECT_EQ(frankfurt.value(u"name"_s), QJsonValue(u"Франкфурт (TCP)"_s));
    EXPECT_EQ(en.value(u"servers"_s).toArray()[0].toObject().value(u"translated_city"_s), QJsonValue(u"Frankfurt"_s));
    EXPECT_EQ(frankfurt.value(u"id"_s), frankfurt.value(u"node_id"_s)) << "a node's base server carries the node's id";

    // Asked without a token, unlike the list of servers.
    const QJsonArray list = json(call("GET", u"/servers/countries?lang=ru"_s)).value(u"countries"_s).toArray();
    ASSERT_FALSE(list.isEmpty());
    EXPECT_EQ(list[0].toObject().value(u"translated_name"_s), QJsonValue(u"Германия"_s));
    EXPECT_GT(list[0].toObject().value(u"servers_count"_s).toInteger(), 0);
}

TEST_F(ServiceTest, SubscriptionAndTheLinkFeedCarryTheSameLinks)
{
    const QString token = signUp(u"a@tavik.test"_s);
    const QJsonObject subscription
        = json(call("GET", u"/user/subscription"_s, {}, token)).value(u"subscription"_s).toObject();
    QStringList links;
    for (const auto& link : subscription.value(u"links"_s).toArray())
        links.append(link.toString());
    ASSERT_FALSE(links.isEmpty());
    // The Base64 text must decode to the links joined by single line feeds, in the same order and
    // with none after the last.
    EXPECT_EQ(
        QByteArray::fromBase64(subscription.value(u"base64"_s).toString().toLatin1()), links.join(u'\n').toUtf8());

    // Gathers each link as transport and security, so type=ws with security=tls becomes "ws+tls".
    // A hysteria2 link is told by its scheme instead. The set is compared whole, so a missing kind
    // fails the test and so does a new one.
    QSet<QString> kinds;
    for (const QString& link : links) {
        const QUrl url(link);
        EXPECT_TRUE(url.host().endsWith(u".tavik.test"_s)) << link.toStdString();
        const QUrlQuery query(url);
        if (link.startsWith(u"hysteria2://"_s))
            kinds.insert(u"hysteria2"_s);
        else
            kinds.insert(query.queryItemValue(u"type"_s) + u'+' + query.queryItemValue(u"security"_s));
        // The user part of each link is the subscription's uuid, so one identity serves for all
        // the servers.
        EXPECT_EQ(url.userName(), subscription.value(u"uuid"_s).toString());
    }
    EXPECT_EQ(kinds,
        (QSet<QString> {u"xhttp+tls"_s, u"xhttp+reality"_s, u"grpc+tls"_s, u"grpc+reality"_s, u"hysteria2"_s,
            u"tcp+tls"_s, u"ws+tls"_s}));
    const QJsonObject first = subscription.value(u"servers"_s).toArray()[0].toObject();
    for (const char* key : {"server_name", "transport", "host", "port", "uuid", "link"})
        EXPECT_TRUE(first.contains(QLatin1StringView(key))) << key;

    // The feed is fetched with no token at all: the address from the subscription is what tells
    // whose links to send.
    const QUrl feed(subscription.value(u"subscription_url"_s).toString());
    EXPECT_EQ(feed.host(), u"tavik.test"_s);
    Request request;
    request.url = feed;
    request.headers.append(Header {"X-HWID", "0F3C-DEVICE"});
    const Reply reply = service.handle(request);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(QString::fromUtf8(QByteArray::fromBase64(reply.body)).split(u'\n'), links);

    // Only the path is replaced; host and header stay. The 404 is thus about the unknown
    // subscriber and not about the host.
    request.url.setPath(u"/sub/not-a-subscriber"_s);
    EXPECT_EQ(service.handle(request).status, 404);
}

TEST_F(ServiceTest, ConfigFeedHoldsOneConfigurationPerServerAndTwoBalancers)
{
    const QString token = signUp(u"a@tavik.test"_s);
    const QJsonObject subscription
        = json(call("GET", u"/user/subscription"_s, {}, token)).value(u"subscription"_s).toObject();
    Request request;
    request.url = QUrl(subscription.value(u"subscription_url"_s).toString());
    // The address is the same as for the plain feed. This header is what turns the answer from
    // Base64 links into an array of configurations.
    request.headers.append(Header {"X-Tavik-Format", "json"});
    const Reply reply = service.handle(request);
    ASSERT_EQ(reply.status, 200);
    const QJsonArray configs = QJsonDocument::fromJson(reply.body).array();
    // One configuration for each server and two more for the balancers: 30 servers would give 32.
    EXPECT_EQ(configs.size(), subscription.value(u"servers_count"_s).toInteger() + 2);

    QStringList balancers;
    for (const auto& value : configs) {
        const QJsonObject config = value.toObject();
        const QString remarks = config.value(u"remarks"_s).toString();
        // Keeps the outbounds whose tag begins with "proxy", which lead to servers. Others may
        // have no server address and would fail the checks below.
        QList<QJsonObject> proxies;
        for (const auto& outbound : config.value(u"outbounds"_s).toArray())
            if (outbound.toObject().value(u"tag"_s).toString().startsWith(u"proxy"_s))
                proxies.append(outbound.toObject());
        ASSERT_FALSE(proxies.isEmpty()) << remarks.toStdString();
        for (const QJsonObject& proxy : proxies) {
            // The address and port lie in one of two places: in the first entry of "vnext" when
            // there is one, otherwise directly in the settings.
            const QJsonObject settings = proxy.value(u"settings"_s).toObject();
            const QJsonObject server
                = settings.contains(u"vnext"_s) ? settings.value(u"vnext"_s).toArray()[0].toObject() : settings;
            EXPECT_TRUE(server.value(u"address"_s).toString().endsWith(u".tavik.test"_s)) << remarks.toStdString();
            EXPECT_TRUE(server.value(u"port"_s).isDouble());
        }
        const bool balancing = !config.value(u"routing"_s).toObject().value(u"balancers"_s).toArray().isEmpty();
        // A flag emoji lies outside the basic plane, so in UTF-16 it begins with a high surrogate,
        // while "Auto Wi-Fi" begins with a plain letter. The two flags must differ: a
        // configuration either balances or carries a country's flag, never both or neither.
        const bool flagged = remarks.size() > 1 && remarks.at(0).isHighSurrogate();
        EXPECT_NE(balancing, flagged) << remarks.toStdString();
        if (balancing)
            balancers.append(remarks);
    }
    // The order counts as well as the names: Wi-Fi comes before LTE.
    EXPECT_EQ(balancers, (QStringList {u"Auto Wi-Fi"_s, u"Auto LTE"_s}));

    const QJsonArray listed = json(call("GET", u"/user/xray-config"_s, {}, token)).value(u"configs"_s).toArray();
    ASSERT_FALSE(listed.isEmpty());
    const QJsonObject entry = listed[0].toObject();
    // The configuration is a text that holds JSON, not a nested object, so it has to be parsed a
    // second time.
    EXPECT_TRUE(QJsonDocument::fromJson(entry.value(u"xray_json"_s).toString().toUtf8()).isObject());
    EXPECT_TRUE(entry.value(u"vless_link"_s).toString().startsWith(u"vless://"_s));
}

TEST_F(ServiceTest, NamesResolveAndTheOutsideWorldAnswers)
{
    Request resolve;
    // DNS over HTTPS in its JSON form, sent to the resolver by its address so that no name has to
    // be resolved first.
    resolve.url = QUrl(u"https://192.88.99.53/dns-query?name=de-fra.vpn.tavik.test&type=A"_s);
    resolve.headers.append(Header {"Accept", "application/dns-json"});
    const Reply answer = service.handle(resolve);
    EXPECT_EQ(answer.header("Content-Type"), "application/dns-json");
    const QJsonArray records = json(answer).value(u"Answer"_s).toArray();
    ASSERT_EQ(records.size(), 1);
    // Type 1 is DNS's number for an A record, an IPv4 address.
    EXPECT_EQ(records[0].toObject().value(u"type"_s), QJsonValue(1));
    EXPECT_TRUE(sandboxAddress(records[0].toObject().value(u"data"_s).toString()));
    resolve.url = QUrl(u"https://192.88.99.54/resolve?name=unknown.tavik.test&type=A"_s);
    // Status 3 is DNS's code for a name that does not exist. The reply then leaves the Answer out
    // instead of sending an empty one.
    EXPECT_EQ(json(service.handle(resolve)).value(u"Status"_s), QJsonValue(3));
    EXPECT_FALSE(json(service.handle(resolve)).contains(u"Answer"_s));

    Request lookup;
    lookup.url = QUrl(u"https://ipinfo.tavik.test/?fields=country_code,connection"_s);
    lookup.remoteAddress = records[0].toObject().value(u"data"_s).toString();
    EXPECT_EQ(json(service.handle(lookup)).value(u"country_code"_s), QJsonValue(u"DE"_s));
    lookup.remoteAddress = u"192.88.99.200"_s;
    const QJsonObject home = json(service.handle(lookup));
    EXPECT_EQ(home.value(u"country_code"_s), QJsonValue(u"RU"_s));
    EXPECT_TRUE(home.value(u"connection"_s).toObject().value(u"isp"_s).isString());

    Request probe;
    probe.method = "HEAD";
    probe.url = QUrl(u"https://probe.tavik.test/generate_204"_s);
    EXPECT_EQ(service.handle(probe).status, 204);
}

TEST_F(ServiceTest, SessionEndsCountOnceHoweverOftenTheyAreSent)
{
    const QString token = signUp(u"a@tavik.test"_s);
    const QJsonObject end {{u"session_id"_s, 42}, {u"data_uploaded_mb"_s, 1.5}, {u"data_downloaded_mb"_s, 10}};
    // Sends the same end three times, as an application might when it had no reply. Each delivery
    // must answer alike, with 1.5 + 10 = 11.5 MB.
    for (int delivery = 0; delivery < 3; ++delivery) {
        const QJsonObject session = json(call("POST", u"/sessions/end"_s, end, token)).value(u"session"_s).toObject();
        EXPECT_EQ(session.value(u"id"_s), QJsonValue(42));
        EXPECT_EQ(session.value(u"data_total_mb"_s).toDouble(), 11.5);
    }
    const QJsonObject traffic = json(call("GET", u"/user/traffic"_s, {}, token)).value(u"traffic"_s).toObject();
    // 11.5 * 1024 * 1024 is 12058624 bytes, the traffic of one delivery. Counting each of them
    // would give three times as much.
    EXPECT_EQ(traffic.value(u"total_bytes"_s).toInteger(), qint64(11.5 * 1024 * 1024));
    EXPECT_EQ(traffic.value(u"per_key"_s).toArray().size(), 1);
    const QJsonObject stats = json(call("GET", u"/user/stats?period=week"_s, {}, token)).value(u"stats"_s).toObject();
    EXPECT_EQ(stats.value(u"sessions_count"_s), QJsonValue(1));
    // A week has an entry for each of its seven days, also for those without a session.
    EXPECT_EQ(stats.value(u"data_by_day"_s).toArray().size(), 7);
    EXPECT_EQ(call("POST", u"/sessions/end"_s, {{u"session_id"_s, -1}}, token).status, 400);
}
