// Ed25519 signatures of updates, through OpenSSL. The public key that updates are checked against is a build-time
// setting in Base64: either the 32 bytes of the key or its DER SubjectPublicKeyInfo (the body of the PEM that
// "openssl pkey -pubout" prints). The private key is a PEM file that only the packager holds.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tavik {

inline constexpr qsizetype ed25519SignatureSize = 64;

class UpdatePublicKey {
public:
    // Nothing when the text is empty or names no Ed25519 key.
    static std::optional<UpdatePublicKey> fromBase64(const QString& text);

    // The signature is exactly the one the key's private half made of the message.
    bool verifies(const QByteArray& message, const QByteArray& signature) const;

private:
    explicit UpdatePublicKey(QByteArray raw);
    QByteArray m_raw;
};

// The signature of the message with the Ed25519 private key of the PEM file; the error's text when the file holds
// no such key.
struct Signed {
    QByteArray signature;
    QString error;
};
Signed signWithKeyFile(const QString& privateKeyPemFile, const QByteArray& message);

// A new key pair, for whoever needs one made on the spot: the private key as PEM, the public one in the setting's
// Base64 form.
struct UpdateKeyPair {
    QByteArray privateKeyPem;
    QString publicKeyBase64;
};
UpdateKeyPair makeUpdateKeyPair();

} // namespace tavik
