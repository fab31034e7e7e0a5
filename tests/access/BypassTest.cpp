// LTE bypass servers: the carrier's plan, the order of the servers, the candidates for the tunnel service and the
// ranking of the automatic LTE fallback.
#include "AccessFixture.h"
#include "access/BypassServers.h"

#include <QJsonDocument>

using namespace tavik;
using namespace tavik::test;
using namespace Qt::StringLiterals;

namespace {

QStringList ids(const QList<Server>& servers)
{
    QStringList result;
    for (const Server& s : servers)
        result.append(s.id);
    return result;
}

Server pinged(const QString& id, std::optional<qint64> pingMs)
{
    Server s;
    s.id = id;
    s.name = id;
    s.ipAddress = id + u".tavik.test"_s;
    s.pingMs = pingMs;
    s.available = true;
    s.mobileBypass = true;
    return s;
}

class Bypass : public AccessTest {
protected:
    QJsonArray candidates() const
    {
        const auto data = group.store.data(AccessConfiguration::kBypassCandidates);
        return data ? QJsonDocument::fromJson(*data).array() : QJsonArray();
    }
};

} // namespace

TEST(BypassOrder, FollowsThePlanElseTheLatency)
{
    const QList<Server> servers {pinged(u"A"_s, 90), pinged(u"B"_s, std::nullopt), pinged(u"C"_s, 40)};
    const PingLookup measured
        = [](const QString& id) { return id == u"B"_s ? std::optional<qint64>(10) : std::nullopt; };
    struct Case {
        QStringList order;
        QStringList expected;
    };
    for (const auto& [order, expected] : {
             Case {{u"B"_s, u"A"_s}, {u"B"_s, u"A"_s}},
             Case {{u"A"_s, u"B"_s, u"A"_s}, {u"A"_s, u"B"_s}},
             Case {{u"X"_s}, {u"B"_s, u"C"_s, u"A"_s}},
             Case {{}, {u"B"_s, u"C"_s, u"A"_s}},
         })
        EXPECT_EQ(ids(orderServers(servers, order, measured)), expected) << order.join(u',').toStdString();

    // Servers without any latency keep their order, after those with one.
    const QList<Server> unmeasured {pinged(u"P"_s, std::nullopt), pinged(u"Q"_s, std::nullopt), pinged(u"R"_s, 5)};
    EXPECT_EQ(ids(orderServers(unmeasured, {}, {})), (QStringList {u"R"_s, u"P"_s, u"Q"_s}));
}

TEST(BypassOrder, RanksTheAutomaticLteFallbackByMethodAndPutsItsOwnHostLast)
{
    struct Case {
        QString label;
        int rank;
    };
    for (const auto& [label, rank] : {
             Case {u"Мегафон способ 3"_s, 1},
             Case {u"LTE method1"_s, 0},
             Case {u"3 способ"_s, 1},
             Case {u"СПОСОБ 1"_s, 0},
             Case {u"method 2"_s, 2},
             Case {u"Amsterdam"_s, 2},
             // White space of any kind between the word and the number.
             Case {u"способ\u00a01"_s, 0},
             Case {u"3\u2009method"_s, 1},
         })
        EXPECT_EQ(methodRank(label), rank) << label.toStdString();

    Server sameHost = pinged(u"auto-host"_s, {});
    sameHost.ipAddress = u"1.1.1.1"_s;
    Server third = pinged(u"third"_s, {});
    third.port = 8443;
    Server first = pinged(u"first"_s, {});
    Server crimea = pinged(u"crimea"_s, {});
    Server almost = pinged(u"Кры"_s, {});
    Server excluded = pinged(u"excluded"_s, {});
    excluded.ipAddress = u"9.9.9.9"_s;
    const QHash<QString, QString> labels {
        {u"third.tavik.test:8443"_s, u"способ 3"_s},
        {u"first.tavik.test:443"_s, u"Method 1"_s},
        {u"crimea.tavik.test:443"_s, u"CRIMEA 1 method"_s},
        {u"1.1.1.1:443"_s, u"method 1"_s},
    };
    const QList<Server> servers {sameHost, third, almost, first, crimea, excluded};
    EXPECT_EQ(ids(filterServerCandidates(servers, u"1.1.1.1"_s, labels, u"9.9.9.9"_s)),
        (QStringList {u"first"_s, u"third"_s, u"Кры"_s, u"auto-host"_s}));
    Server crimean = pinged(u"Поезд в крым"_s, {});
    EXPECT_TRUE(filterServerCandidates({crimean}, std::nullopt, {}, {}).isEmpty());
}

