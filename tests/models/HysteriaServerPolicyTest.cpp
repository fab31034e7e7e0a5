#include "models/HysteriaServerPolicy.h"

#include <gtest/gtest.h>

using namespace tavik;
using namespace Qt::StringLiterals;
using enum ServerProtocol;

namespace {

Server server(
    const QString& id, std::optional<QString> transport, std::optional<QString> nodeId, const QString& ipAddress = {})
{
    Server made;
    made.id = id;
    made.name = id;
    made.country = u"Netherlands"_s;
    made.countryCode = u"NL"_s;
    made.ipAddress = ipAddress.isEmpty() ? id + u".test"_s : ipAddress;
    made.available = true;
    made.transport = std::move(transport);
    made.nodeId = std::move(nodeId);
    return made;
}

// Each visible server as "id@address", which shows both whose identity it carries and where it connects.
QStringList shown(const QList<Server>& servers)
{
    QStringList texts;
    for (const Server& each : servers)
        texts.append(each.id + u'@' + each.ipAddress);
    return texts;
}

// Node N: A is the base (its id is the node's), B its Hysteria2 record, C its gRPC record.
const QList<Server> nodeN = {
    server(u"N"_s, std::nullopt, u"N"_s, u"a.test"_s),
    server(u"B"_s, u"hysteria"_s, u"N"_s, u"b.test"_s),
    server(u"C"_s, u"grpc"_s, u"N"_s, u"c.test"_s),
};

} // namespace

TEST(HysteriaServerPolicy, ShowsANodeOnceOverTheFirstOfferedProtocol)
{
    const struct {
        QList<ServerProtocol> protocols;
        bool keepBaseFallback;
        std::optional<QSet<QString>> vless;
        QSet<QString> grpc;
        QStringList expected;
    } cases[] = {
        {{hysteria2, xhttp, grpc}, true, QSet {u"a.test:443"_s}, {}, {u"N@b.test"_s}},
        {{xhttp, hysteria2, grpc}, true, QSet {u"a.test:443"_s}, {}, {u"N@a.test"_s}},
        {{grpc, xhttp, hysteria2}, true, QSet {u"a.test:443"_s}, {}, {u"N@a.test"_s}},
        {{grpc, xhttp, hysteria2}, true, QSet {u"a.test:443"_s}, {u"c.test:443"_s}, {u"N@c.test"_s}},
        {{xhttp, grpc}, true, QSet<QString> {}, {}, {u"N@a.test"_s}},
        {{xhttp, grpc}, false, QSet<QString> {}, {}, {}},
        // Nothing stored for VLESS yet: every base record counts as offered.
        {{xhttp, grpc}, false, std::nullopt, {}, {u"N@a.test"_s}},
        {{}, true, std::nullopt, {}, {}},
    };
    for (const auto& [protocols, keep, vless, grpcKeys, expected] : cases)
        EXPECT_EQ(shown(HysteriaServerPolicy::visibleServers(nodeN, protocols, keep, grpcKeys, vless)), expected)
            << shown(HysteriaServerPolicy::visibleServers(nodeN, protocols, keep, grpcKeys, vless))
                   .join(u',')
                   .toStdString();
}

TEST(HysteriaServerPolicy, PassesThroughWhatBelongsToNoNode)
{
    Server bypass = server(u"L"_s, std::nullopt, u"N"_s);
    bypass.mobileBypass = true;
    const QList<Server> servers = {
        bypass,
        server(u"S1"_s, u"SS"_s, u"N"_s),
        server(u"S2"_s, u"Shadowsocks"_s, std::nullopt),
        server(u"G"_s, u"grpc"_s, std::nullopt),
        server(u"H"_s, u"hysteria"_s, u""_s),
        server(u"X"_s, std::nullopt, std::nullopt),
        server(u"B"_s, u"hysteria"_s, u"N"_s),
    };
    EXPECT_EQ(shown(HysteriaServerPolicy::visibleServers(servers, {}, true, {u"g.test:443"_s}, std::nullopt)),
        (QStringList {u"L@L.test"_s, u"S1@S1.test"_s, u"S2@S2.test"_s, u"H@H.test"_s, u"X@X.test"_s}));
    // The bypass and Shadowsocks records lend nothing to node N: B is merged with no base.
    EXPECT_EQ(shown(HysteriaServerPolicy::visibleServers(servers, {hysteria2}, true, {}, std::nullopt)).last(),
        u"B@B.test"_s);
}

