/*
 * Serves the web pages on which a person confirms a sign-in, and plays the identity provider for
 * Google and Apple. handle picks the page by host and path. The device and bot pages pass a
 * confirmed code to the accounts. authorizePage shows a form on GET and answers on POST: for
 * Google it stores a grant, which token exchanges once and userinfo follows up with names; for
 * Apple it posts an ID token to appleReturnPage, which relays it to the application. Both ways go
 * through idTokenFor, which announces the token to the accounts before anyone receives it.
 */
#include "sandbox/service/SignInPages.h"

#include "sandbox/service/Replies.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QUrlQuery>

namespace tavik::sandbox {

using namespace Qt::StringLiterals;

namespace {

const QString identityHost = u"accounts.tavik.test"_s;

// Google's rule for a desktop client's redirect: plain HTTP to a loopback address, at any port.
bool isLoopbackRedirect(const QString& redirect)
{
    const QUrl url(redirect, QUrl::StrictMode);
    return url.isValid() && url.scheme() == u"http"_s && (url.host() == u"127.0.0.1"_s || url.host() == u"::1"_s)
        && url.port() > 0 && url.userInfo().isEmpty() && !url.hasFragment();
}

// A page whose form the browser posts at once, as the providers answer with response_mode=form_post.
Reply postingPage(const QString& action, const QList<std::pair<QString, QString>>& fields);

// Each byte takes the low eight bits of one generated number. The result needs no escaping in a
// link or a form; 24 bytes make 32 characters.
QString randomText(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(raw.begin(), raw.end());
    return QString::fromLatin1(raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QByteArray base64Url(const QByteArray& data)
{
    return data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// A form's fields, from the body of a POST or the query of a GET.
QUrlQuery fieldsOf(const Request& request)
{
    // A form post writes a space as a plus, which QUrlQuery leaves alone. The replacement comes
    // before decoding, so a real plus, sent as %2B, survives.
    if (request.method == "POST")
        return QUrlQuery(QString::fromUtf8(request.body).replace(u'+', u' '));
    return QUrlQuery(request.url);
}

// A missing field comes back as an empty string, so callers test for emptiness. Passwords, client
// secrets and code verifiers are read without this helper, because trimming could change them.
QString field(const QUrlQuery& fields, const QString& name)
{
    return fields.queryItemValue(name, QUrl::FullyDecoded).trimmed();
}

// The title is escaped here, but the body goes in as HTML, so callers must escape whatever they
// put there from a request. Both are filled in by one arg call, so a "%1" inside either is not
// substituted again.
Reply page(int status, const QString& title, const QString& body)
{
    const QString html = u"<!doctype html><html><head><meta charset=\"utf-8\"><title>%1</title>"
                         "<style>body{font-family:sans-serif;max-width:28em;margin:3em auto;line-height:1.5}"
                         "input{display:block;width:100%;margin:.3em 0 1em;padding:.4em}</style></head>"
                         "<body><h1>%1</h1>%2</body></html>"_s.arg(title.toHtmlEscaped(), body);
    return textReply(status, html.toUtf8(), "text/html; charset=utf-8");
}

// Escaping covers the double quote, so a value cannot end its attribute. The name is written as it
// is and must be a fixed one.
QString hidden(const QString& name, const QString& value)
{
    return u"<input type=\"hidden\" name=\"%1\" value=\"%2\">"_s.arg(name, value.toHtmlEscaped());
}

Reply postingPage(const QString& action, const QList<std::pair<QString, QString>>& fields)
{
    QString inputs;
    // Empty fields are left out, so a successful answer carries no error field and a refusal no
    // token. The button remains for a browser that does not run the script.
    for (const auto& [name, value] : fields)
        if (!value.isEmpty())
            inputs += hidden(name, value);
    return page(200, u"Sign in"_s,
        u"<form method=\"post\" action=\"%1\">%2<button>Continue</button></form>"
        "<script>document.forms[0].submit()</script>"_s.arg(action.toHtmlEscaped(), inputs));
}

} // namespace

SignInPages::SignInPages(Clock& clock, const ServiceConfig& config, Accounts& accounts)
    : m_clock(clock)
    , m_config(config)
    , m_accounts(accounts)
{
}

QString SignInPages::issuerOf(const QString& provider)
{
    return u"https://"_s + identityHost + u'/' + provider;
}

std::optional<Reply> SignInPages::handle(const Request& request, const QString& path)
{
    // An empty result means that the request is for none of these pages and the caller may look
    // elsewhere. The pages of the site are tried first, because the test against the identity host
    // ends the search for other hosts.
    const QString host = request.url.host();
    if (host == m_config.site && path == u"/device"_s)
        return devicePage(request);
    if (host == m_config.site && path == u"/bot"_s)
        return botPage(request);
    if (host == m_config.site && path == m_config.appleReturnPath)
        return appleReturnPage(request);
    if (host != identityHost)
        return std::nullopt;
    for (const QString& provider : {u"google"_s, u"apple"_s})
        if (path == u'/' + provider + u"/authorize"_s)
            return authorizePage(request, provider);
    if (path == u"/google/token"_s && request.method == "POST")
        return token(request, u"google"_s);
    if (path == u"/google/userinfo"_s && request.method == "GET")
        return userinfo(request);
    return std::nullopt;
}

// The code comes in the link the application opened; the person confirms it with the account's address and password.
Reply SignInPages::devicePage(const Request& request)
{
    const QUrlQuery fields = fieldsOf(request);
    // Upper-cased for both the form and the confirmation, so the letter case in the link makes no
    // difference.
    const QString code = field(fields, u"code"_s).toUpper();
    if (request.method == "POST") {
        const QString email = field(fields, u"email"_s);
        // The password comes before the code: after a wrong one the code has not been looked at,
        // and the person can try again with it.
        if (!m_accounts.passwordIsRight(email, fields.queryItemValue(u"password"_s, QUrl::FullyDecoded)))
            return page(403, u"Sign in"_s, u"<p>The address or the password is wrong.</p>"_s);
        if (!m_accounts.confirmDeviceCode(code, email))
            return page(410, u"Sign in"_s, u"<p>This code has expired. Start again in the application.</p>"_s);
        return page(200, u"Signed in"_s, u"<p>The application is signed in. You can close this page.</p>"_s);
    }
    // The form names no action and so posts back to this page. The hidden field carries the code,
    // since a POST is read from its body and not from the query.
    return page(200, u"Sign in to the application"_s,
        u"<p>Code <b>%1</b></p><form method=\"post\">%2<label>Email<input name=\"email\" type=\"email\"></label>"
        "<label>Password<input name=\"password\" type=\"password\"></label><button>Confirm</button></form>"_s.arg(
            code.toHtmlEscaped(), hidden(u"code"_s, code)));
}

// The bot's chat reduced to its one question: which Telegram user is signing in.
Reply SignInPages::botPage(const Request& request)
{
    const QUrlQuery fields = fieldsOf(request);
    QString start = field(fields, u"start"_s);
    // "login_ABC" gives "ABC", and a start value without the prefix is taken whole. The form keeps
    // the start value as it came, so the POST derives the same code.
    const QString code = start.startsWith(u"login_"_s) ? start.mid(6) : start;
    if (request.method == "POST") {
        QString user = field(fields, u"user"_s);
        // The sign is dropped before the length test, so it does not count towards the 32
        // characters, and "@name" and "name" mean the same user.
        if (user.startsWith(u'@'))
            user = user.mid(1);
        if (user.isEmpty() || user.size() > 32)
            return page(400, u"Telegram"_s, u"<p>A Telegram user name is needed.</p>"_s);
        if (!m_accounts.confirmTelegramLogin(code, user))
            return page(410, u"Telegram"_s, u"<p>This code has expired. Start again in the application.</p>"_s);
        return page(200, u"Telegram"_s, u"<p>Done: the application signs in as @%1.</p>"_s.arg(user.toHtmlEscaped()));
    }
    return page(200, u"Telegram"_s,
        u"<p>The bot asks to sign the application in with code <b>%1</b>.</p><form method=\"post\">%2"
        "<label>Telegram user<input name=\"user\"></label><button>Confirm</button></form>"_s.arg(
            code.toHtmlEscaped(), hidden(u"start"_s, start)));
}

// The provider's page: the parameters of the request travel in the form. Google sends the browser back to the
// application's loopback address with a one-time code; Apple posts the identity token to the service's page.
Reply SignInPages::authorizePage(const Request& request, const QString& provider)
{
    const QUrlQuery fields = fieldsOf(request);
    const bool apple = provider == u"apple"_s;
    const QString redirect = field(fields, u"redirect_uri"_s);
    const QString clientId = field(fields, u"client_id"_s);
    const QString challenge = field(fields, u"code_challenge"_s);
    // Checked on the GET and again on the POST, whose hidden fields come back from the browser,
    // and before the redirect is used at all. Apple's redirect must equal the service's return
    // page, and its response type is a list, so "code id_token" fits. Google's needs a loopback
    // address, a registered client and an S256 challenge.
    const bool valid = apple
        ? redirect == u"https://"_s + m_config.site + m_config.appleReturnPath && !clientId.isEmpty()
            && field(fields, u"response_mode"_s) == u"form_post"_s
            && field(fields, u"response_type"_s).split(u' ').contains(u"id_token"_s)
        : isLoopbackRedirect(redirect) && m_config.googleClients.contains(clientId) && !challenge.isEmpty()
            && field(fields, u"code_challenge_method"_s) == u"S256"_s && field(fields, u"response_type"_s) == u"code"_s;
    if (!valid)
        return page(400, u"Sign in"_s, u"<p>This sign-in request is not valid.</p>"_s);
    const QString state = field(fields, u"state"_s);
    if (request.method == "POST") {
        // Only "deny" refuses; any other decision, or none, counts as consent and then needs an
        // address. A refusal skips the address test, as nobody is being signed in.
        const bool denied = field(fields, u"decision"_s) == u"deny"_s;
        const QString email = field(fields, u"email"_s);
        if (!denied && (!email.contains(u'@') || email.size() > 254))
            return page(400, u"Sign in"_s, u"<p>An e-mail address is needed.</p>"_s);
        if (apple) {
            if (denied)
                return postingPage(redirect, {{u"state"_s, state}, {u"error"_s, u"user_cancelled_authorize"_s}});
            const QString local = email.section(u'@', 0, 0);
            const QJsonObject user {
                {u"name"_s, QJsonObject {{u"firstName"_s, local}, {u"lastName"_s, u"Tavik"_s}}}, {u"email"_s, email}};
            // The person's name travels beside the token as JSON text, because the token's claims
            // hold the address but no name.
            return postingPage(redirect,
                {{u"state"_s, state}, {u"code"_s, randomText(24)},
                    {u"id_token"_s, idTokenFor(provider, email, clientId, field(fields, u"nonce"_s))},
                    {u"user"_s, QString::fromUtf8(QJsonDocument(user).toJson(QJsonDocument::Compact))}});
        }
        QUrl back(redirect);
        QUrlQuery answer;
        // QUrlQuery expects text that is already percent-encoded, so the state is encoded first;
        // otherwise a "%" or "&" in it could come back changed, and the application could not
        // match it. The error and the code below hold only characters that need no encoding.
        answer.addQueryItem(u"state"_s, QString::fromLatin1(QUrl::toPercentEncoding(state)));
        if (denied) {
            answer.addQueryItem(u"error"_s, u"access_denied"_s);
        } else {
            const QString code = randomText(24);
            // The grant keeps what token will compare: client, redirect and challenge, with the
            // nonce for the ID token. It runs out 300 seconds from now by the service's clock.
            m_grants.insert(code,
                {provider, email, clientId, redirect, field(fields, u"nonce"_s), challenge,
                    m_clock.now().addSecs(300)});
            answer.addQueryItem(u"code"_s, code);
        }
        back.setQuery(answer.query(QUrl::FullyEncoded), QUrl::StrictMode);
        Reply reply = page(302, u"Sign in"_s, u"<p>Back to the application.</p>"_s);
        reply.headers.append({"Location", back.toEncoded()});
        return reply;
    }
    QString kept;
    // The POST is validated from these fields alone, so a parameter that validation needs must be
    // in this list. Absent ones stay absent.
    for (const QString& name : {u"response_type"_s, u"response_mode"_s, u"client_id"_s, u"redirect_uri"_s, u"scope"_s,
             u"state"_s, u"nonce"_s, u"code_challenge"_s, u"code_challenge_method"_s})
        if (fields.hasQueryItem(name))
            kept += hidden(name, field(fields, name));
    return page(200, u"Sign in with %1"_s.arg(apple ? u"Apple"_s : u"Google"_s),
        u"<form method=\"post\">%1<label>Email<input name=\"email\" type=\"email\"></label>"
        "<button name=\"decision\" value=\"allow\">Continue</button> "
        "<button name=\"decision\" value=\"deny\">Cancel</button></form>"_s.arg(kept));
}

// The service's page that Apple posts to: it hands the answer on to the application's listener, whose port leads
// the state, by a form that the browser posts in turn. The answer never goes into a link.
Reply SignInPages::appleReturnPage(const Request& request)
{
    if (request.method != "POST")
        return page(405, u"Sign in"_s, u"<p>This page takes only Apple's answer.</p>"_s);
    const QUrlQuery fields = fieldsOf(request);
    const QString state = field(fields, u"state"_s);
    bool numeric = false;
    // The state starts with the listener's port and a dot: "51000.abc" gives 51000. section
    // returns the whole text when there is no dot, so a bare "51000" would parse, and the separate
    // test for the dot refuses it.
    const int port = state.section(u'.', 0, 0).toInt(&numeric);
    if (!numeric || port < 1 || port > 65535 || !state.contains(u'.'))
        return page(400, u"Sign in"_s, u"<p>This answer does not come from the application.</p>"_s);
    QList<std::pair<QString, QString>> passed;
    // Apple's code is not passed on; the ID token carries the sign-in.
    for (const QString& name : {u"state"_s, u"id_token"_s, u"user"_s, u"error"_s})
        passed.append({name, field(fields, name)});
    // Only the port is taken from the state. The host is fixed, so the answer stays on the
    // person's own machine.
    return postingPage(u"http://127.0.0.1:%1/"_s.arg(port), passed);
}

Reply SignInPages::token(const Request& request, const QString& provider)
{
    const QUrlQuery fields(QString::fromUtf8(request.body));
    const auto refuse = [] { return jsonReply(400, QJsonObject {{u"error"_s, u"invalid_grant"_s}}); };
    // A desktop client is known by its identifier and its secret, PKCE or not.
    const QString clientId = field(fields, u"client_id"_s);
    const QString secret = fields.queryItemValue(u"client_secret"_s, QUrl::FullyDecoded);
    // The client is checked before the code is touched, so a request with a wrong secret does not
    // use the code up.
    if (!m_config.googleClients.contains(clientId) || secret.isEmpty()
        || m_config.googleClients.value(clientId) != secret)
        return jsonReply(401, QJsonObject {{u"error"_s, u"invalid_client"_s}});
    // Reached only with the registered secret, so wrong guesses are not reported.
    if (m_config.secretShared)
        m_config.secretShared(secret);
    const QString code = field(fields, u"code"_s);
    if (!m_grants.contains(code))
        return refuse();
    // A code is exchanged once, whatever the outcome.
    const Grant grant = m_grants.take(code);
    // PKCE: the SHA-256 of the verifier, in base64url, must equal the challenge sent to the
    // authorize page. Only the application that began the sign-in knows the verifier.
    const QByteArray verifier = fields.queryItemValue(u"code_verifier"_s, QUrl::FullyDecoded).toLatin1();
    const QByteArray challenge = base64Url(QCryptographicHash::hash(verifier, QCryptographicHash::Sha256));
    // The expiry moment itself is already too late. Each mismatch gets the same invalid_grant, and
    // by now the code is spent, so the person has to sign in again.
    if (grant.provider != provider || grant.expiresAt <= m_clock.now() || challenge != grant.challenge.toLatin1()
        || clientId != grant.clientId || field(fields, u"redirect_uri"_s) != grant.redirectUri
        || field(fields, u"grant_type"_s) != u"authorization_code"_s)
        return refuse();

    // The names are the userinfo endpoint's only, for the access token that comes with the ID token.
    const QString idToken = idTokenFor(provider, grant.email, grant.clientId, grant.nonce);
    const QString accessToken = randomText(24);
    // The subject is read back from the token's middle part, the claims, so userinfo reports the
    // same one as the ID token. The 600 seconds agree with the expires_in of the reply.
    m_names.insert(accessToken,
        {QJsonDocument::fromJson(
             QByteArray::fromBase64(idToken.section(u'.', 1, 1).toLatin1(), QByteArray::Base64UrlEncoding))
                .object()
                .value(u"sub"_s)
                .toString(),
            grant.email.section(u'@', 0, 0), u"Tavik"_s, m_clock.now().addSecs(600)});
    return jsonReply(200,
        QJsonObject {{u"id_token"_s, idToken}, {u"token_type"_s, u"Bearer"_s}, {u"access_token"_s, accessToken},
            {u"expires_in"_s, 600}});
}

Reply SignInPages::userinfo(const Request& request)
{
    const QByteArray authorization = request.header("Authorization").value_or(QByteArray());
    // A missing header has become an empty text, so it fails the prefix test and ends as not
    // found; 7 is the length of "Bearer " with its space. The entry is looked up, not taken, so
    // one token serves repeated requests until it expires.
    const auto found = authorization.startsWith("Bearer ")
        ? m_names.constFind(QString::fromLatin1(authorization.mid(7)))
        : m_names.cend();
    if (found == m_names.cend() || found->expiresAt <= m_clock.now())
        return jsonReply(401, QJsonObject {{u"error"_s, u"invalid_token"_s}});
    return jsonReply(200,
        QJsonObject {
            {u"sub"_s, found->subject}, {u"given_name"_s, found->givenName}, {u"family_name"_s, found->familyName}});
}

// Builds a JWT: header, claims and signature, each in base64url and joined by dots. A call also
// registers the token with the accounts and, for Google, moves the issuer count, so it belongs
// only where the token is really handed out.
QString SignInPages::idTokenFor(
    const QString& provider, const QString& email, const QString& clientId, const QString& nonce)
{
    const qint64 now = m_clock.now().toSecsSinceEpoch();
    // Google names its issuer in either of two forms; its tokens take turns here.
    QString issuer = issuerOf(provider);
    if (provider == u"google"_s && m_googleTokens++ % 2 == 1)
        issuer = issuer.mid(QStringLiteral("https://").size());
    // The subject is the first 12 bytes of the address's SHA-256, 16 characters in base64url. The
    // same spelling of an address gives the same subject at each sign-in, and another letter case
    // gives a different one.
    const QJsonObject claims {{u"iss"_s, issuer}, {u"aud"_s, clientId},
        {u"sub"_s,
            QString::fromLatin1(
                base64Url(QCryptographicHash::hash(email.toUtf8(), QCryptographicHash::Sha256).left(12)))},
        {u"email"_s, email}, {u"email_verified"_s, true}, {u"nonce"_s, nonce}, {u"iat"_s, now}, {u"exp"_s, now + 600}};
    const QByteArray signingInput = base64Url(R"({"alg":"HS256","typ":"JWT"})") + '.'
        + base64Url(QJsonDocument(claims).toJson(QJsonDocument::Compact));
    // The key is new for each token and is not kept, so the signature cannot be checked later.
    // Recognition rests on the accounts being told of the token below, which must happen before it
    // is returned.
    const QByteArray key = randomText(32).toLatin1();
    const QString idToken = QString::fromLatin1(signingInput + '.'
        + base64Url(QMessageAuthenticationCode::hash(signingInput, key, QCryptographicHash::Sha256)));
    // The service trusts this token once, for this address, as it would one the real provider signed.
    m_accounts.acceptProviderToken(provider, idToken, email);
    m_accounts.say(u"🪪 %1 signs in %2"_s.arg(provider == u"apple"_s ? u"Apple"_s : u"Google"_s, email));
    return idToken;
}

} // namespace tavik::sandbox
