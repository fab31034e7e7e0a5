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
// Where an authorization may send the browser back to: the application's own links only.
const QString appRedirectPrefix = u"tavikvpnapp://oauth/"_s;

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
    if (request.method == "POST")
        return QUrlQuery(QString::fromUtf8(request.body).replace(u'+', u' '));
    return QUrlQuery(request.url);
}

QString field(const QUrlQuery& fields, const QString& name)
{
    return fields.queryItemValue(name, QUrl::FullyDecoded).trimmed();
}

Reply page(int status, const QString& title, const QString& body)
{
    const QString html = u"<!doctype html><html><head><meta charset=\"utf-8\"><title>%1</title>"
                         "<style>body{font-family:sans-serif;max-width:28em;margin:3em auto;line-height:1.5}"
                         "input{display:block;width:100%;margin:.3em 0 1em;padding:.4em}</style></head>"
                         "<body><h1>%1</h1>%2</body></html>"_s.arg(title.toHtmlEscaped(), body);
    return textReply(status, html.toUtf8(), "text/html; charset=utf-8");
}

QString hidden(const QString& name, const QString& value)
{
    return u"<input type=\"hidden\" name=\"%1\" value=\"%2\">"_s.arg(name, value.toHtmlEscaped());
}

} // namespace

SignInPages::SignInPages(Clock& clock, const ServiceConfig& config, Accounts& accounts)
    : m_clock(clock)
    , m_config(config)
    , m_accounts(accounts)
{
}

QString SignInPages::issuerOf(const QString& provider) const
{
    return u"https://"_s + identityHost + u'/' + provider;
}

std::optional<Reply> SignInPages::handle(const Request& request, const QString& path)
{
    const QString host = request.url.host();
    if (host == m_config.site && path == u"/device"_s)
        return devicePage(request);
    if (host == m_config.site && path == u"/bot"_s)
        return botPage(request);
    if (host != identityHost)
        return std::nullopt;
    for (const QString& provider : {u"google"_s, u"apple"_s}) {
        if (path == u'/' + provider + u"/authorize"_s)
            return authorizePage(request, provider);
        if (path == u'/' + provider + u"/token"_s && request.method == "POST")
            return token(request, provider);
    }
    return std::nullopt;
}

