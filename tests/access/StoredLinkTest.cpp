// The stored link and the rules over share links: which link a server takes and whether it can work.
#include "access/StoredLink.h"

#include "support/Fakes.h"

#include <gtest/gtest.h>

using namespace tavik;
using namespace tavik::test;
using namespace Qt::StringLiterals;

namespace {

Server named(const QString& name, const QString& address, const QString& countryCode = {})
{
    Server s;
    s.id = name;
    s.name = name;
    s.ipAddress = address;
    s.countryCode = countryCode;
    s.available = true;
    return s;
}

const QString vision = u"vless://id@lte.tavik.test:443?security=reality&flow=xtls-rprx-vision#LTE"_s;

} // namespace

TEST(StoredLinkTest, StoresTheLinkOrItsAlternativeAndKeepsTheServerIdOnlyBesideOne)
{
    struct Case {
        QString link;
        std::optional<QString> alternative;
        QString stored;
        std::optional<QString> serverId;
    };
    for (const auto& [link, alternative, expected, serverId] : {
             Case {u"vless://a"_s, u"vless://b"_s, u"vless://a"_s, u"s1"_s},
             Case {QString(), u"vless://b"_s, u"vless://b"_s, u"s1"_s},
             Case {QString(), QString(), QString(), std::nullopt},
             Case {QString(), std::nullopt, QString(), std::nullopt},
         }) {
        MemoryKeyValueStore preferences;
        preferences.set(StoredLink::kConnectionStringXhttp, u"old"_s);
        preferences.set(StoredLink::kCurrentKeyId, qint64(4));
        storeConnectionString(preferences, link, alternative, std::nullopt, u"s1"_s);
        EXPECT_EQ(preferences.string(StoredLink::kConnectionString), expected) << link.toStdString();
        EXPECT_EQ(preferences.string(StoredLink::kConnectionStringServerId), serverId) << link.toStdString();
        EXPECT_FALSE(preferences.value(StoredLink::kConnectionStringXhttp));
        EXPECT_EQ(preferences.integer(StoredLink::kCurrentKeyId), 4) << "a key id not given stays";
    }

    MemoryKeyValueStore preferences;
    storeConnectionString(preferences, u"vless://a"_s, std::nullopt, 12, std::nullopt);
    EXPECT_EQ(preferences.integer(StoredLink::kCurrentKeyId), 12);
    EXPECT_FALSE(preferences.value(StoredLink::kConnectionStringServerId));
}

TEST(StoredLinkTest, ReadsTheSecondLinkAsItStandsWhenTheFirstIsEmpty)
{
    MemoryKeyValueStore preferences;
    EXPECT_EQ(savedConnectionString(preferences), std::nullopt);
    preferences.set(StoredLink::kConnectionString, QString());
    preferences.set(StoredLink::kConnectionStringXhttp, QString());
    EXPECT_EQ(savedConnectionString(preferences), QString());
    preferences.set(StoredLink::kConnectionStringXhttp, u"vless://x"_s);
    EXPECT_EQ(savedConnectionString(preferences), u"vless://x"_s);
    preferences.set(StoredLink::kConnectionString, u"vless://a"_s);
    EXPECT_EQ(savedConnectionString(preferences), u"vless://a"_s);
}

TEST(StoredLinkTest, ALinkFitsAServerOfItsOwnProtocolAndAnAutomaticServerOnlyItsOwnLink)
{
    Server xhttp = named(u"nl"_s, u"1.2.3.4"_s);
    Server hysteria = xhttp;
    hysteria.transport = u"Hysteria"_s;
    Server grpc = xhttp;
    grpc.transport = u"grpc"_s;
    const Server autoWifi = named(u"auto-wifi"_s, u"1.2.3.4"_s);
    const Server autoLte = named(u"auto-lte"_s, u"1.2.3.4"_s);
    struct Case {
        QString link;
        std::optional<Server> server;
        bool fits;
    };
    for (const auto& [link, server, fits] : {
             Case {QString(), std::nullopt, true},
             Case {u"tavik-auto://lte"_s, autoLte, true},
             Case {u"tavik-auto://lte"_s, autoWifi, false},
             Case {u"vless://a@h:1"_s, autoWifi, false},
             Case {u"tavik-auto://wifi"_s, xhttp, false},
             Case {u"tavik-auto://other"_s, xhttp, true},
             Case {u"vless://a@h:1?type=xhttp"_s, xhttp, true},
             Case {u"HY2://a@h:1"_s, hysteria, true},
             Case {u"HY2://a@h:1"_s, xhttp, false},
             Case {u"vless://a@h:1?type=GRPC"_s, grpc, true},
             Case {u"vless://a@h:1?type=grpc"_s, xhttp, false},
         })
        EXPECT_EQ(linkMatchesServer(link, server), fits)
            << link.toStdString() << " for " << (server ? server->id : u"none"_s).toStdString();
}

