#include "models/VPNConfigEntry.h"
#include "models/VPNSubscription.h"
#include "models/XrayServerConfig.h"

#include <gtest/gtest.h>

using namespace tavik;
using namespace Qt::StringLiterals;

namespace {

template <typename Reply> Reply reply(const QByteArray& text)
{
    return json::decode<Reply>(text, {.snakeCaseKeys = true});
}

QByteArray serverEntry(const QByteArray& extra = {})
{
    return R"({"server_name":"Riga","transport":"grpc","host":"lv1.tavik.test","port":443,"uuid":"9b1f",
        "link":"vless://9b1f@lv1.tavik.test:443")"
        + extra + "}";
}

QByteArray subscriptionWith(const QByteArray& servers)
{
    return R"({"success":true,"subscription":{"key_id":3,"uuid":"9b1f","subscription_url":"https://sub.tavik.test/s/1",
        "links":["vless://a"],"servers":[)"
        + servers + R"(],"base64":"dmxlc3M6Ly9h","servers_count":1,"protocols_count":2}})";
}

} // namespace

TEST(SubscriptionReply, ReadsTheSubscriptionAndItsServers)
{
    const auto subscription
        = reply<SubscriptionResponse>(subscriptionWith(serverEntry(R"(,"sni":null,"pbk":"K3y","service_name":"tun")")))
              .subscription;
    EXPECT_EQ(subscription.keyId, 3);
    EXPECT_EQ(subscription.protocolsCount, 2);
    ASSERT_EQ(subscription.servers.size(), 1);
    const VPNServerInfo& server = subscription.servers.first();
    EXPECT_EQ(server.port, 443);
    EXPECT_EQ(server.sni, std::nullopt);
    EXPECT_EQ(server.security, std::nullopt);
    EXPECT_EQ(server.pbk, u"K3y"_s);
    EXPECT_EQ(server.serviceName, u"tun"_s);
}

TEST(SubscriptionReply, FailsAsAWholeOnOneBadServerEntry)
{
    const QByteArray withoutPort = R"({"server_name":"Oslo","transport":"grpc","host":"no1.tavik.test","uuid":"9b1f",
        "link":"vless://b"})";
    for (const QByteArray& servers : {serverEntry() + "," + withoutPort, serverEntry(R"(,"sni":7)"),
             serverEntry(R"(,"port":443.5)"), serverEntry(R"(,"port":"443")")})
        EXPECT_THROW(reply<SubscriptionResponse>(subscriptionWith(servers)), json::DecodeError) << servers.constData();
    EXPECT_THROW(reply<SubscriptionResponse>(R"({"success":true})"), json::DecodeError);
}

TEST(ConfigReply, ReadsEntriesStrictly)
{
    const auto configs = reply<VPNConfigResponse>(R"({"success":true,"configs":[{"key_id":3,"uuid":"9b1f",
        "device_id":"D1","servers":[)"
        + serverEntry() + R"(],"raw_links":["vless://a","trojan://b"]}]})")
                             .configs;
    ASSERT_EQ(configs.size(), 1);
    EXPECT_EQ(configs[0].deviceId, u"D1"_s);
    EXPECT_EQ(configs[0].subscriptionUrl, std::nullopt);
    EXPECT_EQ(configs[0].servers.first().host, u"lv1.tavik.test"_s);
    EXPECT_EQ(configs[0].rawLinks.size(), 2);

    for (const QByteArray& entry : {QByteArray(R"({"key_id":3,"uuid":"9b1f","servers":[]})"),
             QByteArray(R"({"key_id":3,"uuid":"9b1f","servers":[],"raw_links":[],"device_id":5})"),
             QByteArray(R"({"key_id":3,"uuid":"9b1f","servers":[{"host":"x"}],"raw_links":[]})")})
        EXPECT_THROW(reply<VPNConfigResponse>(R"({"success":true,"configs":[)" + entry + "]}"), json::DecodeError)
            << entry.constData();
}

TEST(XrayServerConfig, IsCachedWithItsFieldNamesAndReadBackStrictly)
{
    const XrayServerConfig config {u"Riga"_s, u"lv1.tavik.test"_s, 443, std::nullopt, uR"({"outbounds":[]})"_s};
    const QJsonObject written = json::encodeObject(config);
    EXPECT_EQ(written.keys(), (QStringList {u"host"_s, u"port"_s, u"serverName"_s, u"xrayJson"_s}));

    QJsonArray cache {written, written};
    const auto readBack = json::decode<QList<XrayServerConfig>>(QJsonValue(cache));
    ASSERT_EQ(readBack.size(), 2);
    EXPECT_EQ(readBack[1].xrayJson, config.xrayJson);
    EXPECT_EQ(readBack[1].vlessLink, std::nullopt);

    QJsonObject incomplete = written;
    incomplete.remove(u"xrayJson"_s);
    cache.append(incomplete);
    EXPECT_THROW(json::decode<QList<XrayServerConfig>>(QJsonValue(cache)), json::DecodeError);

    const auto fromReply = reply<XrayConfigResponse>(R"({"success":true,"configs":[{"server_name":"Riga",
        "host":"lv1.tavik.test","port":443,"vless_link":"vless://a","xray_json":"{}"}]})");
    EXPECT_EQ(fromReply.configs.first().vlessLink, u"vless://a"_s);
}