TEST(HysteriaServerPolicy, MatchesEndpointsWithoutRegardToCaseAndWith443ForNoPort)
{
    Server upper = server(u"N"_s, std::nullopt, u"N"_s, u"A.TEST"_s);
    Server grpcVariant = server(u"C"_s, u"GRPC"_s, u"N"_s, u"C.Test"_s);
    grpcVariant.port = 8443;
    const QList<Server> servers = {upper, grpcVariant};
    EXPECT_TRUE(HysteriaServerPolicy::traits(upper, {}, QSet {u"a.test:443"_s}).usable);
    EXPECT_FALSE(HysteriaServerPolicy::traits(upper, {}, QSet {u"a.test:8443"_s}).usable);
    EXPECT_TRUE(HysteriaServerPolicy::traits(grpcVariant, {u"c.test:8443"_s}, std::nullopt).usable);
    EXPECT_FALSE(HysteriaServerPolicy::traits(grpcVariant, {}, std::nullopt).usable);
    EXPECT_EQ(shown(HysteriaServerPolicy::visibleServers(servers, {grpc}, false, {u"c.test:8443"_s}, QSet<QString> {})),
        QStringList {u"N@C.Test"_s});
}

TEST(HysteriaServerPolicy, ChoosesTheBaseAndTheFirstUsableRecordOfEachProtocol)
{
    // The base is the base record whose id is the node's, even when it is unusable and listed late.
    const QList<Server> servers = {
        server(u"A1"_s, std::nullopt, u"N"_s),
        server(u"H1"_s, u"hysteria"_s, u"N"_s),
        server(u"H2"_s, u"Hysteria"_s, u"N"_s),
        server(u"A2"_s, u"xhttp"_s, u"N"_s),
        server(u"N"_s, std::nullopt, u"N"_s, u"own.test"_s),
    };
    const QSet<QString> vless {u"a1.test:443"_s, u"a2.test:443"_s};
    const auto hysteriaFirst = HysteriaServerPolicy::visibleServers(servers, {hysteria2, xhttp}, true, {}, vless);
    EXPECT_EQ(shown(hysteriaFirst), QStringList {u"N@H1.test"_s});
    EXPECT_EQ(hysteriaFirst.first().transport, u"hysteria"_s);
    EXPECT_EQ(shown(HysteriaServerPolicy::visibleServers(servers, {xhttp, hysteria2}, true, {}, vless)),
        (QStringList {u"A1@A1.test"_s, u"A2@A2.test"_s}));

    // Without any base record the Hysteria2 record shows as it is, less its label.
    Server labelled = server(u"H"_s, u"hysteria"_s, u"M"_s);
    labelled.name = u"Oslo (Hysteria)"_s;
    labelled.transportLabel = u"Hysteria"_s;
    const auto alone = HysteriaServerPolicy::visibleServers({labelled}, {hysteria2}, true, {}, std::nullopt);
    ASSERT_EQ(alone.size(), 1);
    EXPECT_EQ(alone.first().id, u"H"_s);
    EXPECT_EQ(alone.first().name, u"Oslo"_s);
}

TEST(HysteriaServerPolicy, LeavesOutLaterMembersOnceTheNodeIsShown)
{
    const QList<Server> servers = {
        server(u"H"_s, u"hysteria"_s, u"N"_s),
        server(u"X"_s, std::nullopt, std::nullopt),
        server(u"N"_s, std::nullopt, u"N"_s),
        server(u"C"_s, u"grpc"_s, u"N"_s),
    };
    EXPECT_EQ(shown(HysteriaServerPolicy::visibleServers(
                  servers, {hysteria2, grpc, xhttp}, true, {u"c.test:443"_s}, std::nullopt)),
        (QStringList {u"N@H.test"_s, u"X@X.test"_s}));
}
