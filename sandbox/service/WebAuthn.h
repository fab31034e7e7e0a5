// The service's side of passkeys, as a relying party checks them: the attestation of a new credential (its client
// data, the authenticator data with our relying party's hash and the user's presence, a packed self attestation or
// none) and each assertion (the signature over the authenticator data and the client data's hash, made by the key
// registered, with a counter that only goes up). ES256 only, with OpenSSL.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tavik::sandbox::webauthn {

struct Expected {
    // "webauthn.create" or "webauthn.get".
    QString type;
    QString challenge;
    QString relyingParty;
    QString origin;
};

struct NewCredential {
    QByteArray id;
    // The uncompressed P-256 point, 65 bytes.
    QByteArray publicKey;
    quint32 signCount = 0;
};

// The reason a credential or an assertion is refused, for the reply.
struct Refusal {
    QString why;
};

// Throws Refusal. The challenge is returned checked in the result's place only when the client data answers it.
NewCredential verifyRegistration(
    const QByteArray& attestationObject, const QByteArray& clientDataJSON, const Expected& expected);

// The new counter. Throws Refusal.
quint32 verifyAssertion(const QByteArray& authenticatorData, const QByteArray& clientDataJSON,
    const QByteArray& signature, const QByteArray& publicKey, quint32 storedCount, const Expected& expected);

// The challenge that the client data carries, before anything is checked; none when it is not client data.
std::optional<QString> challengeOf(const QByteArray& clientDataJSON);

} // namespace tavik::sandbox::webauthn
