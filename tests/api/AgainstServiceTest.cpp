// The client against the stand-in service, called directly under the virtual clock: every reply the client reads
// is written by an independent writer, so a key or a type that the two disagree on fails here.
#include "APIClientFixture.h"
#include "ServiceRoute.h"
#include "models/AppConfigResponse.h"
#include "models/SupportMessage.h"
#include "models/Traffic.h"
#include "models/VPNConfigEntry.h"
#include "models/VPNSubscription.h"
#include "sandbox/service/AccountService.h"

using namespace tavik;
using namespace tavik::test;
using namespace Qt::StringLiterals;
using Kind = APIError::Kind;

namespace {

// Runs the client against the service inside the process: the handler passes requests to the
// service, and its answers go through the client's usual decoding. Tests can also ask the service
// directly for what it recorded, such as a code or the number of tunnelled requests.
class AgainstService : public APIClientTest {
protected:
    // All members exist by the time the constructor body runs, so the route can refer to the
    // service declared further down.
    AgainstService() { http.handler = routeTo(service); }

    // Registers, confirms the e-mailed code and leaves the client signed in.
    void registerAndVerify(const QString& email)
    {
        const QJsonObject body {
            {u"email"_s, email}, {u"password"_s, u"correct horse 42"_s}, {u"device_id"_s, identity.currentHWID()}};
        APIClient::Call registration = APIClient::post(u"/auth/register"_s, body);
        // A call asks for a token by default and would end as noToken before anything is sent;
        // nobody is signed in yet.
        registration.requiresAuth = false;
        const AuthResponse registered = call(api.request<AuthResponse>(registration));
        // ASSERT needs a function that returns void, and it leaves only this helper, not the test
        // that called it.
        ASSERT_EQ(registered.needsVerification, true);
        const auto code = service.lastCodeFor(email);
        ASSERT_TRUE(code);
        const auto verified = call(api.verifyEmail(email, *code));
        ASSERT_EQ(verified.token, TokenStorage::stored);
    }

    sandbox::AccountService service {clock};
};

} // namespace

TEST_F(AgainstService, ANewAccountSignsInAndReadsEverythingTheScreensNeed)
{
    registerAndVerify(u"new@tavik.test"_s);

    const auto profile = call(api.request<ProfileResponse>(APIClient::get(u"/user/profile"_s)));
    EXPECT_EQ(profile.user.email, u"new@tavik.test"_s);
    EXPECT_FALSE(profile.user.hasNoSubscription()) << "a new account gets a trial";

    const auto servers = call(api.fetchAvailableServers());
    EXPECT_GE(servers.servers.size(), 20);
    EXPECT_TRUE(std::any_of(
        servers.servers.begin(), servers.servers.end(), [](const Server& s) { return s.isMobileBypass(); }));
    EXPECT_FALSE(call(api.fetchCountries()).countries.isEmpty());

    const auto subscription = call(api.request<SubscriptionResponse>(APIClient::get(u"/user/subscription"_s)));
    EXPECT_FALSE(subscription.subscription.links.isEmpty());
    // The feed is fetched from the address in the reply just read and must give the same links in
    // the same order, so the two accounts of the subscription have to agree.
    const QStringList feed = call(api.fetchSubscriptionLinks(subscription.subscription.subscriptionUrl));
    EXPECT_EQ(feed, subscription.subscription.links);
    const auto configs = call(api.fetchXrayConfigs(subscription.subscription.subscriptionUrl));
    ASSERT_TRUE(configs);
    EXPECT_FALSE(configs->configs.isEmpty());
    EXPECT_EQ(configs->autoEntries.size(), 2);

    // Where a result is dropped, it is enough that the reply decodes: a key or type that does not
    // fit ends the call as a decodingError.
    call(api.request<VPNConfigResponse>(APIClient::get(u"/user/config"_s)));
    call(api.request<XrayConfigResponse>(APIClient::get(u"/user/xray-config"_s)));
    call(api.request<V2TrafficResponse>(APIClient::get(u"/user/traffic"_s)));
    call(api.fetchUserStats(u"week"_s));
    call(api.generateKey(std::nullopt));
    EXPECT_TRUE(call(api.fetchSignInMethods()).password);
    call(api.telegramLinkCode());
    call(api.request<PasskeyRegisterOptionsResponse>(APIClient::get(u"/auth/passkey/register/options"_s)));
    call(api.request<PasskeyListResponse>(APIClient::get(u"/auth/passkey/list"_s)));
    call(api.request<SupportMessagesResponse>(APIClient::get(u"/user/support/messages"_s)));
    const auto plans = call(api.fetchPaymentPlans());
    EXPECT_TRUE(plans.fetchedWithToken);
    // Guards first() below, which must not be called on an empty list.
    ASSERT_TRUE(plans.reply.plans && !plans.reply.plans->isEmpty());
    const auto order = call(api.createPaymentOrder(plans.reply.plans->first().id, u"RUB"_s));
    ASSERT_TRUE(order.order);
    EXPECT_TRUE(order.order->token);
    call(api.checkVersion());
    APIClient::Call appConfig = APIClient::get(u"/app-config?platform=catalyst"_s);
    appConfig.requiresAuth = false;
    call(api.request<AppConfigResponse>(appConfig));
    // This lookup goes to a host other than the API's, so the route has to answer for that one
    // too.
    EXPECT_FALSE(call(api.detectISP()).countryCode.isEmpty());
}

