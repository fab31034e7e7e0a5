/*
 * Makes and uses WebAuthn passkeys in software, with P-256 keys that are kept, private halves
 * included, as one JSON list in the keychain. Registration and assertion follow the same path:
 * check the relying party, load the list, ask the user, build the authenticator data and client
 * data, sign them, and store the list before anything is returned. The order of the list carries
 * meaning, since registration appends and assertion answers with the last entry. Failures leave as
 * errors in the PasskeyAuthenticator domain.
 */
#include "platform/linux/SoftwarePasskeyAuthenticator.h"

#include "platform/linux/CborWriter.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <memory>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

namespace tavik {

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype credentialIdLength = 32;
// COSE: key type EC2, algorithm ES256, curve P-256.
constexpr qint64 coseKeyType = 1, coseAlgorithm = 3, coseCurve = -1, coseX = -2, coseY = -3;
constexpr qint64 ec2 = 2, es256 = -7, p256 = 1;

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct DigestFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;

Error failure(PasskeyAuthenticator::Code code, const QString& text)
{
    return Error(PasskeyAuthenticator::errorDomain.toString(), code, text);
}

// Uses - and _ in place of + and /, without padding, as WebAuthn writes the challenge in client
// data: the single byte 0xfb becomes -w. load decodes the stored fields with the same alphabet.
QByteArray base64Url(const QByteArray& bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Most significant byte first, as authenticator data holds its counter: 258 becomes 00 01 02 after
// a leading 00.
QByteArray bigEndian32(quint32 value)
{
    QByteArray out;
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char((value >> shift) & 0xff));
    return out;
}

Key generateKey()
{
    Key key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    if (!key)
        throw failure(PasskeyAuthenticator::failed, u"A key pair could not be made"_s);
    return key;
}

QByteArray privateKeyDer(EVP_PKEY* key)
{
    // With a null pointer, i2d_PrivateKey allocates the buffer itself, so it has to be freed here.
    // The bytes are copied out first, and the freeing call wipes the private key from the buffer.
    unsigned char* out = nullptr;
    const int size = i2d_PrivateKey(key, &out);
    if (size <= 0)
        throw failure(PasskeyAuthenticator::failed, u"The key could not be kept"_s);
    QByteArray der(reinterpret_cast<const char*>(out), size);
    OPENSSL_clear_free(out, size_t(size));
    return der;
}

Key keyFromDer(const QByteArray& der)
{
    // d2i_AutoPrivateKey moves the pointer it is given, hence a separate one. A key field that was
    // absent from the stored JSON arrives as an empty array and is refused here.
    const auto* in = reinterpret_cast<const unsigned char*>(der.constData());
    Key key(d2i_AutoPrivateKey(nullptr, &in, long(der.size())));
    if (!key)
        throw failure(PasskeyAuthenticator::failed, u"The stored passkey cannot be read"_s);
    return key;
}

// The public key as COSE: the two coordinates of the uncompressed point.
QByteArray cosePublicKey(EVP_PKEY* key)
{
    // An uncompressed P-256 point has 65 bytes: the marker 0x04, then X in bytes 1 to 32 and Y in
    // bytes 33 to 64. Any other size or marker is refused, since the cuts below would not give the
    // coordinates.
    unsigned char point[65];
    size_t size = 0;
    if (!EVP_PKEY_get_octet_string_param(key, OSSL_PKEY_PARAM_PUB_KEY, point, sizeof point, &size) || size != 65
        || point[0] != 0x04)
        throw failure(PasskeyAuthenticator::failed, u"The public key could not be read"_s);
    const QByteArray raw(reinterpret_cast<const char*>(point), 65);
    return cbor::map({
        {cbor::integer(coseKeyType), cbor::integer(ec2)},
        {cbor::integer(coseAlgorithm), cbor::integer(es256)},
        {cbor::integer(coseCurve), cbor::integer(p256)},
        {cbor::integer(coseX), cbor::bytes(raw.mid(1, 32))},
        {cbor::integer(coseY), cbor::bytes(raw.mid(33, 32))},
    });
}

// ECDSA over SHA-256, in the DER form that WebAuthn carries.
QByteArray sign(EVP_PKEY* key, const QByteArray& message)
{
    std::unique_ptr<EVP_MD_CTX, DigestFree> context(EVP_MD_CTX_new());
    // Signing takes two calls: one without a buffer asks for the greatest length, the next writes
    // the signature and sets size to the true one. The length of a DER signature varies with its
    // two integers, for P-256 up to 72 bytes, so an array made for 72 may be cut to 70 or 71.
    size_t size = 0;
    if (!context || EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, key) != 1
        || EVP_DigestSign(context.get(), nullptr, &size, reinterpret_cast<const unsigned char*>(message.constData()),
               size_t(message.size()))
            != 1)
        throw failure(PasskeyAuthenticator::failed, u"The challenge could not be signed"_s);
    QByteArray signature(qsizetype(size), Qt::Uninitialized);
    if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &size,
            reinterpret_cast<const unsigned char*>(message.constData()), size_t(message.size()))
        != 1)
        throw failure(PasskeyAuthenticator::failed, u"The challenge could not be signed"_s);
    signature.resize(qsizetype(size));
    return signature;
}

