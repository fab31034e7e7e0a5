#include "platform/linux/BrowserIdentityProvider.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QUrlQuery>

namespace tavik {

using namespace Qt::StringLiterals;

namespace {

Error failure(IdentityProviderClient::Code code, const QString& text)
{
    return Error(IdentityProviderClient::errorDomain.toString(), code, text);
}

QString providerName(IdentityProviderClient::Provider provider)
{
    return provider == IdentityProviderClient::Provider::google ? u"google"_s : u"apple"_s;
}

QString displayName(IdentityProviderClient::Provider provider)
{
    return provider == IdentityProviderClient::Provider::google ? u"Google"_s : u"Apple"_s;
}

// Random text for a state, a nonce or a code verifier: unreserved characters only.
QString randomText(qsizetype bytes)
{
    QByteArray random(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(random.begin(), random.end());
    return QString::fromLatin1(random.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString challengeOf(const QString& verifier)
{
    const QByteArray hash = QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256);
    return QString::fromLatin1(hash.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// A form body, every value escaped.
QByteArray formBody(const QList<std::pair<QString, QString>>& fields)
{
    QByteArray body;
    for (const auto& [name, value] : fields) {
        if (!body.isEmpty())
            body.append('&');
        body.append(QUrl::toPercentEncoding(name)).append('=').append(QUrl::toPercentEncoding(value));
    }
    return body;
}

std::optional<QString> textClaim(const QJsonObject& claims, const QString& name)
{
    const QJsonValue value = claims.value(name);
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

} // namespace

BrowserIdentityProvider::BrowserIdentityProvider(
    HttpSession& http, UrlOpener& urls, Clock& clock, std::map<Provider, Endpoints> endpoints)
    : m_http(http)
    , m_urls(urls)
    , m_clock(clock)
    , m_endpoints(std::move(endpoints))
{
}

BrowserIdentityProvider::~BrowserIdentityProvider() = default;

const std::optional<IdentityProviderClient::Configuration>& BrowserIdentityProvider::configuration(
    Provider provider) const
{
    static const std::optional<Configuration> none;
    const auto found = m_configurations.find(provider);
    return found == m_configurations.end() ? none : found->second;
}

void BrowserIdentityProvider::setConfiguration(Provider provider, Configuration configuration)
{
    m_configurations[provider] = std::move(configuration);
}

QUrl BrowserIdentityProvider::redirectFor(Provider provider)
{
    return QUrl(u"tavikvpnapp://oauth/"_s + providerName(provider));
}

bool BrowserIdentityProvider::handle(const QUrl& url)
{
    for (const auto& [provider, pending] : m_pending) {
        const QUrl expected = redirectFor(provider);
        if (url.scheme().compare(expected.scheme(), Qt::CaseInsensitive) != 0 || url.host() != expected.host()
            || url.path() != expected.path())
            continue;
        if (!pending || pending->redirect.isSettled())
            return false;
        pending->redirect.resolve(url);
        return true;
    }
    return false;
}

Task<IdentityProviderClient::Authorization> BrowserIdentityProvider::signIn(Provider provider, std::stop_token stop)
{
    const auto& configured = configuration(provider);
    const auto endpoints = m_endpoints.find(provider);
    if (!configured || configured->clientID.isEmpty() || endpoints == m_endpoints.end())
        throw failure(notConfigured,
            u"Signing in with %1 is not set up in this build: it has no client identifier"_s.arg(
                displayName(provider)));
    const QString clientID = configured->clientID;

    // A sign-in still waiting for its page gives way: the user has started again.
    if (auto& older = m_pending[provider]; older && !older->redirect.isSettled())
        older->redirect.fail(failure(cancelled, u"A newer sign-in took this one's place"_s));
    auto pending = std::make_shared<Pending>();
    pending->state = randomText(24);
    m_pending[provider] = pending;
    const QString nonce = randomText(24);
    const QString verifier = randomText(48);

    QUrl page = endpoints->second.authorization;
    QUrlQuery query(page);
    for (const auto& [name, value] : QList<std::pair<QString, QString>> {
             {u"response_type"_s, u"code"_s},
             {u"client_id"_s, clientID},
             {u"redirect_uri"_s, redirectFor(provider).toString()},
             {u"scope"_s, endpoints->second.scopes},
             {u"state"_s, pending->state},
             {u"nonce"_s, nonce},
             {u"code_challenge"_s, challengeOf(verifier)},
             {u"code_challenge_method"_s, u"S256"_s},
         })
        query.addQueryItem(name, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    page.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    if (m_urls.open(page))
        throw failure(noBrowser, u"The browser could not be opened"_s);

    // The page may be left open and forgotten: after the time limit the sign-in is given up.
    const auto timer = m_clock.schedule(pageTimeLimit, [weak = std::weak_ptr<Pending>(pending)] {
        if (const auto alive = weak.lock())
            alive->redirect.fail(failure(cancelled, u"The sign-in page was not answered in time"_s));
    });
    const QUrl redirect = co_await pending->redirect.wait(stop);

    const QUrlQuery answer(redirect);
    if (answer.queryItemValue(u"state"_s, QUrl::FullyDecoded) != pending->state)
        throw failure(
            invalidRedirect, u"The answer from %1 does not belong to this sign-in"_s.arg(displayName(provider)));
    if (const QString error = answer.queryItemValue(u"error"_s, QUrl::FullyDecoded); !error.isEmpty()) {
        if (error == u"access_denied"_s)
            throw failure(cancelled, u"The sign-in was turned down"_s);
        throw failure(invalidReply, u"%1 refused the sign-in"_s.arg(displayName(provider)));
    }
    const QString code = answer.queryItemValue(u"code"_s, QUrl::FullyDecoded);
    if (code.isEmpty())
        throw failure(invalidRedirect, u"The answer from %1 carries no code"_s.arg(displayName(provider)));
    co_return co_await exchange(provider, code, verifier, nonce, stop);
}

Task<IdentityProviderClient::Authorization> BrowserIdentityProvider::exchange(
    Provider provider, QString code, QString verifier, QString nonce, std::stop_token stop)
{
    const Endpoints& endpoints = m_endpoints.at(provider);
    HttpRequest request;
    request.url = endpoints.token;
    request.method = "POST";
    request.setHeader("Content-Type", "application/x-www-form-urlencoded");
    request.setHeader("Accept", "application/json");
    request.body = formBody({
        {u"grant_type"_s, u"authorization_code"_s},
        {u"code"_s, code},
        {u"redirect_uri"_s, redirectFor(provider).toString()},
        {u"client_id"_s, configuration(provider)->clientID},
        {u"code_verifier"_s, verifier},
    });
    request.timeout = std::chrono::seconds(30);
    request.maximumBodySize = qint64(256) * 1024;
    HttpResponse reply;
    try {
        reply = co_await m_http.send(std::move(request), stop);
    } catch (const Error& error) {
        if (stop.stop_requested())
            throw Cancelled();
        throw failure(network, u"%1 could not be reached"_s.arg(displayName(provider))).causedBy(error);
    }
    if (reply.status < 200 || reply.status > 299)
        throw failure(invalidReply, u"%1 did not accept the sign-in"_s.arg(displayName(provider)));
    const QString idToken = QJsonDocument::fromJson(reply.body).object().value(u"id_token"_s).toString();
    if (idToken.isEmpty())
        co_return Authorization {};
    co_return checkedIdToken(provider, idToken, nonce);
}

IdentityProviderClient::Authorization BrowserIdentityProvider::checkedIdToken(
    Provider provider, const QString& idToken, const QString& nonce) const
{
    const QStringList parts = idToken.split(u'.');
    const QJsonObject claims = parts.size() == 3
        ? QJsonDocument::fromJson(QByteArray::fromBase64(parts[1].toLatin1(), QByteArray::Base64UrlEncoding)).object()
        : QJsonObject();
    const QJsonValue audience = claims.value(u"aud"_s);
    const QString clientID = configuration(provider)->clientID;
    const bool forUs
        = audience.isString() ? audience.toString() == clientID : audience.toArray().contains(QJsonValue(clientID));
    const qint64 expires = claims.value(u"exp"_s).toInteger();
    if (claims.value(u"nonce"_s).toString() != nonce || !forUs
        || claims.value(u"iss"_s).toString() != m_endpoints.at(provider).issuer
        || expires <= m_clock.now().toSecsSinceEpoch())
        throw failure(invalidReply, u"The token from %1 does not answer this sign-in"_s.arg(displayName(provider)));
    return {idToken, textClaim(claims, u"given_name"_s), textClaim(claims, u"family_name"_s)};
}

} // namespace tavik
