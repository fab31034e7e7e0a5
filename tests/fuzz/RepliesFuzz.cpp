// The service's replies: any status and any body for the endpoints whose records the application reads. A reply
// may fail to decode, never crash, hang or read out of bounds.
#include "FuzzInput.h"
#include "api/APIClient.h"
#include "api/ClientSurroundings.h"
#include "support/FakeHttp.h"
#include "support/RunTask.h"

#include <array>

using namespace tavik;
using namespace Qt::StringLiterals;

namespace {

struct Client : test::ClientSurroundings {
    test::FakeHttpClient http {clock};
    APIFallbackState state {clock};
    APIFallbackTransport transport {
        http, state, clock, {QUrl(u"https://api.tavik.test"_s), QUrl(u"https://api2.tavik.test"_s)}};
    APIClient api {transport, http, keychain, identity, device, preferences, notifications, log, clock,
        {u"https://api.tavik.test/api/v2"_s, u"https://ipinfo.tavik.test"_s}};

    template <typename T> void call(Task<T> task)
    {
        try {
            test::run(std::move(task), [this] { clock.advance(std::chrono::milliseconds(500)); });
        } catch (const APIError&) {
        } catch (const Error&) {
        }
    }
};

// Each endpoint reads its own record; the generic request covers the records that come through it.
void callEndpoint(Client& client, int endpoint)
{
    APIClient& api = client.api;
    switch (endpoint) {
    case 0:
        return client.call(api.login(u"a@tavik.test"_s, u"password1"_s));
    case 1:
        return client.call(api.verifyEmail(u"a@tavik.test"_s, u"123456"_s));
    case 2:
        return client.call(api.fetchSignInMethods());
    case 3:
        return client.call(api.fetchUserStats(u"week"_s));
    case 4:
        return client.call(api.generateKey(std::nullopt));
    case 5:
        return client.call(api.checkVersion());
    case 6:
        return client.call(api.fetchAvailableServers());
    case 7:
        return client.call(api.fetchCountries());
    case 8:
        return client.call(api.fetchPaymentPlans());
    case 9:
        return client.call(api.createPaymentOrder(u"plan"_s, u"USD"_s));
    case 10:
        return client.call(api.passkeyLoginVerify({}));
    case 11:
        return client.call(api.telegramLinkCode());
    case 12:
        return client.call(api.request<ProfileResponse>(APIClient::get(u"/user/profile"_s)));
    case 13:
        return client.call(api.request<SessionResponse>(APIClient::post(u"/vpn/session"_s)));
    case 14:
        return client.call(api.verifyAddEmail(u"123456"_s));
    case 15:
        return client.call(api.detectISP());
    default:
        return client.call(api.networkWhoami(u"wifi"_s));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::ensureApplication();
    static Client client;
    static constexpr std::array statuses {200, 201, 204, 400, 401, 403, 404, 409, 422, 429, 500, 503};

    fuzz::Input input(data, size);
    const int endpoint = input.choice(17);
    const int status = statuses[std::size_t(input.choice(int(statuses.size())))];
    const QByteArray body = input.rest();
    client.keychain.save(u"token"_s, KeychainManager::kAuthToken);
    client.http.handler = [status, body](const HttpRequest&) { return test::HttpBehaviour::answer(status, body); };
    callEndpoint(client, endpoint);
    return 0;
}
