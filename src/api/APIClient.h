// The client of the service's REST API. Every endpoint is one expression over the generic request, which builds the
// request (client headers, bearer token, JSON body), sends it through the fallback transport, maps every status
// outside 2xx to an APIError and decodes the body into the reply type asked for.
#pragma once

#include "api/APIDate.h"
#include "api/APIError.h"
#include "api/APIFallbackTransport.h"
#include "api/ReplyRecords.h"
#include "base/Json.h"
#include "base/Notifications.h"
#include "models/Purchase.h"
#include "models/Replies.h"
#include "models/SubscriptionAutoEntry.h"
#include "models/XrayServerConfig.h"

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

// Whether a sign-in's token reached the keychain: the reply may carry none, or the keychain may refuse it.
enum class TokenStorage { notGiven, stored, refused };

template <typename Reply> struct SignInResult {
    Reply reply;
    TokenStorage token;
};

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
        // A body already written as JSON, which goes out as it is in place of `body`: one too large to write
        // while the window waits, such as a file in Base64, is written on another thread first.
        std::optional<QByteArray> writtenBody = std::nullopt;
    };

    static Call get(QString path) { return {std::move(path), QByteArrayLiteral("GET"), std::nullopt}; }
    static Call post(QString path, QJsonObject body = {})
    {
        return {std::move(path), QByteArrayLiteral("POST"), std::move(body)};
    }
    static Call postWritten(QString path, QByteArray writtenBody)
    {
        Call call {std::move(path), QByteArrayLiteral("POST"), std::nullopt};
        call.writtenBody = std::move(writtenBody);
        return call;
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

    // ---- Sign-in and the account's sign-in settings ----
    Task<SignInResult<AuthResponse>> login(QString email, QString password, std::stop_token stop = {});
    Task<SignInResult<AuthResponse>> loginWithGoogle(QString idToken, std::stop_token stop = {});
    Task<SignInResult<VerifyEmailResponse>> verifyEmail(QString email, QString code, std::stop_token stop = {});
    Task<MessageResponse> resendCode(QString email, std::stop_token stop = {});
    Task<MessageResponse> requestPasswordReset(QString email, std::stop_token stop = {});
    Task<SignInMethods> fetchSignInMethods(std::stop_token stop = {});
    // "apple" sends its identity token, any other provider an ID token.
    Task<SignInMethods> linkProvider(QString provider, QString token, std::stop_token stop = {});
    Task<SignInMethods> unlinkProvider(QString provider, std::stop_token stop = {});
    Task<MessageResponse> setPassword(QString newPassword, std::stop_token stop = {});
    Task<MessageResponse> changePassword(QString currentPassword, QString newPassword, std::stop_token stop = {});
    Task<MessageResponse> addEmail(QString email, std::stop_token stop = {});
    Task<EmailVerifyResponse> verifyAddEmail(QString code, std::stop_token stop = {});
    Task<MessageResponse> requestEmailChange(
        QString newEmail, std::optional<QString> currentPassword, std::stop_token stop = {});
    Task<EmailVerifyResponse> verifyEmailChange(QString code, std::stop_token stop = {});

    // ---- Passkeys; the credential objects come from the authenticator and go out unchanged ----
    Task<PasskeyLoginVerifyResponse> passkeyLoginVerify(QJsonObject credential, std::stop_token stop = {});
    Task<AuthResponse> passkeySignupBegin(QString email, std::stop_token stop = {});
    Task<MessageResponse> passkeyRegisterVerify(QJsonObject credential, QString name, std::stop_token stop = {});
    Task<MessageResponse> deletePasskey(qint64 id, std::stop_token stop = {});

    // ---- The account and the client ----
    Task<StatsResponse> fetchUserStats(QString period, std::stop_token stop = {});
    Task<TelegramLinkCodeResponse> telegramLinkCode(std::stop_token stop = {});
    Task<GenerateKeyResponse> generateKey(std::optional<QString> serverId, std::stop_token stop = {});
    // The carrier the service sees on this network; never fails.
    Task<std::optional<QString>> networkWhoami(QString networkType, std::stop_token stop = {});
    Task<PushTokenResponse> registerPushToken(QString deviceToken, std::stop_token stop = {});
    Task<VersionCheckResponse> checkVersion(std::stop_token stop = {});

    // ---- Catalogue, payments and support ----
    Task<ServersResponse> fetchAvailableServers(std::stop_token stop = {});
    Task<CountriesResponse> fetchCountries(std::stop_token stop = {});
    struct Plans {
        PurchasePlansResponse reply;
        bool fetchedWithToken;
    };
    // With the token when one is stored, and once more without it when that fails.
    Task<Plans> fetchPaymentPlans(std::stop_token stop = {});
    Task<PurchaseOrderResponse> createPaymentOrder(QString planId, QString currency, std::stop_token stop = {});
    Task<OkResponse> markSupportRead(qint64 messageId, std::stop_token stop = {});

    // ---- The subscriber's own feeds; they never throw ----
    Task<QStringList> fetchSubscriptionLinks(QString address, std::stop_token stop = {});
    struct XrayConfigs {
        QList<XrayServerConfig> configs;
        QList<SubscriptionAutoEntry::Entry> autoEntries;
    };
    Task<std::optional<XrayConfigs>> fetchXrayConfigs(QString address, std::stop_token stop = {});
    Task<> pingSubscriptionHWID(QString address, std::stop_token stop = {});

    // ---- Downloads that need the token, and the network provider; they never throw ----
    Task<std::optional<QByteArray>> fetchAvatar(std::stop_token stop = {});
    Task<std::optional<QByteArray>> fetchSupportAttachment(qint64 id, std::stop_token stop = {});
    struct NetworkProvider {
        QString name;
        QString countryCode;
    };
    Task<NetworkProvider> detectISP(std::stop_token stop = {});

    // "ru" when the system's language is Russian, else "en": the language of server and country names.
    QString serverListLanguage() const;
    static QString shortErrorKind(const std::exception& error);
    void logPlansRetry(const std::exception& error);

private:
    template <typename Reply> SignInResult<Reply> storeToken(Reply reply);
    Task<std::optional<QByteArray>> authorisedDownload(QString path, Duration timeout, std::stop_token stop);
    std::optional<HttpRequest> feedRequest(const QString& address, Duration timeout, bool json);

    Task<QByteArray> exchange(Call call, std::stop_token stop);

    template <typename T> T decodeReply(const QByteArray& body) const
    {
        try {
            return json::decode<T>(body, replyOptions());
        } catch (const json::DecodeError& error) {
            reportDecodingFailure(typeid(T).name(), error);
            throw APIError::decoding(Error(QStringLiteral("DecodingError"), qint64(error.kind()), error.description()));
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
