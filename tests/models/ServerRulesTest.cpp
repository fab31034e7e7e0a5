#include "BuildSettings.h"
#include "models/Server.h"
#include "support/Fakes.h"

#include <gtest/gtest.h>

using namespace tavik;
using namespace Qt::StringLiterals;

namespace {

Server server(const QString& id, std::optional<QString> transport = std::nullopt,
    std::optional<QString> nodeId = std::nullopt, const QString& ipAddress = u"de1.tavik.test"_s)
{
    Server made;
    made.id = id;
    made.name = id;
    made.country = u"Germany"_s;
    made.countryCode = u"DE"_s;
    made.ipAddress = ipAddress;
    made.available = true;
    made.transport = std::move(transport);
    made.nodeId = std::move(nodeId);
    return made;
}

} // namespace

TEST(ServerReader, KeepsOptionalIrregularitiesAbsentAndFailsOnRequiredOnes)
{
    const QByteArray base = R"("name":"Frankfurt","country":"Germany","countryCode":"DE","ipAddress":"de1.test")";
    const auto read = [&](const QByteArray& extra) { return json::decode<Server>("{" + base + "," + extra + "}"); };
    const struct {
        const char* extra;
        std::optional<qint64> port;
    } ports[] = {
        {R"("id":1,"available":true,"port":"+8443")", 8443},
        {R"("id":1,"available":true,"port":"-5")", -5},
        {R"("id":1,"available":true,"port":" 443")", std::nullopt},
        {R"("id":1,"available":true,"port":"4 43")", std::nullopt},
        {R"("id":1,"available":true,"port":"")", std::nullopt},
        {R"("id":1,"available":true,"port":"+")", std::nullopt},
        {R"("id":1,"available":true,"port":443.5)", std::nullopt},
        {R"("id":1,"available":true,"port":"1e3")", std::nullopt},
        {R"("id":1,"available":true,"port":"99999999999999999999")", std::nullopt},
        {R"("id":1,"available":true,"port":null)", std::nullopt},
    };
    for (const auto& [extra, port] : ports)
        EXPECT_EQ(read(extra).port, port) << extra;

    for (const char* failing : {R"("id":4.5,"available":true)", R"("id":true,"available":true)", R"("available":true)",
             R"("id":1)", R"("id":1,"available":1)", R"("id":1,"available":true,"premium":"yes")",
             R"("id":1,"available":true,"city":7)"})
        EXPECT_THROW(read(failing), json::DecodeError) << failing;

    const Server lenient = read(R"("id":"s-1","available":true,"mobileBypass":"true","lteMethod":"2","crimeaOnly":
        "yes","manualOnly":true,"nodeId":[7],"city":null,"load":"12")");
    EXPECT_EQ(lenient.id, u"s-1"_s);
    EXPECT_FALSE(lenient.mobileBypass);
    EXPECT_EQ(lenient.lteMethod, std::nullopt);
    EXPECT_EQ(lenient.crimeaOnly, std::nullopt);
    EXPECT_EQ(lenient.manualOnly, true);
    EXPECT_EQ(lenient.nodeId, std::nullopt);
    EXPECT_EQ(lenient.city, std::nullopt);
    EXPECT_EQ(lenient.load, 12);
}

TEST(ServerRules, MobileBypassByFlagNameCityOrHost)
{
    ASSERT_EQ(settings::bypassHostFragments.size(), 2);
    const auto with = [](QString name, std::optional<QString> city, QString address, bool flagged) {
        Server each = server(u"s"_s, std::nullopt, std::nullopt, address);
        each.name = std::move(name);
        each.city = std::move(city);
        each.mobileBypass = flagged;
        return each;
    };
    const struct {
        Server subject;
        bool expected;
    } cases[] = {
        {with(u"Frankfurt"_s, u"lte-1"_s, u"de1.test"_s, false), true},
        {with(u"Charleston"_s, u"Walterboro"_s, u"us1.test"_s, false), true},
        {with(u"Delta"_s, std::nullopt, u"de1.test"_s, false), false},
        {with(u"Delta"_s, std::nullopt, u"de1.test"_s, true), true},
        {with(u"Berlin"_s, std::nullopt, u"x."_s + settings::bypassHostFragments[0].toUpper() + u"test"_s, false),
            true},
        {with(u"Berlin"_s, std::nullopt, u"x."_s + settings::bypassHostFragments[1] + u"test"_s, false), true},
    };
    for (const auto& [subject, expected] : cases)
        EXPECT_EQ(subject.isMobileBypass(), expected)
            << subject.name.toStdString() << " " << subject.ipAddress.toStdString();
}

