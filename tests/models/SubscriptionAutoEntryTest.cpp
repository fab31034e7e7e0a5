#include "models/SubscriptionAutoEntry.h"

#include "support/Fakes.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace tavik;
using namespace Qt::StringLiterals;
namespace autoentry = tavik::SubscriptionAutoEntry;

namespace {

QJsonObject object(const QByteArray& text)
{
    return QJsonDocument::fromJson(text).object();
}

// A balancing configuration over outbounds to the given addresses.
QJsonObject balancing(const QString& remark, const QStringList& addresses)
{
    QJsonArray outbounds;
    for (const QString& address : addresses)
        outbounds.append(QJsonObject {{u"tag"_s, address}, {u"protocol"_s, u"vless"_s},
            {u"settings"_s, QJsonObject {{u"vnext"_s, QJsonArray {QJsonObject {{u"address"_s, address}}}}}}});
    outbounds.append(object(R"({"tag":"direct","protocol":"freedom","settings":{"address":"1.1.1.1"}})"));
    return QJsonObject {{u"remarks"_s, remark}, {u"outbounds"_s, outbounds},
        {u"routing"_s, QJsonObject {{u"balancers"_s, QJsonArray {QJsonObject {{u"tag"_s, u"auto"_s}}}}}}};
}

QStringList kindsAndRemarks(const QList<autoentry::Entry>& entries)
{
    QStringList texts;
    for (const auto& entry : entries)
        texts.append(rawValue(entry.kind) + u':' + entry.remark);
    return texts;
}

} // namespace

TEST(SubscriptionAutoEntry, PicksTheFirstBalancingConfigurationOfEachKind)
{
    QJsonObject perServer = balancing(u"Germany"_s, {u"de.test"_s});
    perServer.remove(u"routing"_s);
    QJsonObject emptyBalancers = balancing(u"Empty"_s, {u"e.test"_s});
    emptyBalancers[u"routing"_s] = QJsonObject {{u"balancers"_s, QJsonArray {}}};
    QJsonObject objectBalancers = balancing(u"Object"_s, {u"o.test"_s});
    objectBalancers[u"routing"_s] = QJsonObject {{u"balancers"_s, QJsonObject {}}};
    const QList<QJsonObject> feed = {
        perServer,
        emptyBalancers,
        objectBalancers,
        balancing(u"🇩🇪 Germany auto"_s, {u"flag.test"_s}),
        balancing(u"Nowhere"_s, {u"0.0.0.0"_s, u""_s}),
        balancing(u"Fast"_s, {u"a.test"_s, u"b.test"_s}),
        balancing(u"Faster"_s, {u"c.test"_s}),
        balancing(u"Mobile ultestra"_s, {u"m.test"_s}),
        balancing(u"Mobile lte"_s, {u"n.test"_s}),
    };
    const auto entries = autoentry::entries(feed);
    EXPECT_EQ(kindsAndRemarks(entries), (QStringList {u"wifi:Fast"_s, u"lte:Mobile ultestra"_s}));
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].hosts, (QStringList {u"a.test"_s, u"b.test"_s}));
    EXPECT_EQ(entries[0].firstPort, 443);
    EXPECT_EQ(autoentry::isAutomaticConfiguration(feed[3]), false);
    EXPECT_EQ(QJsonDocument::fromJson(entries[0].xrayJson.toUtf8()).object(), feed[5]);
    EXPECT_FALSE(entries[0].xrayJson.contains(u'\n'));
}

TEST(SubscriptionAutoEntry, OutboundsYieldEndpointsOnlyWhenTheyLeadToAServer)
{
    const struct {
        const char* outbound;
        std::optional<autoentry::Endpoint> expected;
    } cases[] = {
        {R"({"tag":"p","protocol":"vless","settings":{"vnext":[{"address":"A.test","port":8443}]}})",
            autoentry::Endpoint {u"p"_s, u"A.test"_s, 8443}},
        {R"({"protocol":"trojan","settings":{"servers":[{"address":"t.test","port":"8443"}]}})",
            autoentry::Endpoint {u""_s, u"t.test"_s, 443}},
        {R"({"tag":7,"protocol":"Freedom","settings":{"address":"s.test","port":2053}})",
            autoentry::Endpoint {u""_s, u"s.test"_s, 2053}},
        {R"({"protocol":"vless","settings":{"vnext":[],"servers":[{"address":"v.test","port":1.5}]}})",
            autoentry::Endpoint {u""_s, u"v.test"_s, 443}},
        {R"({"protocol":"vless","settings":{"vnext":[7],"address":"inline.test"}})",
            autoentry::Endpoint {u""_s, u"inline.test"_s, 443}},
        {R"({"protocol":"freedom","settings":{"address":"s.test"}})", std::nullopt},
        {R"({"protocol":"blackhole","settings":{"address":"s.test"}})", std::nullopt},
        {R"({"protocol":"dns","settings":{"address":"s.test"}})", std::nullopt},
        {R"({"protocol":"loopback","settings":{"address":"s.test"}})", std::nullopt},
        {R"({"settings":{"address":"s.test"}})", std::nullopt},
        {R"({"protocol":"vless","settings":[{"address":"s.test"}]})", std::nullopt},
        {R"({"protocol":"vless","settings":{"vnext":[{"address":"0.0.0.0"}]}})", std::nullopt},
        {R"({"protocol":"vless","settings":{"vnext":[{"address":""}]}})", std::nullopt},
        {R"({"protocol":"vless","settings":{"vnext":[{"address":7}]}})", std::nullopt},
    };
    for (const auto& [outbound, expected] : cases)
        EXPECT_EQ(autoentry::endpoint(object(outbound)), expected) << outbound;

    EXPECT_TRUE(autoentry::endpoints(object(R"({"outbounds":[{"protocol":"vless","settings":{"address":"a.test"}},
        7]})"))
            .isEmpty());
    EXPECT_EQ(autoentry::endpoints(object(R"({"outbounds":[{"protocol":"vless","settings":{"address":"a.test"}},
        {"protocol":"vless","settings":{"address":"A.test"}},{"protocol":"vless","settings":{"address":"a.test"}}]})"))
                  .size(),
        3);
    const auto entries = autoentry::entries({balancing(u"Hosts"_s, {u"a.test"_s, u"A.test"_s, u"a.test"_s})});
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].hosts, (QStringList {u"a.test"_s, u"A.test"_s}));
}

