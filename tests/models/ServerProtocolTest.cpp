#include "models/ServerProtocol.h"

#include "models/LinkComponents.h"
#include "models/ProtocolPreference.h"
#include "support/Fakes.h"

#include <gtest/gtest.h>

using namespace tavik;
using namespace Qt::StringLiterals;

namespace {

QString text(const std::optional<QString>& value)
{
    return value.value_or(u"<none>"_s);
}

} // namespace

TEST(LinkProtocol, FollowsTheSchemeThenTheFirstTypeItem)
{
    const struct {
        const char16_t* link;
        ServerProtocol expected;
    } cases[] = {
        {u"hy2://pass@h.test:443?type=grpc", ServerProtocol::hysteria2},
        {u"HYSTERIA2://pass@h.test", ServerProtocol::hysteria2},
        {u"vless://id@h.test:443?type=GRPC&security=reality", ServerProtocol::grpc},
        {u"vless://id@h.test:443?Type=grpc", ServerProtocol::xhttp},
        {u"vless://id@h.test:443?type=grpc&type=xhttp", ServerProtocol::grpc},
        {u"vless://id@h.test:443?type=xhttp&type=grpc", ServerProtocol::xhttp},
        {u"trojan://secret@h.test:443?type=grpc", ServerProtocol::grpc},
        {u"vless://id@h.test:443?type=gr%70c", ServerProtocol::grpc},
        {u"vless://id@h.test:443?type", ServerProtocol::xhttp},
        // A stray percent sign spoils the whole link, so nothing in it counts.
        {u"vless://id@h.test:443?type=grpc&x=%zz", ServerProtocol::xhttp},
        {u"not a link?type=grpc", ServerProtocol::xhttp},
    };
    for (const auto& [link, expected] : cases)
        EXPECT_EQ(protocolForLink(QString::fromUtf16(link)), expected) << QString::fromUtf16(link).toStdString();
}

TEST(LinkProtocol, TransportTextsMatchWholeWordsInAnyCase)
{
    EXPECT_EQ(protocolForTransport(u"HysTeria"_s), ServerProtocol::hysteria2);
    EXPECT_EQ(protocolForTransport(u"hysteria2"_s), ServerProtocol::xhttp);
    EXPECT_EQ(protocolForTransport(u"gRPC"_s), ServerProtocol::grpc);
    EXPECT_EQ(protocolForTransport(u"grpc-tls"_s), ServerProtocol::xhttp);
    EXPECT_EQ(protocolForTransport(u""_s), ServerProtocol::xhttp);
    EXPECT_EQ(protocolForTransport(std::nullopt), ServerProtocol::xhttp);
    EXPECT_EQ(fromRawValue<ServerProtocol>(u"Grpc"), std::nullopt);
}

TEST(LinkProtocol, QueryValuesArePercentDecodedAndNeedAnEqualsSign)
{
    const QString link = u"vless://id@h.test?path=%2Fws%3Fed%3D2048&empty=&bare&plus=a+b#Remark 🇩🇪 %"_s;
    EXPECT_EQ(text(queryItemValue(u"path"_s, link)), u"/ws?ed=2048"_s);
    EXPECT_EQ(text(queryItemValue(u"empty"_s, link)), u""_s);
    EXPECT_EQ(text(queryItemValue(u"bare"_s, link)), u"<none>"_s);
    EXPECT_EQ(text(queryItemValue(u"plus"_s, link)), u"a+b"_s);
    EXPECT_EQ(text(queryItemValue(u"missing"_s, link)), u"<none>"_s);
    EXPECT_EQ(text(queryItemValue(u"path"_s, u"vless://id@h.test"_s)), u"<none>"_s);
}

TEST(LinkComponentsParser, NeverReadsPastTheEndOfHostileLinks)
{
    // Every prefix of these links is parsed, so that each escape, bracket and port ends at every possible place.
    const QStringList links = {
        u"hysteria2://us%65r:p%40ss@[2001:db8::1]:8443/p%41th?sni=a%2Eb&alpn=h3,h2#fr%ag"_s,
        u"vless://id@Host.EXAMPLE:99999?type=grpc"_s,
        u"a://%%%@@[[]]::?&&==##%"_s,
        QString::fromUtf16(u"vless://id@h.test?remark=\xD83C\xDDE9\xD83C"),
        QString::fromUtf16(u"vless://id@h.test?q=\xDDE9\xD83C#\xD83C"),
    };
    for (const QString& link : links)
        for (qsizetype length = 0; length <= link.size(); ++length)
            (void)LinkComponents::parse(QStringView(link).first(length));

    const auto full = LinkComponents::parse(links[0]);
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ(full->host, u"2001:db8::1"_s);
    EXPECT_EQ(full->port, 8443);
    EXPECT_EQ(full->percentEncodedUser, u"us%65r"_s);
    EXPECT_EQ(full->percentEncodedPassword, u"p%40ss"_s);
}

TEST(LinkComponentsParser, RejectsWhatTheSyntaxDoesNotAllow)
{
    for (const char16_t* link : {u"vless://id@h.test:99999", u"vless://id@h.test:44a", u"vless://id@h test:443",
             u"vless://i@d@h.test", u"vless://id@[::1", u"vless://id@[::1]x", u"vless://id@h.test?x=%4",
             u"vless://id@h.test?x=%C3%28", u"1vless://id@h.test", u"vl ess://id@h.test", u"vless://id@h.test/a b"})
        EXPECT_FALSE(LinkComponents::parse(QString::fromUtf16(link))) << QString::fromUtf16(link).toStdString();

    const auto relative = LinkComponents::parse(u"//Mixed.Case:80"_s);
    ASSERT_TRUE(relative.has_value());
    EXPECT_EQ(relative->scheme, u""_s);
    EXPECT_EQ(relative->host, u"Mixed.Case"_s);
    EXPECT_EQ(relative->port, 80);
    EXPECT_FALSE(relative->queryItems.has_value());
}

