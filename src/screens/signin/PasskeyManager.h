// Passkey ceremonies as awaitable calls: the options that the service sends (a base64url challenge, the relying
// party and, to register, the user) go to the platform's authenticator, and the credential comes back as base64url
// texts, ready to be sent to the service. A caller makes one manager for each request.
#pragma once

#include "base/Task.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <stop_token>

namespace tavik {

class PasskeyAuthenticator;

// Every text is base64url without "=".
struct PasskeyCredentialResult {
    QString credentialID;
    QString authenticatorData;
    QString clientDataJSON;
    QString signature;
    std::optional<QString> userHandle;

    // The assertion as the service reads it, the "credential" of a passkey sign-in.
    QJsonObject credential() const;
};

struct PasskeyRegistrationResult {
    QString credentialID;
    // Empty when the authenticator gives none.
    QString attestationObject;
    QString clientDataJSON;
    std::optional<QStringList> transports;

    // The new credential as the service reads it, the "credential" of a passkey registration.
    QJsonObject credential() const;
};

class PasskeyManager {
public:
    // Errors of the manager's own; every other failure is the authenticator's, unchanged.
    static constexpr QStringView errorDomain = u"PasskeyManager";
    enum Code : qint64 { invalidInput = -1, unexpectedCredential = -2 };

    explicit PasskeyManager(PasskeyAuthenticator& authenticator);

    Task<PasskeyCredentialResult> authenticate(QString challenge, QString rpId, std::stop_token stop);
    // The same, but only with a passkey that is at hand: the silent attempt when the sign-in screen first shows.
    Task<PasskeyCredentialResult> authenticateIfAvailable(QString challenge, QString rpId, std::stop_token stop);
    // The relying party's name and the display name are accepted and not used.
    Task<PasskeyRegistrationResult> registerPasskey(QString challenge, QString rpId, QString rpName, QString userId,
        QString userName, QString displayName, std::stop_token stop);

    // Base64url as the service writes it: the URL-safe alphabet, "=" optional. None when it is not that.
    static std::optional<QByteArray> decodeBase64Url(const QString& text);
    static QString encodeBase64Url(const QByteArray& bytes);

private:
    Task<PasskeyCredentialResult> runAssertion(
        QString challenge, QString rpId, bool immediatelyAvailable, std::stop_token stop);

    PasskeyAuthenticator& m_authenticator;
};

} // namespace tavik