TEST(SubscriptionAutoEntry, FlagsAreTwoRegionalIndicatorsInARow)
{
    for (const auto& [remark, expected] : {std::pair {u"🇩🇪 Berlin", true}, {u"Berlin 🇩", false}, {u"🇩 🇪", false},
             {u"", false}, {u"Auto", false}, {u"A🇩🇪", true}})
        EXPECT_EQ(autoentry::containsFlagEmoji(QString::fromUtf16(remark)), expected)
            << QString::fromUtf16(remark).toStdString();
}

TEST(SubscriptionAutoEntry, StandsInListsAsAnAutomaticServer)
{
    const autoentry::Entry lte {autoentry::Kind::lte, u"LTE"_s, u"{}"_s, {u"m.test"_s, u"n.test"_s}, 8443};
    const Server server = autoentry::server(lte);
    EXPECT_EQ(server.id, u"auto-lte"_s);
    EXPECT_EQ(server.name, u"Auto LTE"_s);
    EXPECT_EQ(server.ipAddress, u"m.test"_s);
    EXPECT_EQ(server.port, 8443);
    EXPECT_EQ(server.protocol, u"vless"_s);
    EXPECT_EQ(server.premium, false);
    EXPECT_TRUE(server.available);
    EXPECT_TRUE(server.isMobileBypass());

    const Server wifi = autoentry::server({autoentry::Kind::wifi, {}, {}, {}, 443});
    EXPECT_EQ(wifi.id, u"auto-wifi"_s);
    EXPECT_EQ(wifi.name, u"Auto Wi-Fi"_s);
    EXPECT_EQ(wifi.ipAddress, u""_s);
    EXPECT_FALSE(wifi.isMobileBypass());
}

TEST(SubscriptionAutoEntry, PersistsEntriesAndReadsBadDataAsNone)
{
    test::MemoryKeyValueStore preferences;
    const QList<autoentry::Entry> saved = {
        {autoentry::Kind::wifi, u"Fast"_s, u"{\"a\":1}"_s, {u"a.test"_s}, 443},
        {autoentry::Kind::lte, u"LTE"_s, u"{}"_s, {u"m.test"_s}, 8443},
    };
    autoentry::saveAutoEntries(preferences, saved);
    EXPECT_EQ(autoentry::loadAutoEntries(preferences), saved);
    EXPECT_EQ(autoentry::autoEntry(autoentry::Kind::lte, preferences), saved[1]);

    autoentry::saveAutoEntries(preferences, {});
    EXPECT_EQ(preferences.data(autoentry::kAutoEntries), QByteArray("[]"));
    EXPECT_EQ(autoentry::autoEntry(autoentry::Kind::wifi, preferences), std::nullopt);

    for (const char* stored : {R"([{"kind":"wifi5","remark":"","xrayJson":"{}","hosts":["a"],"firstPort":443}])",
             R"([{"kind":"wifi","remark":"","xrayJson":"{}","hosts":["a"]}])",
             R"([{"kind":"wifi","remark":"","xrayJson":"{}","hosts":["a"],"firstPort":443},{"kind":"lte"}])",
             R"([{"kind":"wifi","remark":"","xrayJson":"{}","hosts":"a","firstPort":443}])", "[", "{}"}) {
        preferences.set(autoentry::kAutoEntries, QByteArray(stored));
        EXPECT_TRUE(autoentry::loadAutoEntries(preferences).isEmpty()) << stored;
        EXPECT_EQ(autoentry::autoEntry(autoentry::Kind::wifi, preferences), std::nullopt) << stored;
    }
    preferences.set(autoentry::kAutoEntries, u"[]"_s);
    EXPECT_TRUE(autoentry::loadAutoEntries(preferences).isEmpty());
}