TEST(GrpcLink, MatchesTheHostInAnyCaseAndThePortWith443ForNone)
{
    const QStringList links = {
        u"hy2://pass@grpc.test:443?type=grpc"_s,
        u"vless://id@grpc.test:8443?type=xhttp"_s,
        u"vless://a@GRPC.test:8443?type=grpc"_s,
        u"vless://b@grpc.test?type=grpc"_s,
    };
    EXPECT_EQ(text(grpcLink(u"Grpc.Test"_s, std::nullopt, links)), links[2]);
    EXPECT_EQ(text(grpcLink(u"grpc.test"_s, 8443, links)), links[2]);
    EXPECT_EQ(text(grpcLink(u"grpc.test"_s, 443, links)), links[3]);
    EXPECT_EQ(text(grpcLink(u"grpc.test"_s, 2053, links)), u"<none>"_s);
    EXPECT_EQ(text(grpcLink(u"other.test"_s, std::nullopt, links)), u"<none>"_s);
}

TEST(EndpointLists, KeysAreLowerCasedWith443AndListedOnceInFirstSeenOrder)
{
    const QStringList links = {
        u"vless://a@B.test:443?type=xhttp"_s,
        u"vless://a@b.TEST?security=reality"_s,
        u"VLESS://a@c.test:2053"_s,
        u"vless://a@g.test:8443?type=grpc"_s,
        u"trojan://p@t.test:443?type=grpc"_s,
        u"trojan://p@u.test:443"_s,
        u"hy2://p@h.test:443"_s,
        u"vless://a@:443"_s,
        u"vless://a@bad host:443"_s,
    };
    EXPECT_EQ(endpointKeys({u"hy2://p@H.test"_s, u"hy2://q@h.test:443"_s}), QStringList {u"h.test:443"_s});
    EXPECT_EQ(vlessEndpoints(links), (QStringList {u"b.test:443"_s, u"c.test:2053"_s}));
    EXPECT_EQ(grpcEndpoints(links), (QStringList {u"g.test:8443"_s, u"t.test:443"_s}));
    EXPECT_EQ(endpointKey(u"Example.COM"_s, std::nullopt), u"example.com:443"_s);
}

TEST(ProtocolOrder, RemainingProtocolsFollowTheFirstOccurrence)
{
    using enum ServerProtocol;
    EXPECT_EQ(protocolsAfter(grpc, protocolOrder(ProtocolPreference::grpc)), (QList {xhttp, hysteria2}));
    EXPECT_EQ(protocolsAfter(hysteria2, protocolOrder(ProtocolPreference::grpc)), QList<ServerProtocol> {});
    EXPECT_EQ(protocolsAfter(hysteria2, {xhttp, grpc}), (QList {xhttp, grpc}));
    EXPECT_EQ(protocolOrder(ProtocolPreference::automatic), (QList {hysteria2, xhttp, grpc}));
    EXPECT_EQ(protocolOrder(ProtocolPreference::xhttp), (QList {xhttp, hysteria2, grpc}));
    EXPECT_EQ(protocolOrder(ProtocolPreference::hysteria2), (QList {hysteria2, xhttp, grpc}));
}

TEST(ProtocolPreferenceStore, LoadsOnlyTheChoicesStillOffered)
{
    const struct {
        std::optional<QVariant> stored;
        ProtocolPreference expected;
    } cases[] = {
        {std::nullopt, ProtocolPreference::automatic},
        {QVariant(u"grpc"_s), ProtocolPreference::grpc},
        {QVariant(u"hysteria2"_s), ProtocolPreference::hysteria2},
        {QVariant(u"auto"_s), ProtocolPreference::automatic},
        {QVariant(u"xhttp"_s), ProtocolPreference::automatic},
        {QVariant(u"XHTTP"_s), ProtocolPreference::automatic},
        {QVariant(u"hysteria"_s), ProtocolPreference::automatic},
        {QVariant(u"GRPC"_s), ProtocolPreference::automatic},
        {QVariant(qint64(3)), ProtocolPreference::automatic},
    };
    for (const auto& [stored, expected] : cases) {
        test::MemoryKeyValueStore suite;
        if (stored)
            suite.setValue(kProtocolPreference, *stored);
        EXPECT_EQ(loadProtocolPreference(&suite), expected) << stored.value_or(QVariant()).toString().toStdString();
    }
    EXPECT_EQ(loadProtocolPreference(nullptr), ProtocolPreference::automatic);
}

TEST(ProtocolPreferenceStore, SavesTheRawTextAndNothingWithoutASuite)
{
    test::MemoryKeyValueStore suite;
    saveProtocolPreference(ProtocolPreference::automatic, &suite);
    EXPECT_EQ(suite.string(kProtocolPreference), u"auto"_s);
    saveProtocolPreference(ProtocolPreference::xhttp, &suite);
    EXPECT_EQ(suite.string(kProtocolPreference), u"xhttp"_s);
    EXPECT_EQ(loadProtocolPreference(&suite), ProtocolPreference::automatic);
    saveProtocolPreference(ProtocolPreference::grpc, nullptr);
}

TEST(ProtocolPicker, OffersGrpcOnlyWhenAvailableOrChosen)
{
    using enum ProtocolPreference;
    EXPECT_EQ(selectableCases(false, hysteria2), (QList {automatic, hysteria2}));
    EXPECT_EQ(selectableCases(false, grpc), (QList {automatic, hysteria2, grpc}));
    EXPECT_EQ(selectableCases(true, xhttp), (QList {automatic, hysteria2, grpc}));
}