// The code comes in the link the application opened; the person confirms it with the account's address and password.
Reply SignInPages::devicePage(const Request& request)
{
    const QUrlQuery fields = fieldsOf(request);
    const QString code = field(fields, u"code"_s).toUpper();
    if (request.method == "POST") {
        const QString email = field(fields, u"email"_s);
        if (!m_accounts.passwordIsRight(email, fields.queryItemValue(u"password"_s, QUrl::FullyDecoded)))
            return page(403, u"Sign in"_s, u"<p>The address or the password is wrong.</p>"_s);
        if (!m_accounts.confirmDeviceCode(code, email))
            return page(410, u"Sign in"_s, u"<p>This code has expired. Start again in the application.</p>"_s);
        return page(200, u"Signed in"_s, u"<p>The application is signed in. You can close this page.</p>"_s);
    }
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
    const QString code = start.startsWith(u"login_"_s) ? start.mid(6) : start;
    if (request.method == "POST") {
        QString user = field(fields, u"user"_s);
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

// The provider's page: the parameters of the request travel in the form, and the answer goes back to the
// application's own link with a one-time code.
Reply SignInPages::authorizePage(const Request& request, const QString& provider)
{
    const QUrlQuery fields = fieldsOf(request);
    const QString redirect = field(fields, u"redirect_uri"_s);
    const QString clientId = field(fields, u"client_id"_s);
    const QString challenge = field(fields, u"code_challenge"_s);
    if (!redirect.startsWith(appRedirectPrefix) || clientId.isEmpty() || challenge.isEmpty()
        || field(fields, u"code_challenge_method"_s) != u"S256"_s || field(fields, u"response_type"_s) != u"code"_s)
        return page(400, u"Sign in"_s, u"<p>This sign-in request is not valid.</p>"_s);
    QUrl back(redirect);
    QUrlQuery answer;
    answer.addQueryItem(u"state"_s, QString::fromLatin1(QUrl::toPercentEncoding(field(fields, u"state"_s))));
    if (request.method == "POST") {
        if (field(fields, u"decision"_s) == u"deny"_s) {
            answer.addQueryItem(u"error"_s, u"access_denied"_s);
        } else {
            const QString email = field(fields, u"email"_s);
            if (!email.contains(u'@') || email.size() > 254)
                return page(400, u"Sign in"_s, u"<p>An e-mail address is needed.</p>"_s);
            const QString code = randomText(24);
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
    for (const QString& name : {u"response_type"_s, u"client_id"_s, u"redirect_uri"_s, u"scope"_s, u"state"_s,
             u"nonce"_s, u"code_challenge"_s, u"code_challenge_method"_s})
        kept += hidden(name, field(fields, name));
    const QString name = provider == u"apple"_s ? u"Apple"_s : u"Google"_s;
    return page(200, u"Sign in with %1"_s.arg(name),
        u"<form method=\"post\">%1<label>Email<input name=\"email\" type=\"email\"></label>"
        "<button name=\"decision\" value=\"allow\">Continue</button> "
        "<button name=\"decision\" value=\"deny\">Cancel</button></form>"_s.arg(kept));
}

Reply SignInPages::token(const Request& request, const QString& provider)
{
    const QUrlQuery fields(QString::fromUtf8(request.body));
    const auto refuse = [] { return jsonReply(400, QJsonObject {{u"error"_s, u"invalid_grant"_s}}); };
    const auto found = m_grants.find(field(fields, u"code"_s));
    if (found == m_grants.end())
        return refuse();
    // A code is exchanged once, whatever the outcome.
    const Grant grant = *found;
    m_grants.erase(found);
    const QByteArray verifier = fields.queryItemValue(u"code_verifier"_s, QUrl::FullyDecoded).toLatin1();
    const QByteArray challenge = base64Url(QCryptographicHash::hash(verifier, QCryptographicHash::Sha256));
    if (grant.provider != provider || grant.expiresAt <= m_clock.now() || challenge != grant.challenge.toLatin1()
        || field(fields, u"client_id"_s) != grant.clientId || field(fields, u"redirect_uri"_s) != grant.redirectUri
        || field(fields, u"grant_type"_s) != u"authorization_code"_s)
        return refuse();

    const qint64 now = m_clock.now().toSecsSinceEpoch();
    const QString local = grant.email.section(u'@', 0, 0);
    const QJsonObject claims {{u"iss"_s, issuerOf(provider)}, {u"aud"_s, grant.clientId},
        {u"sub"_s,
            QString::fromLatin1(
                base64Url(QCryptographicHash::hash(grant.email.toUtf8(), QCryptographicHash::Sha256).left(12)))},
        {u"email"_s, grant.email}, {u"email_verified"_s, true}, {u"nonce"_s, grant.nonce}, {u"iat"_s, now},
        {u"exp"_s, now + 600}, {u"given_name"_s, local}};
    const QByteArray signingInput = base64Url(R"({"alg":"HS256","typ":"JWT"})") + '.'
        + base64Url(QJsonDocument(claims).toJson(QJsonDocument::Compact));
    const QByteArray key = randomText(32).toLatin1();
    const QByteArray idToken = signingInput + '.'
        + base64Url(QMessageAuthenticationCode::hash(signingInput, key, QCryptographicHash::Sha256));
    // The service trusts this token once, for this address, as it would one the real provider signed.
    m_accounts.acceptProviderToken(provider, QString::fromLatin1(idToken), grant.email);
    m_accounts.say(u"🪪 %1 signs in %2"_s.arg(provider == u"apple"_s ? u"Apple"_s : u"Google"_s, grant.email));
    return jsonReply(200,
        QJsonObject {{u"id_token"_s, QString::fromLatin1(idToken)}, {u"token_type"_s, u"Bearer"_s},
            {u"access_token"_s, randomText(24)}, {u"expires_in"_s, 600}});
}

} // namespace tavik::sandbox
