// The subscriber's two feeds at the subscription address: the list of share links (plain or Base64) and the
// proxy-core configurations. Whatever comes back, the feeds give links, configurations or nothing, and every link
// they give goes on to the parsers that read it. Each input gets a client of its own.
#include "FuzzInput.h"
#include "api/APIClient.h"
#include "api/ClientSurroundings.h"
#include "models/HysteriaLink.h"
#include "models/LinkComponents.h"
#include "support/FakeHttp.h"
#include "support/RunTask.h"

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
};

const QString address = u"https://panel.tavik.test/sub/fuzz"_s;

void read(fuzz::Input input)
{
    Client client;
    const bool configurations = input.choice(2) == 1;
    const QByteArray body = input.rest();
    client.http.handler = [body](const HttpRequest&) { return test::HttpBehaviour::answer(200, body); };
    const auto step = [&client] { client.clock.advance(std::chrono::milliseconds(500)); };
    if (configurations) {
        const auto result = test::run(client.api.fetchXrayConfigs(address), step);
        if (result) {
            for (const XrayServerConfig& config : result->configs)
                Q_UNUSED(config.xrayJson.size());
        }
    } else {
        for (const QString& link : test::run(client.api.fetchSubscriptionLinks(address), step)) {
            Q_UNUSED(LinkComponents::parse(link));
            Q_UNUSED(HysteriaLink::parse(link));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::ensureApplication();
    read(fuzz::Input(data, size));
    fuzz::settle();
    return 0;
}