TEST(ServerRules, MergedDropsTheOwnLabelOrTakesTheOtherIdentity)
{
    Server labelled = server(u"a"_s, u"hysteria"_s, u"n"_s, u"hy.test"_s);
    labelled.name = u"Amsterdam (XHTTP)"_s;
    labelled.transportLabel = u"XHTTP"_s;
    labelled.mobileBypass = true;
    labelled.lteMethod = 2;
    labelled.port = 8443;
    EXPECT_EQ(labelled.merged(std::nullopt).name, u"Amsterdam"_s);
    EXPECT_FALSE(labelled.merged(std::nullopt).mobileBypass);
    EXPECT_EQ(labelled.merged(std::nullopt).lteMethod, std::nullopt);
    EXPECT_EQ(labelled.merged(std::nullopt).transportLabel, std::nullopt);

    for (const char16_t* label : {u"", u"gRPC"}) {
        Server kept = labelled;
        kept.transportLabel = QString::fromUtf16(label);
        EXPECT_EQ(kept.merged(std::nullopt).name, u"Amsterdam (XHTTP)"_s);
    }

    Server base = server(u"n"_s, std::nullopt, u"n"_s, u"base.test"_s);
    base.name = u"Amsterdam"_s;
    base.city = u"Amsterdam"_s;
    base.premium = true;
    labelled.region = u"North Holland"_s;
    const Server merged = labelled.merged(base);
    EXPECT_EQ(merged.id, u"n"_s);
    EXPECT_EQ(merged.name, u"Amsterdam"_s);
    EXPECT_EQ(merged.city, u"Amsterdam"_s);
    EXPECT_EQ(merged.region, u"North Holland"_s);
    EXPECT_EQ(merged.premium, true);
    EXPECT_EQ(merged.ipAddress, u"hy.test"_s);
    EXPECT_EQ(merged.port, 8443);
    EXPECT_EQ(merged.transport, u"hysteria"_s);
}

TEST(ServerRules, ProtocolFallbackFindsTheNodesNextVariantUnderTheBaseId)
{
    const QList<Server> catalogue = {
        server(u"n"_s, std::nullopt, u"n"_s, u"base.test"_s),
        server(u"n-hy"_s, u"hysteria"_s, u"n"_s, u"hy.test"_s),
        server(u"n-grpc"_s, u"grpc"_s, u"n"_s, u"grpc.test"_s),
        server(u"lone"_s, std::nullopt, std::nullopt, u"lone.test"_s),
    };
    const Server& base = catalogue[0];
    Server bypass = base;
    bypass.mobileBypass = true;
    const struct {
        Server failed;
        ProtocolPreference preference;
        const char16_t* expected;
    } cases[] = {
        // auto is hysteria2, xhttp, grpc: after XHTTP only gRPC is left.
        {base, ProtocolPreference::automatic, u"grpc.test"},
        {catalogue[1].merged(base), ProtocolPreference::automatic, u"base.test"},
        // grpc is grpc, xhttp, hysteria2: nothing follows Hysteria2.
        {catalogue[1].merged(base), ProtocolPreference::grpc, u"<none>"},
        {catalogue[2].merged(base), ProtocolPreference::grpc, u"base.test"},
        {base, ProtocolPreference::grpc, u"hy.test"},
        // The only match is the failed server itself, over the same protocol.
        {catalogue[3], ProtocolPreference::grpc, u"<none>"},
        {bypass, ProtocolPreference::automatic, u"<none>"},
    };
    const QSet<QString> grpc {u"grpc.test:443"_s};
    for (const auto& [failed, preference, expected] : cases) {
        const auto next = failed.protocolFallback(catalogue, preference, grpc, std::nullopt);
        EXPECT_EQ(next ? next->ipAddress : u"<none>"_s, QString::fromUtf16(expected))
            << failed.ipAddress.toStdString() << " " << rawValue(preference).toStdString();
        if (next)
            EXPECT_EQ(next->id, u"n"_s);
    }
}

TEST(EndpointReaders, VlessIsUnknownUntilStoredGrpcIsEmpty)
{
    test::FakeAppGroup group;
    EXPECT_EQ(vpnVlessEndpoints(group.suite()), std::nullopt);
    EXPECT_EQ(vpnGrpcEndpoints(group.suite()), QSet<QString> {});

    group.store.set(u"vpn_vless_endpoints"_s, QStringList {});
    group.store.set(u"vpn_grpc_endpoints"_s, QStringList {});
    EXPECT_EQ(vpnVlessEndpoints(group.suite()), QSet<QString> {});
    EXPECT_EQ(vpnGrpcEndpoints(group.suite()), QSet<QString> {});

    group.store.set(u"vpn_vless_endpoints"_s, QStringList {u"a.test:443"_s, u"a.test:443"_s, u"b.test:8443"_s});
    group.store.set(u"vpn_grpc_endpoints"_s, QStringList {u"g.test:443"_s});
    EXPECT_EQ(vpnVlessEndpoints(group.suite()), (QSet<QString> {u"a.test:443"_s, u"b.test:8443"_s}));
    EXPECT_EQ(vpnGrpcEndpoints(group.suite()), QSet<QString> {u"g.test:443"_s});

    group.store.set(u"vpn_vless_endpoints"_s, QVariantList {u"a.test:443"_s, qint64(1)});
    group.store.set(u"vpn_grpc_endpoints"_s, u"g.test:443"_s);
    EXPECT_EQ(vpnVlessEndpoints(group.suite()), std::nullopt);
    EXPECT_EQ(vpnGrpcEndpoints(group.suite()), QSet<QString> {});

    group.suiteAvailable = false;
    EXPECT_EQ(vpnVlessEndpoints(group.suite()), std::nullopt);
    EXPECT_EQ(vpnGrpcEndpoints(group.suite()), QSet<QString> {});
}
