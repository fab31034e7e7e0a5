// The passkey authenticator of this machine, in software: each passkey is an ES256 key pair whose private half lives
// in the keychain and nowhere else. It acts only for the one relying party it is made for (the service's own web
// domain), asks the user before it makes or uses a key, and claims in the authenticator data only what it did: the
// user was present once they agreed; it never claims to have verified them, since it asked for no fingerprint or
// PIN. A new credential comes with a self attestation, signed by its own key.
#pragma once

#include "platform/Keychain.h"
#include "platform/PasskeyAuthenticator.h"
#include "platform/PasskeyConsent.h"

#include <QJsonObject>

namespace tavik {

class SoftwarePasskeyAuthenticator : public PasskeyAuthenticator {
public:
    // The keychain item that holds the passkeys, private keys included.
    static inline const QString kPasskeysAccount = QStringLiteral("passkeys");

    SoftwarePasskeyAuthenticator(Keychain& keychain, PasskeyConsent& consent, QString relyingParty);

    // The flag bits of the authenticator data.
    static constexpr quint8 userPresent = 0x01;
    static constexpr quint8 userVerified = 0x04;
    static constexpr quint8 attestedCredentialData = 0x40;

protected:
    Task<Assertion> performAssertion(AssertionRequest request, std::stop_token stop) override;
    Task<Registration> performRegistration(RegistrationRequest request, std::stop_token stop) override;

private:
    struct Credential {
        QByteArray id;
        QByteArray userID;
        QString userName;
        // PKCS #8, DER.
        QByteArray privateKey;
        quint32 signCount = 0;
    };

    void checkRelyingParty(const QString& relyingParty) const;
    QList<Credential> load() const;
    void store(const QList<Credential>& credentials);
    QByteArray clientData(const QString& type, const QByteArray& challenge) const;

    Keychain& m_keychain;
    PasskeyConsent& m_consent;
    QString m_relyingParty;
};

} // namespace tavik