TEST_F(Bypass, KeepsTheCarriersPlanAndAsksForTheCarrierOnlyWhileDisconnected)
{
    bypassPlan.save({u"B"_s, u"A"_s}, u"MTS"_s);
    clock.advance(std::chrono::seconds(10));
    bypassPlan.save({}, u""_s);
    EXPECT_EQ(bypassPlan.storedCarrier(), u"MTS"_s);
    EXPECT_EQ(group.store.number(BypassPlanStore::carrierAtKey), 1767225600.0);

    reply(u"/user/network/whoami"_s, QJsonObject {{u"success"_s, true}, {u"carrier"_s, u"Beeline"_s}});
    for (const VPNStatus status :
        {VPNStatus::connecting, VPNStatus::connected, VPNStatus::disconnecting, VPNStatus::error}) {
        state.currentStatus = status;
        drive(access.refreshBypassPlan());
    }
    EXPECT_EQ(requests(u"/user/network/whoami"_s), 0);

    state.currentStatus = VPNStatus::disconnected;
    state.onCellular = true;
    drive(access.refreshBypassPlan());
    EXPECT_EQ(http.sent.last().url.query(), u"network_type=cellular"_s);
    EXPECT_EQ(bypassPlan.storedCarrier(), u"Beeline"_s);
    EXPECT_EQ(bypassPlan.storedOrder(), (QStringList {u"B"_s, u"A"_s})) << "the carrier alone leaves the plan";
    EXPECT_EQ(group.store.number(BypassPlanStore::carrierAtKey), 1767225610.0);

    group.suiteAvailable = false;
    EXPECT_TRUE(bypassPlan.storedOrder().isEmpty());
}

TEST_F(Bypass, OffersTheTunnelTheBypassServersWithTheirResolvedAddresses)
{
    Server one = pinged(u"one"_s, 20);
    one.ipAddress = u"192.88.99.1"_s;
    Server two = pinged(u"two"_s, 30);
    two.ipAddress = u"192.88.99.2"_s;
    Server regular = pinged(u"regular"_s, 1);
    regular.mobileBypass = false;
    catalogue.list = {regular, two, one};
    const QString oneLink = u"vless://id@192.88.99.1:443?type=xhttp&mode=packet-up#LTE"_s;
    const QString twoLink = u"vless://id@192.88.99.2:443?type=xhttp#LTE"_s;

    // Without subscription links there is nothing to offer, whatever the catalogue holds.
    group.store.set(AccessConfiguration::kBypassCandidates, QByteArray("[]"));
    drive(access.updateBypassCandidates());
    EXPECT_FALSE(group.store.value(AccessConfiguration::kBypassCandidates));

    state.kept.cachedSubscriptionLinks = {oneLink, twoLink};
    EXPECT_EQ(ids(access.lteBypassServers()), (QStringList {u"one"_s, u"two"_s}));
    bypassPlan.save({u"two"_s}, std::nullopt);
    EXPECT_EQ(ids(access.lteBypassServers()), QStringList {u"two"_s});
    bypassPlan.save({u"two"_s, u"one"_s}, std::nullopt);

    // The link host is an address already; a reserved answer would have fallen back to the catalogue's.
    drive(access.updateBypassCandidates());
    const QJsonArray written = candidates();
    ASSERT_EQ(written.size(), 2);
    EXPECT_EQ(
        written[0].toObject(), (QJsonObject {{u"connection_string"_s, twoLink}, {u"server_ip"_s, u"192.88.99.2"_s}}));
    EXPECT_EQ(written[1].toObject().value(u"server_ip"_s), u"192.88.99.1"_s);
}

TEST_F(Bypass, ACandidateWhoseHostResolvesToAReservedAddressKeepsItsCatalogueAddress)
{
    Server lte = pinged(u"lte"_s, 20);
    lte.ipAddress = u"192.88.99.3"_s;
    Server named = pinged(u"named"_s, 30);
    named.ipAddress = u"192.88.99.4"_s;
    catalogue.list = {lte, named};
    state.kept.cachedSubscriptionLinks = {
        u"vless://id@lte-a.tavik.test:443?type=xhttp#lte"_s, u"vless://id@lte-b.tavik.test:443?type=xhttp#named lte"_s};
    resolver.answers.insert(u"lte-a.tavik.test"_s, {QHostAddress(u"10.0.0.5"_s)});
    resolver.answers.insert(u"lte-b.tavik.test"_s, {QHostAddress(u"192.88.99.40"_s)});
    drive(access.updateBypassCandidates());
    const QJsonArray written = candidates();
    ASSERT_EQ(written.size(), 2);
    EXPECT_EQ(written[0].toObject().value(u"server_ip"_s), u"192.88.99.3"_s);
    EXPECT_EQ(written[1].toObject().value(u"server_ip"_s), u"192.88.99.40"_s);
}