QByteArray sha256(const QByteArray& data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256);
}

} // namespace

SoftwarePasskeyAuthenticator::SoftwarePasskeyAuthenticator(
    Keychain& keychain, PasskeyConsent& consent, QString relyingParty)
    : m_keychain(keychain)
    , m_consent(consent)
    , m_relyingParty(std::move(relyingParty))
{
}

void SoftwarePasskeyAuthenticator::checkRelyingParty(const QString& relyingParty) const
{
    // A passkey made for the service works only there: any other party is refused before the user is asked.
    if (relyingParty != m_relyingParty)
        throw failure(notHandled, u"Passkeys here are only for %1"_s.arg(m_relyingParty));
}

QByteArray SoftwarePasskeyAuthenticator::clientData(const QString& type, const QByteArray& challenge) const
{
    // The members in the order WebAuthn writes them, since a relying party may check these bytes as they stand;
    // a JSON object would sort them.
    const auto member = [](QStringView name, const QString& value) {
        // QJsonDocument takes an array or an object, not a bare string, so the value is escaped
        // inside an array of one and the two brackets are cut off: ["a"] leaves "a".
        const QByteArray quoted = QJsonDocument(QJsonArray {value}).toJson(QJsonDocument::Compact);
        return '"' + name.toUtf8() + "\":" + quoted.mid(1, quoted.size() - 2);
    };
    // The origin is built from the configured party, which equals the request's because both
    // callers run checkRelyingParty first.
    return '{' + member(u"type", type) + ',' + member(u"challenge", QString::fromLatin1(base64Url(challenge))) + ','
        + member(u"origin", u"https://"_s + m_relyingParty) + ",\"crossOrigin\":false}";
}

QList<SoftwarePasskeyAuthenticator::Credential> SoftwarePasskeyAuthenticator::load() const
{
    const Keychain::Item item = m_keychain.read(kPasskeysAccount);
    if (item.status == Keychain::Status::notFound)
        return {};
    // Only a missing item counts as an empty list. Were another failure taken for one, the next
    // store would overwrite the passkeys that are still there.
    if (item.status != Keychain::Status::ok)
        throw failure(failed, u"The keychain is not available"_s);
    QList<Credential> credentials;
    for (const auto& value : QJsonDocument::fromJson(item.data).array()) {
        const QJsonObject object = value.toObject();
        const auto decode = [&object](const QString& key) {
            return QByteArray::fromBase64(object.value(key).toString().toLatin1(), QByteArray::Base64UrlEncoding);
        };
        credentials.append({decode(u"id"_s), decode(u"user"_s), object.value(u"userName"_s).toString(),
            decode(u"key"_s), quint32(object.value(u"signCount"_s).toInteger())});
    }
    return credentials;
}

void SoftwarePasskeyAuthenticator::store(const QList<Credential>& credentials)
{
    QJsonArray list;
    for (const Credential& credential : credentials)
        list.append(QJsonObject {
            {u"id"_s, QString::fromLatin1(base64Url(credential.id))},
            {u"user"_s, QString::fromLatin1(base64Url(credential.userID))},
            {u"userName"_s, credential.userName},
            {u"key"_s, QString::fromLatin1(base64Url(credential.privateKey))},
            {u"signCount"_s, qint64(credential.signCount)},
        });
    const QByteArray data = QJsonDocument(list).toJson(QJsonDocument::Compact);
    // The whole list is one keychain item, so each store replaces it. Adding is needed only when
    // there is no item yet, as with the first passkey.
    Keychain::Status status = m_keychain.update(kPasskeysAccount, data);
    if (status == Keychain::Status::notFound)
        status = m_keychain.add(kPasskeysAccount, data);
    if (status != Keychain::Status::ok)
        throw failure(failed, u"The passkey could not be kept in the keychain"_s);
}

