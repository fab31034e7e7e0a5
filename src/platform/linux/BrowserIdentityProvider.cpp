/*
 * Signs a user in through a page in the desktop's browser and waits for the answer on a loopback
 * address. signIn() stores a Pending per provider; the listener and handle() both pass answers to
 * offer(), which settles it. A provider with a relay page posts the ID token back directly, while
 * one without returns a code that exchange() trades for tokens, and withNames() may then add the
 * names. On either path the ID token goes through checkedIdToken() before it is returned. The
 * state ties an answer to its request, the nonce ties the token to it.
 */
#include "platform/linux/BrowserIdentityProvider.h"

#include "platform/linux/LoopbackRedirect.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTimer>

namespace tavik {

using namespace Qt::StringLiterals;

namespace {

Error failure(IdentityProviderClient::Code code, const QString& text)
{
    return Error(IdentityProviderClient::errorDomain.toString(), code, text);
}

QString displayName(IdentityProviderClient::Provider provider)
{
    return provider == IdentityProviderClient::Provider::google ? u"Google"_s : u"Apple"_s;
}

// Random text for a state, a nonce or a code verifier: unreserved characters only.
QString randomText(qsizetype bytes)
{
    // Base64 without padding turns 24 bytes into 32 characters and 48 bytes into 64, which is
    // within the 43 to 128 that PKCE allows a verifier.
    QByteArray random(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(random.begin(), random.end());
    return QString::fromLatin1(random.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The S256 challenge of PKCE: the page's address carries only this hash, 43 characters long, and
// the verifier itself is first shown in the token request.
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
        // An empty value is left out altogether, so a provider without a client secret sends no
        // client_secret field.
        if (value.isEmpty())
            continue;
        if (!body.isEmpty())
            body.append('&');
        // Escaping keeps a value from breaking the form apart: "a+b&c" becomes "a%2Bb%26c".
        body.append(QUrl::toPercentEncoding(name)).append('=').append(QUrl::toPercentEncoding(value));
    }
    return body;
}

// Reads the payload, the middle of the token's three dot-separated parts. Text of another shape,
// or a payload that is not a JSON object, gives an empty object, which then fails the checks made
// on its claims.
QJsonObject claimsOf(const QString& idToken)
{
    const QStringList parts = idToken.split(u'.');
    if (parts.size() != 3)
        return {};
    return QJsonDocument::fromJson(QByteArray::fromBase64(parts[1].toLatin1(), QByteArray::Base64UrlEncoding)).object();
}

// An empty string counts as absent, so callers need to test only for the optional.
std::optional<QString> textClaim(const QJsonObject& claims, const QString& name)
{
    const QJsonValue value = claims.value(name);
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

// One name is enough: a person with only a given name is not looked up again.
bool hasNames(const IdentityProviderClient::Authorization& authorization)
{
    return authorization.givenName || authorization.familyName;
}

QString field(const QUrlQuery& fields, const QString& name)
{
    return fields.queryItemValue(name, QUrl::FullyDecoded);
}

} // namespace

// The session, the opener and the clock are kept by reference and must outlive this object.
BrowserIdentityProvider::BrowserIdentityProvider(
    HttpSession& http, UrlOpener& urls, Clock& clock, std::map<Provider, ProviderSetup> providers)
    : m_http(http)
    , m_urls(urls)
    , m_clock(clock)
    , m_providers(std::move(providers))
{
}

BrowserIdentityProvider::~BrowserIdentityProvider() = default;

const std::optional<IdentityProviderClient::Configuration>& BrowserIdentityProvider::configuration(
    Provider provider) const
{
    // The result is a reference, so a provider without an entry needs an empty value that outlives
    // the call.
    static const std::optional<Configuration> none;
    const auto found = m_configurations.find(provider);
    return found == m_configurations.end() ? none : found->second;
}

void BrowserIdentityProvider::setConfiguration(Provider provider, Configuration configuration)
{
    m_configurations[provider] = std::move(configuration);
}

// Accepts an answer only for an unsettled sign-in, with the expected method and the exact state.
// Returns whether it was taken, not whether the sign-in succeeded: an answer that carries an error
// is taken too.
bool BrowserIdentityProvider::offer(
    const std::shared_ptr<Pending>& pending, const QByteArray& method, const QUrlQuery& fields)
{
    if (!pending || pending->answer.isSettled() || method != pending->method
        || field(fields, u"state"_s) != pending->state)
        return false;
    // Taken now, handed over from the event loop: the sign-in that goes on must not run inside its messenger.
    pending->method.clear();
    // Clearing the method above makes a second GET or POST fail the comparison before this timer
    // has settled the answer. The weak pointer lets a sign-in that ended meanwhile go without
    // being resolved.
    QTimer::singleShot(0, [weak = std::weak_ptr<Pending>(pending), fields] {
        if (const auto alive = weak.lock())
            alive->answer.resolve(fields);
    });
    return true;
}

bool BrowserIdentityProvider::handle(const QUrl& url)
{
    // Only the running sign-in's own address, with its state: any other link is not the client's.
    for (const auto& [provider, pending] : m_pending) {
        // The query is cut off before comparing, since it holds the answer itself. The address is
        // empty before listening and after an answer, so such a sign-in is passed over.
        if (!pending || pending->address.isEmpty() || url.adjusted(QUrl::RemoveQuery) != pending->address)
            continue;
        // A link counts as a GET, so a relayed sign-in, which expects a POST, refuses it.
        return offer(pending, "GET", QUrlQuery(url));
    }
    return false;
}

// The order matters: the listener must be up before the state and the redirect are built, as both
// may need its port, and the browser opens only once an answer can be received. A refusal, an
// unusable answer or the time limit ends in an Error.
Task<IdentityProviderClient::Authorization> BrowserIdentityProvider::signIn(Provider provider, std::stop_token stop)
{
    const auto& configured = configuration(provider);
    const auto setup = m_providers.find(provider);
    if (!configured || configured->clientID.isEmpty() || setup == m_providers.end())
        throw failure(notConfigured,
            u"Signing in with %1 is not set up in this build: it has no client identifier"_s.arg(
                displayName(provider)));
    const QString clientID = configured->clientID;
    const ProviderSetup& how = setup->second;
    // A relay page decides the whole flow: with one, the ID token arrives in a posted form;
    // without one, a code arrives in a GET and is exchanged.
    const bool relayed = !how.relayPage.isEmpty();

    // A sign-in still waiting for its page gives way: the user has started again.
    if (auto& older = m_pending[provider]; older && !older->answer.isSettled())
        older->answer.fail(failure(cancelled, u"A newer sign-in took this one's place"_s));
    auto pending = std::make_shared<Pending>();
    pending->method = relayed ? QByteArrayLiteral("POST") : QByteArrayLiteral("GET");
    m_pending[provider] = pending;

    // The listener lives as long as this sign-in waits, and no longer.
    auto listener = std::make_unique<LoopbackRedirect>(
        [weak = std::weak_ptr<Pending>(pending)](
            const QByteArray& method, const QUrlQuery& fields) { return offer(weak.lock(), method, fields); });
    // The address is read only after listening has succeeded.
    if (!listener->listen())
        throw failure(noBrowser, u"No local address could be had for the browser's answer"_s);
    pending->address = listener->address();
    // The service's page finds the listener by the port that leads the state.
    pending->state = relayed ? u"%1.%2"_s.arg(pending->address.port()).arg(randomText(24)) : randomText(24);
    const QString nonce = randomText(24);
    // The relayed flow has no token request, so it needs no verifier.
    const QString verifier = relayed ? QString() : randomText(48);
    const QUrl redirect = relayed ? how.relayPage : pending->address;

    QList<std::pair<QString, QString>> request {
        {u"response_type"_s, relayed ? u"code id_token"_s : u"code"_s},
        {u"client_id"_s, clientID},
        {u"redirect_uri"_s, redirect.toString(QUrl::FullyEncoded)},
        {u"scope"_s, how.scopes},
        {u"state"_s, pending->state},
        {u"nonce"_s, nonce},
    };
    if (relayed)
        request.append({u"response_mode"_s, u"form_post"_s});
    else
        request.append({{u"code_challenge"_s, challengeOf(verifier)}, {u"code_challenge_method"_s, u"S256"_s}});
    QUrl page = how.authorization;
    QUrlQuery query(page);
    // Values are escaped before they are added because QUrlQuery leaves a "+" as it stands, and a
    // server may read that as a space.
    for (const auto& [name, value] : request)
        query.addQueryItem(name, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    page.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    // open() returns an error when it fails, so a value here means that no page was shown.
    if (m_urls.open(page))
        throw failure(noBrowser, u"The browser could not be opened"_s);

    // The page may be left open and forgotten: after the time limit the sign-in is given up.
    const auto timer = m_clock.schedule(pageTimeLimit, [weak = std::weak_ptr<Pending>(pending)] {
        if (const auto alive = weak.lock())
            alive->answer.fail(failure(cancelled, u"The sign-in page was not answered in time"_s));
    });
    // Resumes when offer() resolves the answer, or throws when a newer sign-in or the time limit
    // failed it first.
    const QUrlQuery answer = co_await pending->answer.wait(stop);
    // From here on a repeated redirect finds neither a listener nor a matching address.
    listener.reset();
    pending->address.clear();

    if (const QString error = field(answer, u"error"_s); !error.isEmpty()) {
        // Google's answer when the person turns the page down, and Apple's.
        if (error == u"access_denied"_s || error == u"user_cancelled_authorize"_s)
            throw failure(cancelled, u"The sign-in was turned down"_s);
        throw failure(invalidReply, u"%1 refused the sign-in"_s.arg(displayName(provider)));
    }
    if (relayed) {
        const QString idToken = field(answer, u"id_token"_s);
        // Without an ID token the result is an empty Authorization, not an error; the caller has
        // to look for the token.
        if (idToken.isEmpty())
            co_return Authorization {};
        Authorization authorization = checkedIdToken(provider, idToken, nonce);
        // Apple shares the names once, beside the token, in the form's "user".
        const QJsonObject name
            = QJsonDocument::fromJson(field(answer, u"user"_s).toUtf8()).object().value(u"name"_s).toObject();
        // Names in the checked token take precedence; the form's fill in only when it has neither.
        if (!hasNames(authorization)) {
            authorization.givenName = textClaim(name, u"firstName"_s);
            authorization.familyName = textClaim(name, u"lastName"_s);
        }
        co_return authorization;
    }
    const QString code = field(answer, u"code"_s);
    if (code.isEmpty())
        throw failure(invalidRedirect, u"The answer from %1 carries no code"_s.arg(displayName(provider)));
    // The same redirect goes along because OAuth has the token endpoint compare it with the one in
    // the page's request.
    co_return co_await exchange(provider, code, verifier, nonce, redirect, stop);
}

Task<IdentityProviderClient::Authorization> BrowserIdentityProvider::exchange(
    Provider provider, QString code, QString verifier, QString nonce, QUrl redirect, std::stop_token stop)
{
    const ProviderSetup& how = m_providers.at(provider);
    HttpRequest request;
    request.url = how.token;
    request.method = "POST";
    request.setHeader("Content-Type", "application/x-www-form-urlencoded");
    request.setHeader("Accept", "application/json");
    request.body = formBody({
        {u"grant_type"_s, u"authorization_code"_s},
        {u"code"_s, code},
        {u"redirect_uri"_s, redirect.toString(QUrl::FullyEncoded)},
        {u"client_id"_s, configuration(provider)->clientID},
        {u"client_secret"_s, how.clientSecret},
        {u"code_verifier"_s, verifier},
    });
    request.timeout = std::chrono::seconds(30);
    // The reply is limited to 262144 bytes.
    request.maximumBodySize = qint64(256) * 1024;
    HttpResponse reply;
    try {
        reply = co_await m_http.send(std::move(request), stop);
    } catch (const Error& error) {
        // An Error that comes after the caller's stop is reported as Cancelled, so that giving up
        // does not look like a network failure.
        if (stop.stop_requested())
            throw Cancelled();
        throw failure(network, u"%1 could not be reached"_s.arg(displayName(provider))).causedBy(error);
    }
    if (reply.status < 200 || reply.status > 299)
        throw failure(invalidReply, u"%1 did not accept the sign-in"_s.arg(displayName(provider)));
    // A body that is not a JSON object yields no id_token, and so ends in the empty Authorization
    // below.
    const QJsonObject tokens = QJsonDocument::fromJson(reply.body).object();
    const QString idToken = tokens.value(u"id_token"_s).toString();
    if (idToken.isEmpty())
        co_return Authorization {};
    Authorization authorization = checkedIdToken(provider, idToken, nonce);
    // The second request is made only when the token has no name and the provider has a userinfo
    // address.
    if (hasNames(authorization) || how.userinfo.isEmpty())
        co_return authorization;
    co_return co_await withNames(provider, std::move(authorization), tokens.value(u"access_token"_s).toString(), stop);
}

// The names from the userinfo endpoint, when it answers for the ID token's subject. Without them the sign-in
// goes on: they are only shared when the person allowed it.
Task<IdentityProviderClient::Authorization> BrowserIdentityProvider::withNames(
    Provider provider, Authorization authorization, QString accessToken, std::stop_token stop)
{
    if (accessToken.isEmpty())
        co_return authorization;
    HttpRequest request;
    request.url = m_providers.at(provider).userinfo;
    request.setHeader("Authorization", "Bearer " + accessToken.toLatin1());
    request.setHeader("Accept", "application/json");
    request.timeout = std::chrono::seconds(30);
    request.maximumBodySize = qint64(64) * 1024;
    HttpResponse reply;
    try {
        reply = co_await m_http.send(std::move(request), stop);
    } catch (const Error&) {
        // A stop still ends the sign-in here; another Error only costs the names.
        if (stop.stop_requested())
            throw Cancelled();
        co_return authorization;
    }
    const QJsonObject claims = QJsonDocument::fromJson(reply.body).object();
    // OpenID Connect requires the two subjects to match, since the names could otherwise belong to
    // another account. A missing subject on either side also leaves the authorization as it was.
    const std::optional<QString> subject = textClaim(claimsOf(*authorization.idToken), u"sub"_s);
    if (reply.status < 200 || reply.status > 299 || !subject || textClaim(claims, u"sub"_s) != subject)
        co_return authorization;
    authorization.givenName = textClaim(claims, u"given_name"_s);
    authorization.familyName = textClaim(claims, u"family_name"_s);
    co_return authorization;
}

// Throws unless the token carries this sign-in's nonce, names this client as audience, comes from
// a listed issuer and has not expired. Both flows depend on it before they hand a token on.
IdentityProviderClient::Authorization BrowserIdentityProvider::checkedIdToken(
    Provider provider, const QString& idToken, const QString& nonce) const
{
    const QJsonObject claims = claimsOf(idToken);
    const QJsonValue audience = claims.value(u"aud"_s);
    const QString clientID = configuration(provider)->clientID;
    // The audience may be one string or an array; in an array it is enough that the client is
    // among the entries.
    const bool forUs
        = audience.isString() ? audience.toString() == clientID : audience.toArray().contains(QJsonValue(clientID));
    // A missing expiry reads as 0 and is refused as expired. A token whose expiry equals the
    // present second is refused too.
    const qint64 expires = claims.value(u"exp"_s).toInteger();
    const std::optional<QString> issuer = textClaim(claims, u"iss"_s);
    if (claims.value(u"nonce"_s).toString() != nonce || !forUs || !issuer
        || !m_providers.at(provider).issuers.contains(*issuer) || expires <= m_clock.now().toSecsSinceEpoch())
        throw failure(invalidReply, u"The token from %1 does not answer this sign-in"_s.arg(displayName(provider)));
    return {idToken, textClaim(claims, u"given_name"_s), textClaim(claims, u"family_name"_s)};
}

} // namespace tavik
