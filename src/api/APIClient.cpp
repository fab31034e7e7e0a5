#include "api/APIClient.h"

#include "api/ErrorBody.h"
#include "base/Console.h"
#include "base/Localization.h"
#include "base/Text.h"
#include "models/DeviceIdentity.h"
#include "models/KeychainManager.h"
#include "models/LogStore.h"
#include "platform/KeyValueStore.h"

#include <QJsonDocument>
#include <QTimer>

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace tavik {

using namespace Qt::StringLiterals;

namespace {

const QStringList profileCacheKeys {u"profile_user_v1"_s, u"profile_avatar_v1"_s, u"profile_passkeys_v1"_s};

// "tavik::AuthResponse" → "AuthResponse"; an optional reply reads "Optional<NetworkWhoamiResponse>".
QString replyTypeName(const char* mangled)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    QString name = status == 0 ? QString::fromLatin1(demangled.get()) : QString::fromLatin1(mangled);
    name.remove(u"tavik::"_s);
    if (name.startsWith(u"std::optional<"_s))
        name = u"Optional<"_s + name.mid(14);
    return name;
}

} // namespace

APIClient::APIClient(APIFallbackTransport& transport, HttpClient& http, KeychainManager& keychain,
    DeviceIdentity& identity, const DeviceFacts& device, KeyValueStore& preferences, Notifications& notifications,
    LogStore& log, Clock& clock, Addresses addresses)
    : m_transport(transport)
    , m_http(http)
    , m_keychain(keychain)
    , m_identity(identity)
    , m_device(device)
    , m_preferences(preferences)
    , m_notifications(notifications)
    , m_log(log)
    , m_clock(clock)
    , m_addresses(std::move(addresses))
{
}

QString APIClient::pathValue(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

json::ReadOptions APIClient::replyOptions() const
{
    return {.snakeCaseKeys = true, .dates = decodeAPIDate, .readAt = m_clock.now()};
}

Task<QByteArray> APIClient::exchange(Call call, std::stop_token stop)
{
    const QUrl url(m_addresses.apiBase + call.path, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        throw APIError(APIError::Kind::invalidURL);

    HttpRequest request;
    request.url = url;
    request.method = call.method;
    request.timeout = std::chrono::seconds(60);
    request.setHeader("Content-Type", "application/json");
    request.setHeader("X-App-Version", appVersion(m_device).toUtf8());
    request.setHeader("X-App-Build", appBuild(m_device).toUtf8());
    request.setHeader("X-App-Platform", "ios");
    request.setHeader("User-Agent", userAgent(m_device).toUtf8());
    // The service writes its messages in the language asked for; the window's is the one the server names follow.
    request.setHeader("Accept-Language", serverListLanguage().toUtf8());
    if (call.requiresAuth) {
        const auto token = m_keychain.read(KeychainManager::kAuthToken);
        if (!token) {
            // Named by its path alone (a query may carry a code), so that a request made while signed out shows.
            consoleLine(u"🔒 Not sent without a session: "_s + QString::fromLatin1(call.method) + u' '
                + call.path.section(u'?', 0, 0));
            throw APIError(APIError::Kind::noToken);
        }
        if (text::isBlank(*token)) {
            consoleLine(u"❌ Токен пустой"_s);
            throw APIError(APIError::Kind::noToken);
        }
        request.setHeader("Authorization", "Bearer " + token->toUtf8());
    }
    if (call.writtenBody)
        request.body = std::move(*call.writtenBody);
    else if (call.body)
        request.body = QJsonDocument(*call.body).toJson(QJsonDocument::Compact);

    HttpResponse reply;
    try {
        reply = co_await m_transport.data(std::move(request), stop);
    } catch (const Error& error) {
        throw APIError::network(error);
    } catch (const APIError&) {
        throw;
    } catch (const std::exception& other) {
        throw APIError::network(Error(urlErrorDomain, qint64(URLError::unknown), QString::fromUtf8(other.what())));
    }
    if (reply.status >= 200 && reply.status <= 299)
        co_return reply.body;
    failForStatus(call, reply);
}

void APIClient::failForStatus(const Call& call, const HttpResponse& reply)
{
    const std::optional<QString> message = errorMessage(reply.body);
    consoleLine(u"❌ API "_s + QString::fromLatin1(call.method) + u" failed ["_s + QString::number(reply.status)
        + u"]: "_s + message.value_or(u"No message"_s));
    switch (reply.status) {
    case 400:
    case 422:
        // An empty message tells the user nothing; the fixed text does.
        throw APIError::validation(message && !message->isEmpty() ? *message : localized("api.invalid_data"));
    case 401:
        if (call.clearSessionOn401)
            clearSession();
        throw APIError(APIError::Kind::unauthorized);
    case 403: {
        const std::optional<QString> code = errorCode(reply.body);
        if (code == u"USER_BLOCKED"_s)
            clearSession();
        if (code == u"SUBSCRIPTION_EXPIRED"_s) {
            Q_EMIT m_notifications.subscriptionExpired();
            throw APIError(APIError::Kind::subscriptionExpired);
        }
        throw APIError(APIError::Kind::forbidden);
    }
    case 404:
        throw APIError(APIError::Kind::notFound);
    case 413:
        throw APIError::validation(localized("api.too_large"));
    case 429:
        throw APIError(APIError::Kind::rateLimitExceeded);
    default:
        throw APIError::server(message.value_or(localized("api.server_error_code").arg(reply.status)));
    }
}

void APIClient::reportDecodingFailure(const char* mangledTypeName, const json::DecodeError& error) const
{
    consoleLine(u"❌ Decoding error for "_s + replyTypeName(mangledTypeName) + u": "_s + error.description());
}

void APIClient::clearSession()
{
    m_keychain.remove(KeychainManager::kAuthToken);
    for (const QString& key : profileCacheKeys)
        m_preferences.remove(key);
    QTimer::singleShot(
        0, &m_notifications, [notifications = &m_notifications] { Q_EMIT notifications->userLoggedOut(); });
}

} // namespace tavik
