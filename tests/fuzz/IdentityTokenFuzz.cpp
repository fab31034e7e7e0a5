// What an identity provider sends back once the person has agreed: the token endpoint's reply to the code
// exchange, the ID token inside it and the userinfo endpoint's names. The target plays the browser and the
// provider: it starts a sign-in, hands the loopback listener the answer with the sign-in's own state, and answers the
// exchange and userinfo with the input. Half the time the ID token is one of the input's claims made to answer this
// sign-in (its nonce, audience, issuer and lifetime), so that the input also reaches what only a sound token lets
// through. Whatever comes back, the sign-in ends, with names that are texts or none, or with its own error.
#include "FuzzInput.h"
#include "base/Clock.h"
#include "platform/linux/BrowserIdentityProvider.h"
#include "support/FakeDesktop.h"
#include "support/FakeHttp.h"
#include "support/RunTask.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

using namespace tavik;
using namespace Qt::StringLiterals;

namespace {

using Provider = IdentityProviderClient::Provider;

const QString clientID = u"tavik-desktop.google.tavik.test"_s;
const QString issuer = u"https://accounts.tavik.test/google"_s;

QByteArray base64Url(const QByteArray& bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// The input's claims as a token for this sign-in.
QByteArray soundToken(const QByteArray& claims, const QString& nonce, const Clock& clock)
{
    QJsonObject object = QJsonDocument::fromJson(claims).object();
    object.insert(u"nonce"_s, nonce);
    object.insert(u"aud"_s, clientID);
    object.insert(u"iss"_s, issuer);
    object.insert(u"exp"_s, clock.now().toSecsSinceEpoch() + 600);
    return base64Url(R"({"alg":"RS256"})") + '.' + base64Url(QJsonDocument(object).toJson(QJsonDocument::Compact))
        + ".c2lnbmF0dXJl";
}

void signIn(fuzz::Input input)
{
    const bool sound = input.choice(2) == 1;
    const int tokenStatus = input.choice(4) == 0 ? 400 : 200;
    const QList<QByteArray> parts = input.sequence(2);
    const QByteArray tokenReply = parts.value(0);
    const QByteArray userinfo = parts.value(1);

    VirtualClock clock;
    test::FakeHttpClient http {clock};
    test::FakeUrlOpener urls;
    BrowserIdentityProvider provider {http, urls, clock,
        {{Provider::google,
            {.authorization = QUrl(u"https://accounts.tavik.test/google/authorize"_s),
                .token = QUrl(u"https://accounts.tavik.test/google/token"_s),
                .userinfo = QUrl(u"https://accounts.tavik.test/google/userinfo"_s),
                .issuers = {issuer, u"accounts.tavik.test/google"_s},
                .scopes = u"openid email profile"_s,
                .clientSecret = u"secret"_s}}}};
    provider.setConfiguration(Provider::google, {.clientID = clientID});

    QString nonce;
    http.handler = [&](const HttpRequest& request) {
        if (request.url.path().endsWith(u"/userinfo"_s))
            return test::HttpBehaviour::answer(200, userinfo);
        if (!sound)
            return test::HttpBehaviour::answer(tokenStatus, tokenReply);
        QJsonObject reply = QJsonDocument::fromJson(tokenReply).object();
        reply.insert(u"id_token"_s, QString::fromLatin1(soundToken(tokenReply, nonce, clock)));
        return test::HttpBehaviour::answer(tokenStatus, QJsonDocument(reply).toJson(QJsonDocument::Compact));
    };

    test::detail::Outcome<IdentityProviderClient::Authorization> outcome;
    Task<> running = test::detail::capture(provider.signIn(Provider::google, {}), &outcome);
    const auto turn = [&clock] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        clock.advance(std::chrono::milliseconds(100));
    };
    for (int i = 0; i < 50 && urls.opened.isEmpty(); ++i)
        turn();
    if (urls.opened.isEmpty())
        fuzz::fail("the sign-in never opened the provider's page");
    const QUrlQuery asked(urls.opened.last());
    nonce = asked.queryItemValue(u"nonce"_s, QUrl::FullyDecoded);
    QUrl answer(asked.queryItemValue(u"redirect_uri"_s, QUrl::FullyDecoded));
    answer.setQuery(u"code=c0de&state="_s + asked.queryItemValue(u"state"_s, QUrl::FullyEncoded));
    if (!provider.handle(answer))
        fuzz::fail("the loopback listener did not take the sign-in's own answer");
    for (int i = 0; i < 200 && !outcome.done; ++i)
        turn();
    if (!outcome.done)
        fuzz::fail("the sign-in did not end after its answer and its replies");
    if (outcome.error) {
        try {
            std::rethrow_exception(outcome.error);
        } catch (const Error&) {
            return;
        }
    }
    if (sound && tokenStatus == 200 && !outcome.value->idToken)
        fuzz::fail("a sound token was lost");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::ensureApplication();
    signIn(fuzz::Input(data, size));
    fuzz::settle();
    return 0;
}