TEST(StoredLinkTest, ARestrictedNetworkTakesOnlyModeExtrasOrVisionOverTcp)
{
    struct Case {
        QString link;
        bool restricted;
        bool usable;
    };
    for (const auto& [link, restricted, usable] : {
             Case {QString(), false, false},
             Case {QString(), true, false},
             Case {u"hy2://a@h:1"_s, false, true},
             Case {u"vless://a@h:1?type=xhttp&mode=packet-up"_s, true, true},
             Case {u"vless://a@h:1?type=xhttp&MODE=PACKET-UP"_s, true, false},
             Case {u"vless://a@h:1?security=reality&flow=xtls-rprx-vision"_s, true, true},
             Case {u"VLESS://a@h:1?SECURITY=REALITY&FLOW=XTLS-RPRX-VISION"_s, true, true},
             Case {u"vless://a@h:1?security=reality&flow=xtls-rprx-vision&type=ws"_s, true, false},
             Case {u"hy2://a@h:1"_s, true, false},
         })
        EXPECT_EQ(isLinkUsable(link, restricted), usable) << link.toStdString() << (restricted ? " restricted" : "");
}

TEST(StoredLinkTest, PicksTheServersPrimaryAndXhttpLinksFromTheSubscription)
{
    const Server nl = named(u"Amsterdam-2"_s, u"nl.tavik.test"_s);
    const QString plain = u"vless://id@nl.tavik.test:443?security=tls#NL"_s;
    const QString plain2 = u"vless://id@nl.tavik.test:8443?security=tls#NL 2"_s;
    const QString xhttp = u"vless://id@nl.tavik.test:443?type=xhttp#NL"_s;
    const QString other = u"vless://id@de.tavik.test:443#DE"_s;
    struct Case {
        QStringList links;
        SubscriptionLinkPair pair;
    };
    for (const auto& [links, pair] :
        {
            Case {{xhttp, plain}, {plain, xhttp}},
            Case {{plain, xhttp}, {plain, xhttp}},
            Case {{plain, plain2}, {plain, std::nullopt}},
            Case {{other}, {}},
            Case {{}, {}},
            // Another host of the same name by its remark: Amsterdam-2 and Amsterdam_node are both amsterdam.
            Case {
                {u"vless://id@203.0.113.9:443#nl%20amsterdam"_s}, {u"vless://id@203.0.113.9:443#nl%20amsterdam"_s, {}}},
            Case {{u"vless://id@nl.tavik.test.edge.test:443#x"_s}, {u"vless://id@nl.tavik.test.edge.test:443#x"_s, {}}},
            // gRPC and Hysteria2 links are never a server's primary or XHTTP link here.
            Case {{u"vless://id@nl.tavik.test:443?type=grpc"_s, u"hy2://id@nl.tavik.test:443"_s}, {}},
        })
        EXPECT_EQ(subscriptionLinks(nl, links), pair) << links.join(u' ').toStdString();
}