Task<PasskeyAuthenticator::Registration> SoftwarePasskeyAuthenticator::performRegistration(
    RegistrationRequest request, std::stop_token stop)
{
    checkRelyingParty(request.relyingParty);
    // The keychain is tried before the user is asked, so that nobody agrees to something that cannot be kept.
    QList<Credential> credentials = load();
    const bool agreed
        = co_await m_consent.ask({PasskeyConsent::Request::Kind::create, request.relyingParty, request.userName}, stop);
    if (!agreed)
        throw failure(cancelled, u"The passkey was not made"_s);

    const Key key = generateKey();
    QByteArray id(credentialIdLength, Qt::Uninitialized);
    QRandomGenerator::system()->generate(id.begin(), id.end());

    // The layout is fixed by position: 32 bytes of hash, 1 of flags, 4 of counter, 16 of AAGUID
    // and 2 of id length, so the id starts at byte 55 and, being 32 bytes long, ends where the
    // public key starts at byte 87.
    QByteArray authenticatorData = sha256(request.relyingParty.toUtf8());
    authenticatorData.append(char(userPresent | attestedCredentialData));
    authenticatorData.append(bigEndian32(0));
    // No model to attest to: the AAGUID is all zeros.
    authenticatorData.append(QByteArray(16, '\0'));
    // The length goes high byte first: 32 is written as 00 20.
    authenticatorData.append(char((id.size() >> 8) & 0xff)).append(char(id.size() & 0xff));
    authenticatorData.append(id);
    authenticatorData.append(cosePublicKey(key.get()));

    const QByteArray clientDataJSON = clientData(u"webauthn.create"_s, request.challenge);
    // This is self attestation: the new key itself signs, and no certificate is added. The
    // signature covers the authenticator data followed by the hash of the client data, so both
    // must be complete by now and go out byte for byte as signed.
    const QByteArray attestation = cbor::map({
        {cbor::text(u"fmt"_s), cbor::text(u"packed"_s)},
        {cbor::text(u"attStmt"_s),
            cbor::map({
                {cbor::text(u"alg"_s), cbor::integer(es256)},
                {cbor::text(u"sig"_s), cbor::bytes(sign(key.get(), authenticatorData + sha256(clientDataJSON)))},
            })},
        {cbor::text(u"authData"_s), cbor::bytes(authenticatorData)},
    });

    // One passkey for each account of the party: a new one replaces the old.
    credentials.removeIf([&request](const Credential& each) { return each.userID == request.userID; });
    // Appending makes this the passkey that performAssertion picks. The counter of 0 matches the
    // one written into the authenticator data above.
    credentials.append({id, request.userID, request.userName, privateKeyDer(key.get()), 0});
    // Storing comes before the return, so a passkey that could not be kept ends in an error and is
    // not reported to the caller as made.
    store(credentials);
    co_return Registration {id, attestation, clientDataJSON};
}

Task<PasskeyAuthenticator::Assertion> SoftwarePasskeyAuthenticator::performAssertion(
    AssertionRequest request, std::stop_token stop)
{
    checkRelyingParty(request.relyingParty);
    QList<Credential> credentials = load();
    // With nothing to agree to, the user is not asked; preferImmediatelyAvailable decides only
    // which error the caller gets.
    if (credentials.isEmpty()) {
        if (request.preferImmediatelyAvailable)
            throw failure(notInteractive, u"No passkey is kept on this computer"_s);
        throw failure(failed, u"No passkey for %1 is kept on this computer"_s.arg(request.relyingParty));
    }
    // The most recent passkey answers.
    const qsizetype chosen = credentials.size() - 1;
    const bool agreed = co_await m_consent.ask(
        {PasskeyConsent::Request::Kind::signIn, request.relyingParty, credentials[chosen].userName}, stop);
    if (!agreed)
        throw failure(cancelled, u"The passkey was not used"_s);

    // This refers to the entry in the list itself, so the raised counter is what store writes
    // below. A new passkey starts at 0, and its first sign-in therefore carries 1.
    Credential& credential = credentials[chosen];
    credential.signCount += 1;
    QByteArray authenticatorData = sha256(request.relyingParty.toUtf8());
    // Without the attestedCredentialData flag the data ends after the counter, at 32 + 1 + 4 = 37
    // bytes, with no id or public key.
    authenticatorData.append(char(userPresent));
    authenticatorData.append(bigEndian32(credential.signCount));
    const QByteArray clientDataJSON = clientData(u"webauthn.get"_s, request.challenge);
    const Key key = keyFromDer(credential.privateKey);
    // A key that cannot be read or used throws before the list is stored, so the kept counter
    // stays as it was.
    const QByteArray signature = sign(key.get(), authenticatorData + sha256(clientDataJSON));
    // The counter goes up before the signature leaves, so that a copy of it can never be replayed as newer.
    store(credentials);
    co_return Assertion {credential.id, authenticatorData, clientDataJSON, signature, credential.userID};
}

} // namespace tavik
