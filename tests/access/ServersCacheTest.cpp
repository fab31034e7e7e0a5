#include "access/ServersCache.h"

#include "CatalogueFixture.h"
#include "models/ProtocolPreference.h"

using namespace tavik;
using namespace tavik::test;
using namespace Qt::StringLiterals;

namespace {

class Catalogue : public CatalogueTest {
protected:
    std::unique_ptr<ServersCache> open() { return std::make_unique<ServersCache>(api, preferences, group, clock); }
    bool refresh(ServersCache& cache) { return call(cache.refresh()); }

    std::optional<QStringList> widgetEntries()
    {
        const auto data = group.store.data(ServersCache::kWidgetServers);
        if (!data)
            return std::nullopt;
        return entries(json::decode<QList<Server>>(*data));
    }

    // A catalogue that synced once: two servers, one manual server, one country.
    std::unique_ptr<ServersCache> synced()
    {
        answerServers(
            {serverJson(u"a"_s), serverJson(u"b"_s)}, {{u"manualServers"_s, QJsonArray {serverJson(u"m"_s)}}});
        answerCountries({u"DE"_s});
        auto cache = open();
        EXPECT_TRUE(refresh(*cache));
        return cache;
    }
};

TEST_F(Catalogue, StartsEmptyAndKeepsWhatARefreshBroughtForTheNextLaunch)
{
    const auto first = open();
    EXPECT_TRUE(first->servers().isEmpty());
    EXPECT_TRUE(first->countries().isEmpty());
    EXPECT_FALSE(first->lastSyncedAt());
    EXPECT_FALSE(widgetEntries()) << "nothing reaches the widgets before a refresh";

    QSignalSpy plans(first.get(), &ServersCache::bypassPlanArrived);
    answerServers({serverJson(u"a"_s), serverJson(u"bypass"_s)},
        {{u"manualServers"_s, QJsonArray {serverJson(u"m"_s)}}, {u"bypassPlan"_s, QJsonArray {u"bypass"_s}},
            {u"carrier"_s, u"MTS"_s}});
    answerCountries({u"DE"_s, u"NL"_s});
    EXPECT_TRUE(refresh(*first));
    EXPECT_EQ(entries(first->servers()), (QStringList {u"a"_s, u"bypass"_s}));
    EXPECT_EQ(widgetEntries(), (QStringList {u"a"_s, u"bypass"_s}));
    ASSERT_EQ(plans.size(), 1);
    EXPECT_EQ(plans[0][0].toStringList(), QStringList {u"bypass"_s});
    EXPECT_EQ(plans[0][1].value<std::optional<QString>>(), u"MTS"_s);

    ASSERT_TRUE(first->lastSyncedAt());
    EXPECT_LE(first->lastSyncedAt()->msecsTo(clock.now()), 1000);
    const QDateTime syncedAt = *first->lastSyncedAt();
    clock.advance(std::chrono::minutes(5));
    const auto next = open();
    EXPECT_EQ(entries(next->rawServers()), (QStringList {u"a"_s, u"bypass"_s}));
    EXPECT_EQ(entries(next->servers()), (QStringList {u"a"_s, u"bypass"_s}));
    EXPECT_EQ(entries(next->manualServers()), QStringList {u"m"_s});
    EXPECT_EQ(next->countries().size(), 2);
    EXPECT_EQ(next->lastSyncedAt(), syncedAt);
}

TEST_F(Catalogue, AFailedRequestLeavesWhatItWouldHaveReplaced)
{
    struct Case {
        const char* what;
        bool serversFail;
        bool serversGarbled;
        bool countriesFail;
    };
    for (const auto& [what, serversFail, serversGarbled, countriesFail] : {
             Case {"countries fail", false, false, true},
             Case {"servers fail", true, false, false},
             Case {"servers reply does not parse", false, true, false},
         }) {
        SCOPED_TRACE(what);
        preferences = MemoryKeyValueStore();
        group.store = MemoryKeyValueStore();
        const auto cache = synced();
        const QDateTime firstSync = *cache->lastSyncedAt();
        clock.advance(std::chrono::hours(1));

        answerServers({serverJson(u"c"_s)});
        if (serversFail)
            serversAnswer = HttpBehaviour::fail(URLError::notConnectedToInternet);
        if (serversGarbled)
            serversAnswer = HttpBehaviour::answer(200, "{\"success\": true, \"servers\": [{\"id\": ");
        answerCountries({u"FR"_s});
        if (countriesFail)
            countriesAnswer = HttpBehaviour::answer(503);
        group.store.remove(ServersCache::kWidgetServers);

        const bool serversCame = !serversFail && !serversGarbled;
        EXPECT_EQ(refresh(*cache), serversCame);
        EXPECT_EQ(entries(cache->servers()), serversCame ? QStringList {u"c"_s} : (QStringList {u"a"_s, u"b"_s}));
        EXPECT_EQ(entries(cache->manualServers()), serversCame ? QStringList() : QStringList {u"m"_s});
        EXPECT_EQ(widgetEntries().has_value(), serversCame);
        // Countries that came are shown either way.
        EXPECT_EQ(cache->countries().front().code, countriesFail ? u"DE"_s : u"FR"_s);
        if (serversCame)
            EXPECT_GE(firstSync.msecsTo(*cache->lastSyncedAt()), 3600 * 1000);
        else
            EXPECT_EQ(cache->lastSyncedAt(), firstSync);

        // Only a refresh whose servers came is stored, with the countries it then holds.
        const auto relaunched = open();
        EXPECT_EQ(entries(relaunched->rawServers()), entries(cache->rawServers()));
        EXPECT_EQ(relaunched->countries().front().code, serversCame ? cache->countries().front().code : u"DE"_s);
        EXPECT_EQ(relaunched->lastSyncedAt(), cache->lastSyncedAt());
    }
}

TEST_F(Catalogue, AnEmptyReplyEmptiesTheListsAndTellsTheWidgets)
{
    const auto cache = synced();
    QSignalSpy plans(cache.get(), &ServersCache::bypassPlanArrived);
    answerServers({});
    EXPECT_TRUE(refresh(*cache));
    EXPECT_TRUE(cache->rawServers().isEmpty());
    EXPECT_TRUE(cache->servers().isEmpty());
    EXPECT_TRUE(cache->manualServers().isEmpty()) << "a reply without manual servers has none";
    EXPECT_EQ(widgetEntries(), QStringList());
    ASSERT_EQ(plans.size(), 1);
    EXPECT_TRUE(plans[0][0].toStringList().isEmpty());
    EXPECT_FALSE(plans[0][1].value<std::optional<QString>>());
}

TEST_F(Catalogue, StoredDataThatDoesNotDecodeIsIgnored)
{
    preferences.set(ServersCache::kServers, QByteArray("[{\"id\": 1}]"));
    preferences.set(ServersCache::kCountries, QByteArray("not json"));
    preferences.set(ServersCache::kManual, u"a text, not data"_s);
    preferences.set(ServersCache::kSyncedAt, u"2026-01-01T00:00:00Z"_s);
    const auto cache = open();
    EXPECT_TRUE(cache->rawServers().isEmpty());
    EXPECT_TRUE(cache->countries().isEmpty());
    EXPECT_TRUE(cache->manualServers().isEmpty());
    EXPECT_FALSE(cache->lastSyncedAt()) << "a stamp that is not a date is absent";
}

// One node over three transports, a gRPC server without a node, and a mobile-bypass server.
const QJsonArray nodeCatalogue {
    serverJson(u"n1"_s, {}, u"n1"_s, u"198.51.100.1"_s, 8443),
    serverJson(u"n1-hy"_s, u"hysteria"_s, u"n1"_s, u"198.51.100.1"_s, 8443),
    serverJson(u"n1-grpc"_s, u"grpc"_s, u"n1"_s, u"198.51.100.1"_s, 2053),
    serverJson(u"lone-grpc"_s, u"grpc"_s, {}, u"198.51.100.9"_s),
    [] {
        QJsonObject bypass = serverJson(u"lte"_s);
        bypass.insert(u"mobileBypass"_s, true);
        return bypass;
    }(),
};

TEST_F(Catalogue, ShowsEachNodeOnceOverTheFirstOfferedProtocolOfThePreference)
{
    struct Case {
        ProtocolPreference preference;
        std::optional<QStringList> grpc;
        std::optional<QStringList> vless;
        QStringList visible;
    };
    const QStringList grpcOffered {u"198.51.100.1:2053"_s};
    const QStringList vlessOffered {u"198.51.100.1:8443"_s};
    for (const auto& [preference, grpc, vless, visible] : {
             Case {ProtocolPreference::automatic, {}, {}, {u"n1/hysteria"_s, u"lte"_s}},
             Case {ProtocolPreference::grpc, grpcOffered, {}, {u"n1/grpc"_s, u"lte"_s}},
             // gRPC is not offered on the node: the next of the order, XHTTP, shows the base record.
             Case {ProtocolPreference::grpc, QStringList(), vlessOffered, {u"n1"_s, u"lte"_s}},
             Case {ProtocolPreference::grpc, QStringList(), QStringList(), {u"n1/hysteria"_s, u"lte"_s}},
             // XHTTP is never honoured as a stored choice.
             Case {ProtocolPreference::xhttp, {}, {}, {u"n1/hysteria"_s, u"lte"_s}},
         }) {
        saveProtocolPreference(preference, &group.store);
        group.store.remove(u"vpn_grpc_endpoints"_s);
        group.store.remove(u"vpn_vless_endpoints"_s);
        if (grpc)
            group.store.set(u"vpn_grpc_endpoints"_s, *grpc);
        if (vless)
            group.store.set(u"vpn_vless_endpoints"_s, *vless);
        answerServers(nodeCatalogue);
        const auto cache = open();
        ASSERT_TRUE(refresh(*cache));
        EXPECT_EQ(entries(cache->servers()), visible) << rawValue(preference).toStdString();
        EXPECT_EQ(cache->rawServers().size(), nodeCatalogue.size());
    }
}

TEST_F(Catalogue, RebuildsPublishOnlyWhenTheVisibleEntriesChange)
{
    group.store.set(u"vpn_grpc_endpoints"_s, QStringList {u"198.51.100.1:2053"_s});
    answerServers(nodeCatalogue);
    const auto cache = open();
    ASSERT_TRUE(refresh(*cache));
    QSignalSpy changes(cache.get(), &ServersCache::serversChanged);
    group.store.remove(ServersCache::kWidgetServers);

    // Hysteria2 leads both orders, so nothing visible moves.
    saveProtocolPreference(ProtocolPreference::hysteria2, &group.store);
    cache->rebuildServers();
    EXPECT_EQ(changes.size(), 0);
    EXPECT_FALSE(widgetEntries());

    saveProtocolPreference(ProtocolPreference::grpc, &group.store);
    cache->rebuildServers();
    EXPECT_EQ(changes.size(), 1);
    EXPECT_EQ(entries(cache->servers()), (QStringList {u"n1/grpc"_s, u"lte"_s}));
    EXPECT_EQ(widgetEntries(), entries(cache->servers()));
}

} // namespace
