// Raw downloads that need the session token, and the question which network provider the public address belongs to.
#include "api/APIClient.h"
#include "base/Console.h"
#include "models/KeychainManager.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace tavik {

using namespace Qt::StringLiterals;

// A missing token, an invalid address, an Error from the transport and a status other than 200 all
// end in nullopt, so the caller cannot tell them apart. Success gives the raw bytes with no
// decoding, and an empty 200 body is still a value.
Task<std::optional<QByteArray>> APIClient::authorisedDownload(QString path, Duration timeout, std::stop_token stop)
{
    const auto token = m_keychain.read(KeychainManager::kAuthToken);
    if (!token)
        co_return std::nullopt;
    // The path is joined on as it stands, so it must bring its leading slash and be encoded
    // already; strict mode refuses characters that a URL may not hold.
    const QUrl url(m_addresses.apiBase + path, QUrl::StrictMode);
    if (!url.isValid())
        co_return std::nullopt;
    HttpRequest request;
    request.url = url;
    request.timeout = timeout;
    request.setHeader("Authorization", "Bearer " + token->toUtf8());
    try {
        const HttpResponse reply = co_await m_transport.sessionData(std::move(request), stop);
        // Only a plain 200 counts; no status signs the user out here.
        if (reply.status == 200)
            co_return reply.body;
    } catch (const Error&) {
        co_return std::nullopt;
    }
    co_return std::nullopt;
}

Task<std::optional<QByteArray>> APIClient::fetchAvatar(std::stop_token stop)
{
    co_return co_await authorisedDownload(u"/user/avatar"_s, std::chrono::seconds(10), stop);
}

// Allows 30 seconds where the avatar has 10. The id is a number, so it adds nothing but digits or
// a minus sign to the path.
Task<std::optional<QByteArray>> APIClient::fetchSupportAttachment(qint64 id, std::stop_token stop)
{
    co_return co_await authorisedDownload(
        u"/user/support/attachments/"_s + QString::number(id), std::chrono::seconds(30), stop);
}

// Sends no token and goes through m_http, not the session transport used by the downloads above. A
// failed request or an unreadable body gives an empty NetworkProvider instead of an error.
Task<APIClient::NetworkProvider> APIClient::detectISP(std::stop_token stop)
{
    HttpRequest request;
    request.url = QUrl(m_addresses.ipInfo + u"/?fields=country_code,connection"_s);
    request.timeout = std::chrono::seconds(5);
    HttpResponse reply;
    try {
        reply = co_await m_http.send(std::move(request), stop);
    } catch (const Error& error) {
        consoleLine(u"⚠️ ISP detection failed: "_s + error.description());
        co_return NetworkProvider {};
    }
    QJsonParseError parseError {};
    const QJsonDocument document = QJsonDocument::fromJson(reply.body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        co_return NetworkProvider {};
    const QJsonObject object = document.object();
    const QJsonValue connection = object.value(u"connection"_s);
    // The name sits one level down: {"country_code":"DE","connection":{"isp":"Example"}} gives
    // "Example" and "DE". Each part falls back to empty text alone, so a missing connection still
    // leaves the country.
    const QJsonValue isp = connection.isObject() ? connection.toObject().value(u"isp"_s) : QJsonValue();
    co_return NetworkProvider {
        .name = isp.isString() ? isp.toString() : QString(),
        .countryCode
        = object.value(u"country_code"_s).isString() ? object.value(u"country_code"_s).toString() : QString(),
    };
}

} // namespace tavik
