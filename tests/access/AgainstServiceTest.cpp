// The access configuration against the stand-in service under the virtual clock: where the link comes from as each
// source fails, the stops of an expired and a blocked account, overlapping refreshes, and a change of account.
#include "AccessFixture.h"
#include "api/ServiceRoute.h"

using namespace tavik;
using namespace tavik::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

class AccessAgainstService : public AccessTest {
protected:
    AccessAgainstService()
    {
        keychain.remove(KeychainManager::kAuthToken);
        http.handler = routeTo(service);
    }

    void signInAs(const QString& email)
    {
        APIClient::Call registration = APIClient::post(u"/auth/register"_s,
            {{u"email"_s, email}, {u"password"_s, u"correct horse 42"_s}, {u"device_id"_s, identity.currentHWID()}});
        registration.requiresAuth = false;
        drive(api.request<AuthResponse>(registration));
        ASSERT_EQ(
            drive(api.verifyEmail(email, service.lastCodeFor(email).value_or(QString()))).token, TokenStorage::stored);
        const auto servers = drive(api.fetchAvailableServers()).servers;
        const auto plain = std::find_if(servers.begin(), servers.end(), [](const Server& each) {
            return !each.isMobileBypass() && each.serverProtocol() == ServerProtocol::xhttp;
        });
        ASSERT_NE(plain, servers.end());
        catalogue.list = servers;
        state.selected = *plain;
    }

    // The account's own identifier, as it stands in every link the service makes for it.
    QString uuidOf() const
    {
        const QString link = stored();
        return link.mid(8, link.indexOf(u'@') - 8);
    }

    void refresh()
    {
        drive(access.refreshConfig());
        settle();
    }

    sandbox::Endpoint subscription {"GET", u"/user/subscription"_s};
    sandbox::Endpoint userConfig {"GET", u"/user/config"_s};
    sandbox::Endpoint newKey {"POST", u"/user/generate-key"_s};
    sandbox::AccountService service {clock};
};

} // namespace

TEST_F(AccessAgainstService, TheLinkComesFromTheNextSourceAsEachFails)
{
    signInAs(u"sources@tavik.test"_s);
    refresh();
    EXPECT_TRUE(stored().startsWith(u"vless://"_s)) << "from the subscription";
    EXPECT_EQ(storedServerId(), state.selected->id);
    EXPECT_EQ(service.requestCount(subscription), 1);

    const int subscriptionsBefore = service.requestCount(subscription);
    refresh();
    EXPECT_EQ(service.requestCount(subscription), subscriptionsBefore) << "the cached links serve the second refresh";

    struct Case {
        const char* source;
        QList<sandbox::Endpoint> failing;
        sandbox::Endpoint expected;
    };
    for (const auto& [source, failing, expected] : {Case {"per-user configuration", {subscription}, userConfig},
             Case {"a new key", {subscription, userConfig}, newKey}}) {
        state.kept.cachedSubscriptionLinks.clear();
        preferences.remove(StoredLink::kConnectionString);
        service.clearFaults();
        for (const auto& endpoint : failing)
            service.fail(endpoint, 500);
        const int before = service.requestCount(expected);
        refresh();
        EXPECT_GT(service.requestCount(expected), before) << source;
        EXPECT_TRUE(stored().startsWith(u"vless://"_s)) << source;
    }
}

TEST_F(AccessAgainstService, AnExpiredOrBlockedAccountStopsTheRefresh)
{
    signInAs(u"stops@tavik.test"_s);
    service.accounts().setSubscription(u"stops@tavik.test"_s, u"expired"_s, std::nullopt);
    refresh();
    EXPECT_EQ(state.kept.lastConfigRefreshFailure, ConfigRefreshFailure::subscriptionExpired);
    EXPECT_EQ(state.currentStatus, VPNStatus::error);
    EXPECT_EQ(service.requestCount(userConfig), 0);

    signInAs(u"blocked@tavik.test"_s);
    state.currentStatus = VPNStatus::disconnected;
    service.accounts().setBlocked(u"blocked@tavik.test"_s, true);
    refresh();
    EXPECT_EQ(state.kept.lastConfigRefreshFailure, ConfigRefreshFailure::accountBlocked);
    EXPECT_EQ(state.currentStatus, VPNStatus::disconnected);
    EXPECT_EQ(service.requestCount(newKey), 0);
}

TEST_F(AccessAgainstService, TwoOverlappingRefreshesAskTheServiceOnce)
{
    signInAs(u"overlap@tavik.test"_s);
    service.stall(subscription, 2s, 1);
    auto first = access.refreshConfig();
    auto second = access.refreshConfig();
    test::run(std::move(second), [&] { clock.advance(100ms); });
    test::run(std::move(first), [&] { clock.advance(100ms); });
    EXPECT_EQ(service.requestCount(subscription), 1);
    EXPECT_TRUE(stored().startsWith(u"vless://"_s));
}

TEST_F(AccessAgainstService, NothingOfTheFirstAccountOutlivesItsSignOut)
{
    signInAs(u"first@tavik.test"_s);
    refresh();
    const QString firstUuid = uuidOf();
    ASSERT_FALSE(firstUuid.isEmpty());

    // The first account's next refresh is still waiting for the service when it signs out.
    state.kept.cachedSubscriptionLinks.clear();
    preferences.remove(StoredLink::kConnectionString);
    service.stall(subscription, 5s, 1);
    auto inFlight = access.refreshConfig();
    clock.advance(1s);
    api.clearSession();
    access.forgetAccount();

    signInAs(u"second@tavik.test"_s);
    test::run(std::move(inFlight), [&] { clock.advance(100ms); });
    settle();
    EXPECT_EQ(stored(), u"<none>"_s) << "the late reply of the first account is not stored";

    refresh();
    EXPECT_NE(uuidOf(), firstUuid);
    for (const QString& link : state.kept.cachedSubscriptionLinks)
        EXPECT_FALSE(link.contains(firstUuid));
    for (const QString& key : preferences.keys())
        EXPECT_FALSE(preferences.value(key)->toString().contains(firstUuid)) << key.toStdString();
    for (const QString& key : group.store.keys())
        EXPECT_FALSE(group.store.value(key)->toString().contains(firstUuid)) << key.toStdString();
}