TEST(StoredLinkTest, NormalisesANameOnceForTheLinkChoiceAndTheDisplayNames)
{
    struct Case {
        QString name;
        QString normalized;
    };
    for (const auto& [name, normalized] : {
             Case {u"Amsterdam_node"_s, u"Amsterdam"_s},
             Case {u" Amsterdam-12"_s, u"Amsterdam"_s},
             Case {u"Paris-node-2"_s, u"Paris"_s},
             // A counter in digits of another script.
             Case {u"Amsterdam-\u0663"_s, u"Amsterdam"_s},
             Case {u"Node 5"_s, u"Node 5"_s},
             // Every space separator goes, as in the display names; a line break stays.
             Case {u"\u00a0Amsterdam\u2007"_s, u"Amsterdam"_s},
             Case {u"Amsterdam\n"_s, u"Amsterdam\n"_s},
         }) {
        EXPECT_EQ(normalizedCityName(name), normalized) << name.toStdString();
        // A repeat look-up gives the same answer from the memo.
        EXPECT_EQ(normalizedCityName(name), normalized) << name.toStdString();
    }
    // The remark names the server by its normalised name, which a no-break space around the name does not hide.
    const QString link = u"vless://id@203.0.113.9:443#nl%20amsterdam"_s;
    EXPECT_EQ(subscriptionLinks(named(u"Amsterdam-2\u00a0"_s, u"nl.tavik.test"_s), {link}).primary, std::nullopt);
    EXPECT_EQ(subscriptionLinks(named(u"\u00a0Amsterdam-2"_s, u"nl.tavik.test"_s), {link}).primary, link);
}

TEST(StoredLinkTest, MatchesTheCountryCodeOnlyAsAWholeWordAndOnlyAsItself)
{
    const Server de = named(u"Frankfurt"_s, u"de.tavik.test"_s, u"de"_s);
    const QString hidden = u"vless://id@203.0.113.1:443#hidden"_s;
    const QString fast = u"vless://id@203.0.113.2:443#de-1%20fast"_s;
    EXPECT_EQ(subscriptionLinks(de, {hidden, fast}).primary, fast);
    // A code with pattern characters must not turn into a pattern that matches everything, or fails to compile.
    for (const QString& code : {u".*"_s, u"d("_s}) {
        const Server odd = named(u"Frankfurt"_s, u"de.tavik.test"_s, code);
        EXPECT_EQ(subscriptionLinks(odd, {hidden}), SubscriptionLinkPair {}) << code.toStdString();
    }
    // Word edges are Unicode's: a letter of another script next to the code makes it part of a longer word.
    EXPECT_EQ(subscriptionLinks(de, {u"vless://id@203.0.113.4:443#%D0%BCde%D1%84"_s}), SubscriptionLinkPair {});
    const Server literal = named(u"Frankfurt"_s, u"de.tavik.test"_s, u"d.e"_s);
    EXPECT_EQ(subscriptionLinks(literal, {u"vless://id@203.0.113.3:443#dxe"_s}), SubscriptionLinkPair {});
}

TEST(StoredLinkTest, ABypassServerTakesOnlyLteVisionLinksAndPrefersXhttpWithModeExtras)
{
    Server lte = named(u"Moscow LTE"_s, u"lte.tavik.test"_s);
    lte.mobileBypass = true;
    const QString plainTls = u"vless://id@lte.tavik.test:443?security=tls#moscow"_s;
    const QString xhttp = u"vless://id@lte.tavik.test:443?type=xhttp#LTE"_s;
    const QString xhttpExtras = u"vless://id@lte.tavik.test:443?type=xhttp&mode=packet-up#LTE"_s;
    EXPECT_EQ(subscriptionLinks(lte, {plainTls}), SubscriptionLinkPair {});
    EXPECT_EQ(
        subscriptionLinks(lte, {plainTls, xhttp, xhttpExtras, vision}), (SubscriptionLinkPair {vision, xhttpExtras}));
    // Once both are found, later links are not looked at.
    EXPECT_EQ(subscriptionLinks(lte, {vision, xhttp, xhttpExtras}), (SubscriptionLinkPair {vision, xhttp}));
    EXPECT_EQ(subscriptionLinks(lte, {xhttpExtras, xhttp}).xhttp, xhttpExtras);

    Server hysteria = named(u"h"_s, u"HY.tavik.test"_s);
    hysteria.transport = u"HYSTERIA"_s;
    const QString hy = u"hysteria2://pw@hy.tavik.test:443"_s;
    EXPECT_EQ(subscriptionLinks(hysteria, {xhttp, hy}), (SubscriptionLinkPair {hy, std::nullopt}));
}
