/*
 * Parses public keys, verifies, signs and makes key pairs with OpenSSL's EVP functions. A public
 * key is kept as its raw 32 bytes and turned into an OpenSSL key anew for each verification, so
 * UpdatePublicKey owns no handle and copies freely. The handles made here sit in unique_ptrs whose
 * deleters free them on every early return. OpenSSL failures come back as an empty optional,
 * false, an error text or an empty pair, not as exceptions.
 */
#include "system/UpdateSignature.h"

#include <QFile>

#include <memory>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

namespace tavik {

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype rawKeySize = 32;

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Context = std::unique_ptr<EVP_MD_CTX, ContextFree>;
using Bio = std::unique_ptr<BIO, BioFree>;

// The pointer holds only while the byte array lives unchanged.
const auto* bytes(const QByteArray& data)
{
    return reinterpret_cast<const unsigned char*>(data.constData());
}

// Gives null when OpenSSL refuses the bytes, for instance for a wrong length, so callers test the
// result.
Key rawPublicKey(const QByteArray& raw)
{
    return Key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, bytes(raw), size_t(raw.size())));
}

} // namespace

UpdatePublicKey::UpdatePublicKey(QByteArray raw)
    : m_raw(std::move(raw))
{
}

std::optional<UpdatePublicKey> UpdatePublicKey::fromBase64(const QString& text)
{
    // Only whitespace at the ends is forgiven; a stray character or a line break inside the text
    // refuses the whole key instead of being skipped.
    const auto result
        = QByteArray::fromBase64Encoding(text.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray* decoded = &result.decoded;
    if (!result || decoded->isEmpty())
        return std::nullopt;
    // The size tells the two forms apart: the DER form of an Ed25519 key takes 44 bytes, so 32 can
    // only be the raw one.
    if (decoded->size() == rawKeySize)
        return rawPublicKey(*decoded) ? std::optional(UpdatePublicKey(*decoded)) : std::nullopt;
    // d2i_PUBKEY moves the pointer it is given, hence a separate cursor.
    const unsigned char* cursor = bytes(*decoded);
    const Key key(d2i_PUBKEY(nullptr, &cursor, long(decoded->size())));
    // Valid DER may hold another kind of key, such as RSA.
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519)
        return std::nullopt;
    QByteArray raw(rawKeySize, '\0');
    size_t length = size_t(raw.size());
    if (EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char*>(raw.data()), &length) != 1
        || length != size_t(rawKeySize))
        return std::nullopt;
    return UpdatePublicKey(raw);
}

bool UpdatePublicKey::verifies(const QByteArray& message, const QByteArray& signature) const
{
    if (signature.size() != ed25519SignatureSize)
        return false;
    const Key key = rawPublicKey(m_raw);
    const Context context(EVP_MD_CTX_new());
    // The digest argument stays null because Ed25519 does its own hashing; OpenSSL refuses a
    // digest named here.
    if (!key || !context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // Only 1 means a match; errors may be negative, which would pass as true in a plain test.
    return EVP_DigestVerify(
               context.get(), bytes(signature), size_t(signature.size()), bytes(message), size_t(message.size()))
        == 1;
}

Signed signWithKeyFile(const QString& privateKeyPemFile, const QByteArray& message)
{
    QFile file(privateKeyPemFile);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, u"the key file cannot be read: "_s + file.errorString()};
    const QByteArray pem = file.readAll();
    // The BIO reads pem in place without copying it, so pem must outlive it; being declared first,
    // it is destroyed last.
    const Bio bio(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    const Key key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519)
        return {{}, u"the key file holds no Ed25519 private key"_s};
    const Context context(EVP_MD_CTX_new());
    QByteArray signature(ed25519SignatureSize, '\0');
    // Goes in as the room in the buffer and comes back as the bytes written.
    size_t length = size_t(signature.size());
    if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1
        || EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length, bytes(message),
               size_t(message.size()))
            != 1
        || length != size_t(ed25519SignatureSize))
        return {{}, u"the message cannot be signed"_s};
    return {signature, {}};
}

UpdateKeyPair makeUpdateKeyPair()
{
    const Key key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
    if (!key)
        return {};
    const Bio bio(BIO_new(BIO_s_mem()));
    // No cipher is given, so the PEM needs no passphrase when signWithKeyFile reads it.
    if (!bio || PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return {};
    char* data = nullptr;
    // data points into the BIO's own memory; the return below copies it before the BIO is freed.
    const long size = BIO_get_mem_data(bio.get(), &data);
    QByteArray raw(rawKeySize, '\0');
    size_t length = size_t(raw.size());
    if (EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char*>(raw.data()), &length) != 1)
        return {};
    return {QByteArray(data, qsizetype(size)), QString::fromLatin1(raw.toBase64())};
}

} // namespace tavik