TEST_F(AgainstService, SignInFlowsWithoutAPasswordReadTheirReplies)
{
    APIClient::Call telegram = APIClient::get(u"/auth/telegram/code"_s);
    telegram.requiresAuth = false;
    const auto code = call(api.request<TelegramCodeResponse>(telegram));
    ASSERT_TRUE(code.code);
    APIClient::Call device = APIClient::get(u"/auth/device/code"_s);
    device.requiresAuth = false;
    const auto deviceCode = call(api.request<DeviceCodeResponse>(device));
    ASSERT_TRUE(deviceCode.code);
    // The code becomes part of the path, so pathValue() escapes it first.
    APIClient::Call check = APIClient::get(u"/auth/device/check/"_s + APIClient::pathValue(*deviceCode.code));
    check.requiresAuth = false;
    EXPECT_FALSE(call(api.request<DeviceCheckResponse>(check)).token) << "not confirmed yet";
    APIClient::Call options = APIClient::get(u"/auth/passkey/login/options"_s);
    options.requiresAuth = false;
    EXPECT_FALSE(call(api.request<PasskeyLoginOptionsResponse>(options)).options->challenge.isEmpty());
}

TEST_F(AgainstService, TheServicesRefusalsReachTheUserAsItsOwnWords)
{
    registerAndVerify(u"words@tavik.test"_s);
    const APIError wrong = failure(api.login(u"words@tavik.test"_s, u"not the password"_s));
    EXPECT_EQ(wrong.kind(), Kind::unauthorized);
    EXPECT_FALSE(keychain.read(KeychainManager::kAuthToken)) << "a 401 to the sign-in clears the session";

    // Built in a lambda because requiresAuth is changed after post() has made the call. It has to
    // be off: the failed sign-in above removed the token.
    const APIError taken = failure(api.request<AuthResponse>([] {
        APIClient::Call again = APIClient::post(u"/auth/register"_s,
            {{u"email"_s, u"words@tavik.test"_s}, {u"password"_s, u"correct horse 42"_s}, {u"device_id"_s, u"x"_s}});
        again.requiresAuth = false;
        return again;
    }()));
    EXPECT_EQ(taken.kind(), Kind::validationError);
    EXPECT_FALSE(taken.message().isEmpty());
}

TEST_F(AgainstService, WhenThePrimaryHostFailsTheTunnelledFormGetsThrough)
{
    registerAndVerify(u"tunnel@tavik.test"_s);
    // A copy taken before the handler is replaced: the new one passes other hosts on to it, and
    // would call itself if it went through http.handler. Registration ran first, over the primary,
    // so the tunnelled count starts at zero.
    auto handler = http.handler;
    http.handler = [handler](const HttpRequest& request) {
        if (request.url.host() == u"api.tavik.test"_s)
            return HttpBehaviour::fail(URLError::cannotConnectToHost);
        return handler(request);
    };
    const auto profile = call(api.request<ProfileResponse>(APIClient::get(u"/user/profile"_s)));
    EXPECT_EQ(profile.user.email, u"tunnel@tavik.test"_s);
    EXPECT_EQ(service.tunnelledCount(), 1);
    EXPECT_TRUE(state.primaryDownUntil());

    // The primary is now marked down, so this goes to the second host first. Its body travels in a
    // header, and the count rises to 2.
    APIClient::Call post = APIClient::post(u"/user/support/read"_s, {{u"message_id"_s, 1}});
    call(api.request<OkResponse>(post));
    EXPECT_EQ(service.tunnelledCount(), 2);
}
