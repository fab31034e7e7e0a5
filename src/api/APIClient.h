// The client of the service's REST API. Every endpoint is one expression over the generic request, which builds the
// request (client headers, bearer token, JSON body), sends it through the fallback transport, maps every status
// outside 2xx to an APIError and decodes the body into the reply type asked for.
#pragma once

#include "api/APIDate.h"
#include "api/APIError.h"
#include "api/APIFallbackTransport.h"
#include "base/Json.h"
#include "base/Notifications.h"

#include <QJsonObject>
#include <QObject>

#include <optional>
#include <stop_token>

namespace tavik {

class DeviceFacts;
class DeviceIdentity;
class KeychainManager;
class KeyValueStore;
class LogStore;

class APIClient {
public:
    struct Addresses {
        // The API base, an https address ending in "/api/v2".
        QString apiBase;
        // The public IP-information service.
        QString ipInfo;
    };

    APIClient(APIFallbackTransport& transport, HttpClient& http, KeychainManager& keychain, DeviceIdentity& identity,
        const DeviceFacts& device, KeyValueStore& preferences, Notifications& notifications, LogStore& log,
        Clock& clock, Addresses addresses);

    // What one request asks for. The path goes after the API base as it is; values inside it are escaped by whoever
    // builds it (see pathValue).
    struct Call {
        QString path;
        QByteArray method = QByteArrayLiteral("GET");
        std::optional<QJsonObject> body;
        bool requiresAuth = true;
        bool clearSessionOn401 = true;
    };

    static Call get(QString path) { return {std::move(path), QByteArrayLiteral("GET"), std::nullopt}; }
    static Call post(QString path, QJsonObject body = {})
    {
        return {std::move(path), QByteArrayLiteral("POST"), std::move(body)};
    }
    static Call remove(QString path) { return {std::move(path), QByteArrayLiteral("DELETE"), std::nullopt}; }

    // A value escaped for a path segment or a query: letters, digits and "-._~" go out as they are.
    static QString pathValue(const QString& value);

    // The generic request. Throws APIError.
    template <typename T> Task<T> request(Call call, std::stop_token stop = {})
    {
        const QByteArray body = co_await exchange(std::move(call), stop);
        co_return decodeReply<T>(body);
    }

    // The sign-out reset: the token and the cached profile go; "UserLoggedOut" follows from the event loop, after
    // the failing request has raised its error.
    void clearSession();

    // The options every reply is read with: snake-case keys, the service's date forms, now from the clock.
    json::ReadOptions replyOptions() const;

    const Addresses& addresses() const { return m_addresses; }

private:
    Task<QByteArray> exchange(Call call, std::stop_token stop);

    template <typename T> T decodeReply(const QByteArray& body) const
    {
        try {
            return json::decode<T>(body, replyOptions());
        } catch (const json::DecodeError& error) {
            reportDecodingFailure(typeid(T).name(), error);
            throw APIError::decoding(Error(u"DecodingError"_qs, qint64(error.kind()), error.description()));
        }
    }
    void reportDecodingFailure(const char* mangledTypeName, const json::DecodeError& error) const;
    [[noreturn]] void failForStatus(const Call& call, const HttpResponse& reply);

    APIFallbackTransport& m_transport;
    HttpClient& m_http;
    KeychainManager& m_keychain;
    DeviceIdentity& m_identity;
    const DeviceFacts& m_device;
    KeyValueStore& m_preferences;
    Notifications& m_notifications;
    LogStore& m_log;
    Clock& m_clock;
    Addresses m_addresses;
};

} // namespace tavik
