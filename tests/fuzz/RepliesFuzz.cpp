// The service's replies: any status and any body, for every record the application reads from the service and for
// the endpoints that read theirs in their own way. A reply may fail to decode, never crash, hang or read out of
// bounds. Each input gets a client of its own, so that nothing one reply leaves behind shapes the next.
#include "FuzzInput.h"
#include "api/APIClient.h"
#include "api/ClientSurroundings.h"
#include "api/ReplyRecords.h"
#include "models/AppConfigResponse.h"
#include "models/Purchase.h"
#include "models/SupportMessage.h"
#include "models/VPNConfigEntry.h"
#include "models/VPNSubscription.h"
#include "models/XrayServerConfig.h"
#include "support/FakeHttp.h"
#include "support/RunTask.h"

#include <array>
#include <tuple>

using namespace tavik;
using namespace Qt::StringLiterals;

namespace {

// Members are built in the order they stand and each takes references to earlier ones, so http and
// state must stay above transport, and transport above api. Destruction runs the other way, so api
// goes before what it refers to.
struct Client : test::ClientSurroundings {
    test::FakeHttpClient http {clock};
    APIFallbackState state {clock};
    APIFallbackTransport transport {
        http, state, clock, {QUrl(u"https://api.tavik.test"_s), QUrl(u"https://api2.tavik.test"_s)}};
    APIClient api {transport, http, keychain, identity, device, preferences, notifications, log, clock,
        {u"https://api.tavik.test/api/v2"_s, u"https://ipinfo.tavik.test"_s}};

    // Runs the task to its end and drops its value. The callback moves the client's clock on by
    // half a second at each call, so waits measured on that clock take no real time.
    template <typename T> void call(Task<T> task)
    {
        // A reply that fails to decode may end in one of these two errors. Any other exception
        // passes through here and through the entry point, which catches nothing, and so ends the
        // run.
        try {
            test::run(std::move(task), [this] { clock.advance(std::chrono::milliseconds(500)); });
        } catch (const APIError&) {
        } catch (const Error&) {
        }
    }
};

// Every record that comes back through the generic request, whatever endpoint asks for it.
using Records = std::tuple<AuthResponse, ProfileResponse, GenerateKeyResponse, StatsResponse, ServersResponse,
    CountriesResponse, SessionResponse, MessageResponse, OkResponse, SubscriptionResponse, SignInMethodsResponse,
    SupportMessageResponse, SupportMessagesResponse, PurchasePlansResponse, PurchaseOrderResponse,
    PasskeyRegisterOptionsResponse, PasskeyLoginOptionsResponse, PasskeyLoginVerifyResponse, PasskeyListResponse,
    EmailVerifyResponse, std::optional<NetworkWhoamiResponse>, XrayConfigResponse, VersionCheckResponse,
    VerifyEmailResponse, VPNConfigResponse, TelegramLinkCodeResponse, TelegramCodeResponse, TelegramCheckResponse,
    SimpleResponse, PushTokenResponse, DeviceCodeResponse, DeviceCheckResponse, AppConfigResponse>;

// Turns a number known only at run time into a record type. The fold compares each index of the
// tuple with the number and requests only the type that matches: 2 requests GenerateKeyResponse. A
// number outside the tuple requests nothing.
template <std::size_t... Index> void decodeRecord(Client& client, int record, std::index_sequence<Index...>)
{
    // The type travels in an empty std::type_identity, so no record has to be constructed just to
    // name it.
    const auto decode = [&client](auto type) {
        using Record = typename decltype(type)::type;
        // The path has no effect on the reply, since the handler ignores the request.
        client.call(client.api.request<Record>(APIClient::get(u"/fuzz"_s)));
    };
    ((int(Index) == record ? decode(std::type_identity<std::tuple_element_t<Index, Records>> {}) : void()), ...);
}

// The endpoints that read their replies in their own way, beyond the record they decode.
void callEndpoint(Client& client, int endpoint)
{
    APIClient& api = client.api;
    // Cases 0 to 14 and the default make up the 16 that the entry point counts by hand. A new case
    // needs that count raised too, or the default is no longer reached.
    switch (endpoint) {
    case 0:
        return client.call(api.login(u"a@tavik.test"_s, u"password1"_s));
    case 1:
        return client.call(api.loginWithGoogle(u"token"_s));
    case 2:
        return client.call(api.verifyEmail(u"a@tavik.test"_s, u"123456"_s));
    case 3:
        return client.call(api.fetchSignInMethods());
    case 4:
        return client.call(api.linkProvider(u"google"_s, u"token"_s));
    case 5:
        return client.call(api.generateKey(std::nullopt));
    case 6:
        return client.call(api.networkWhoami(u"wifi"_s));
    case 7:
        return client.call(api.fetchAvailableServers());
    case 8:
        return client.call(api.fetchPaymentPlans());
    case 9:
        return client.call(api.createPaymentOrder(u"plan"_s, u"USD"_s));
    case 10:
        return client.call(api.passkeyLoginVerify({}));
    case 11:
        return client.call(api.passkeySignupBegin(u"a@tavik.test"_s));
    case 12:
        return client.call(api.verifyAddEmail(u"123456"_s));
    case 13:
        return client.call(api.fetchAvatar());
    case 14:
        return client.call(api.fetchSupportAttachment(7));
    default:
        return client.call(api.detectISP());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::ensureApplication();
    static constexpr std::array statuses {200, 201, 204, 400, 401, 403, 404, 407, 409, 422, 429, 500, 503};
    constexpr int records = int(std::tuple_size_v<Records>);
    constexpr int endpoints = 16;

    fuzz::Input input(data, size);
    // One choice covers both kinds. With 33 records and 16 endpoints, 0 to 32 pick a record and 33
    // to 48 an endpoint: 40 becomes endpoint 7, fetchAvailableServers. Adding or reordering
    // records changes what a saved input exercises.
    const int target = input.choice(records + endpoints);
    const int status = statuses[std::size_t(input.choice(int(statuses.size())))];
    const QByteArray body = input.rest();
    {
        // The inner block destroys the client before settle runs.
        Client client;
        client.keychain.save(u"token"_s, KeychainManager::kAuthToken);
        // Status and body are captured by value, and every request of the call gets the same
        // reply, a repeated one included.
        client.http.handler = [status, body](const HttpRequest&) { return test::HttpBehaviour::answer(status, body); };
        if (target < records)
            decodeRecord(client, target, std::make_index_sequence<std::tuple_size_v<Records>> {});
        else
            callEndpoint(client, target - records);
    }
    fuzz::settle();
    return 0;
}
