/*
 * Parses passkey data and checks it against the values the service expects, and against an ES256
 * signature where one is required. Both verifying functions begin with the client data, then check
 * the authenticator data, whose length test must come before anything reads its fixed offsets. A
 * registration is unpacked with the CBOR reader and yields a key and a counter, which the caller
 * passes back for later assertions, since nothing is kept here between calls. A failed check
 * throws Refusal from whatever depth it occurs at, so a returned result means that the checks
 * before it passed.
 */
#include "sandbox/service/WebAuthn.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>

#include <memory>
#include <vector>

namespace tavik::sandbox::webauthn {

using namespace Qt::StringLiterals;

namespace {

// Bits of the flags byte at offset 32 of the authenticator data. A value of 0x41, for example,
// says that the user was present and that a credential follows the counter.
constexpr quint8 userPresent = 0x01;
constexpr quint8 attestedCredentialData = 0x40;
constexpr quint8 extensionData = 0x80;
// The outermost item is at depth 0, so an item at depth 8 is still read and one at depth 9 is
// refused. This bounds the recursion that the input can cause.
constexpr int maxDepth = 8;

// Being noreturn, it lets callers go on as if the check had passed, and lets Reader::read end its
// switch without a return value.
[[noreturn]] void refuse(const QString& why)
{
    throw Refusal {why};
}

// ---- A CBOR reader for the few items that credentials use ----

struct Item {
    enum class Kind { integer, bytes, text, array, map, boolean };
    Kind kind = Kind::integer;
    qint64 integer = 0;
    QByteArray bytes;
    QString text;
    bool flag = false;
    // The elements of an array; a map's keys and values, one after the other.
    std::vector<Item> items;

    bool is(qint64 value) const { return kind == Kind::integer && integer == value; }
    bool is(const QString& value) const { return kind == Kind::text && text == value; }

    // Gives null for an item that is not a map as well as for an absent key, so callers need one
    // null test and no check of the kind first. When a key occurs twice, the first one wins. The
    // pointer leads into this item's own storage and lives no longer than it.
    template <typename K> const Item* member(const K& key) const
    {
        if (kind != Kind::map)
            return nullptr;
        for (size_t i = 0; i + 1 < items.size(); i += 2)
            if (items[i].is(key))
                return &items[i + 1];
        return nullptr;
    }
};

// Reads items one after another from a view, so the buffer must outlive the reader. The items copy
// their bytes and text and may outlive both.
class Reader {
public:
    explicit Reader(QByteArrayView data)
        : m_data(data)
    {
    }
    qsizetype position() const { return m_position; }

    Item read(int depth = 0)
    {
        if (depth > maxDepth)
            refuse(u"CBOR nested too deep"_s);
        // The top three bits give the major type and the low five the argument or its width. The
        // byte 0x26 is major type 1 with argument 6, which reads as -1 - 6 = -7.
        const quint8 initial = byte();
        const int major = initial >> 5;
        const quint64 argument = this->argument(initial & 0x1f);
        Item item;
        switch (major) {
        case 0:
        case 1:
            // The limit is the same for both signs: the largest argument taken, 2^63 - 1, gives
            // -2^63 for a negative integer, which still fits a qint64.
            if (argument > quint64(std::numeric_limits<qint64>::max()))
                refuse(u"CBOR integer out of range"_s);
            item.integer = major == 0 ? qint64(argument) : -1 - qint64(argument);
            return item;
        case 2:
            item.kind = Item::Kind::bytes;
            item.bytes = take(argument).toByteArray();
            return item;
        case 3:
            item.kind = Item::Kind::text;
            item.text = QString::fromUtf8(take(argument));
            return item;
        case 4:
        case 5: {
            item.kind = major == 4 ? Item::Kind::array : Item::Kind::map;
            // A map of n pairs holds 2n items, stored flat as member() expects. Each item takes at
            // least one byte, so a count above the size of the whole input cannot be met and is
            // refused before the loop; a smaller excess is caught by byte().
            const quint64 count = major == 4 ? argument : 2 * argument;
            if (count > quint64(m_data.size()))
                refuse(u"CBOR ends early"_s);
            for (quint64 i = 0; i < count; ++i)
                item.items.push_back(read(depth + 1));
            return item;
        }
        case 7:
            // Simple values 20 and 21 are false and true. Null and floating point numbers share
            // this major type and are refused.
            if ((initial & 0x1f) == 20 || (initial & 0x1f) == 21) {
                item.kind = Item::Kind::boolean;
                item.flag = (initial & 0x1f) == 21;
                return item;
            }
            refuse(u"CBOR simple value not taken"_s);
        default:
            refuse(u"CBOR item not taken"_s);
        }
    }

private:
    quint8 byte()
    {
        if (m_position >= m_data.size())
            refuse(u"CBOR ends early"_s);
        return quint8(m_data[m_position++]);
    }
    quint64 argument(int additional)
    {
        if (additional < 24)
            return quint64(additional);
        // Arguments from 24 on say how many bytes the number takes. The bytes 0x59 0x01 0x00 are a
        // byte string with additional 25, so two bytes follow and give 256. Indefinite lengths
        // (31) get width 0 and are refused.
        const int width = additional == 24 ? 1 : additional == 25 ? 2 : additional == 26 ? 4 : additional == 27 ? 8 : 0;
        if (width == 0)
            refuse(u"CBOR length not taken"_s);
        quint64 value = 0;
        for (int i = 0; i < width; ++i)
            value = (value << 8) | byte();
        return value;
    }
    QByteArrayView take(quint64 size)
    {
        // Compared unsigned and before the cast, so that a huge length cannot turn into a negative
        // qsizetype.
        if (size > quint64(m_data.size() - m_position))
            refuse(u"CBOR ends early"_s);
        const QByteArrayView part = m_data.sliced(m_position, qsizetype(size));
        m_position += qsizetype(size);
        return part;
    }

    QByteArrayView m_data;
    qsizetype m_position = 0;
};

QByteArray sha256(QByteArrayView data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256);
}

// Needs at least four bytes. The casts to quint8 keep a byte such as 0x80 from being extended with
// its sign. The bytes 00 00 01 02 give 258.
quint32 bigEndian32(QByteArrayView data)
{
    return (quint32(quint8(data[0])) << 24) | (quint32(quint8(data[1])) << 16) | (quint32(quint8(data[2])) << 8)
        | quint32(quint8(data[3]));
}

void checkClientData(const QByteArray& clientDataJSON, const Expected& expected)
{
    // Input that is not JSON becomes an empty object, whose missing fields read as empty strings
    // and so fail the comparisons with non-empty expected values.
    const QJsonObject client = QJsonDocument::fromJson(clientDataJSON).object();
    if (client.value(u"type"_s).toString() != expected.type)
        refuse(u"client data of the wrong type"_s);
    // Compared as text, without decoding, so the expected challenge must be in the same encoding
    // as the client data uses.
    if (client.value(u"challenge"_s).toString() != expected.challenge)
        refuse(u"client data for another challenge"_s);
    if (client.value(u"origin"_s).toString() != expected.origin)
        refuse(u"client data from another origin"_s);
    if (client.value(u"crossOrigin"_s).toBool(false))
        refuse(u"client data from a frame of another origin"_s);
}

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;

// Builds an OpenSSL key from an uncompressed point and refuses one that OpenSSL does not take for
// the curve. The builder refers to the point's bytes until the parameters are made from it, so the
// point must stay unchanged until then.
Key publicKeyFromPoint(const QByteArray& point)
{
    std::unique_ptr<OSSL_PARAM_BLD, decltype(&OSSL_PARAM_BLD_free)> builder(OSSL_PARAM_BLD_new(), OSSL_PARAM_BLD_free);
    if (!builder
        || !OSSL_PARAM_BLD_push_utf8_string(builder.get(), OSSL_PKEY_PARAM_GROUP_NAME, const_cast<char*>("prime256v1"), 0)
        || !OSSL_PARAM_BLD_push_octet_string(builder.get(), OSSL_PKEY_PARAM_PUB_KEY, point.constData(), size_t(point.size())))
        refuse(u"the key cannot be read"_s);
    std::unique_ptr<OSSL_PARAM, decltype(&OSSL_PARAM_free)> params(OSSL_PARAM_BLD_to_param(builder.get()), OSSL_PARAM_free);
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(
        EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr), EVP_PKEY_CTX_free);
    EVP_PKEY* key = nullptr;
    if (!params || !context || EVP_PKEY_fromdata_init(context.get()) != 1
        || EVP_PKEY_fromdata(context.get(), &key, EVP_PKEY_PUBLIC_KEY, params.get()) != 1)
        refuse(u"the key is not a P-256 point"_s);
    return Key(key);
}

bool signatureMatches(const QByteArray& point, const QByteArray& message, const QByteArray& signature)
{
    const Key key = publicKeyFromPoint(point);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // EVP_DigestVerify gives 1 for a match, and 0 or a negative number for a mismatch or an error
    // such as a malformed signature. Comparing with 1 makes all of these a plain false.
    return context && EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, key.get()) == 1
        && EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
               size_t(signature.size()), reinterpret_cast<const unsigned char*>(message.constData()),
               size_t(message.size()))
        == 1;
}

// The relying party's hash, the user's presence and the counter: common to both ceremonies.
quint8 checkAuthenticatorData(const QByteArray& data, const Expected& expected)
{
    // 32 bytes of relying party hash, one of flags and four of counter make 37. The later reads at
    // offsets 32 and 33 rely on this check.
    if (data.size() < 37)
        refuse(u"authenticator data too short"_s);
    if (data.left(32) != sha256(expected.relyingParty.toUtf8()))
        refuse(u"authenticator data for another relying party"_s);
    const auto flags = quint8(data[32]);
    if (!(flags & userPresent))
        refuse(u"the user was not present"_s);
    return flags;
}

} // namespace

// Nothing in the result has been verified: it says which challenge the client claims to answer,
// and the verifying functions must still compare it with the expected one.
std::optional<QString> challengeOf(const QByteArray& clientDataJSON)
{
    const QJsonValue challenge = QJsonDocument::fromJson(clientDataJSON).object().value(u"challenge"_s);
    if (!challenge.isString())
        return std::nullopt;
    return challenge.toString();
}

NewCredential verifyRegistration(
    const QByteArray& attestationObject, const QByteArray& clientDataJSON, const Expected& expected)
{
    checkClientData(clientDataJSON, expected);
    Reader reader(attestationObject);
    const Item attestation = reader.read();
    const Item* format = attestation.member(u"fmt"_s);
    const Item* statement = attestation.member(u"attStmt"_s);
    const Item* authData = attestation.member(u"authData"_s);
    if (!format || !statement || !authData || format->kind != Item::Kind::text || authData->kind != Item::Kind::bytes
        || statement->kind != Item::Kind::map)
        refuse(u"not an attestation object"_s);
    // A reference into the attestation item, as are the pointers above, so that item must stay
    // alive and unchanged until the end.
    const QByteArray& data = authData->bytes;
    const quint8 flags = checkAuthenticatorData(data, expected);
    // After the 37 common bytes come 16 that identify the authenticator model, stepped over here,
    // and two for the id's length: 55 in all.
    if (!(flags & attestedCredentialData) || data.size() < 55)
        refuse(u"no credential in the attestation"_s);
    // The bytes 0x00 0x20 give a length of 32, which puts the key at offset 87. The size check
    // also keeps the slices below within the data.
    const qsizetype idLength = (qsizetype(quint8(data[53])) << 8) | quint8(data[54]);
    if (idLength == 0 || idLength > 1023 || data.size() < 55 + idLength)
        refuse(u"credential id out of bounds"_s);
    NewCredential credential;
    credential.id = data.mid(55, idLength);
    credential.signCount = bigEndian32(QByteArrayView(data).sliced(33, 4));

    // The key's length is not stated anywhere, so it is known only from where the reader stops.
    // With a 32-byte id and a 77-byte key, the data must be exactly 55 + 32 + 77 = 164 bytes,
    // unless the extension flag announces more after the key.
    Reader keyReader(QByteArrayView(data).sliced(55 + idLength));
    const Item coseKey = keyReader.read();
    if (!(flags & extensionData) && 55 + idLength + keyReader.position() != data.size())
        refuse(u"bytes after the credential's key"_s);
    const Item* kty = coseKey.member(qint64(1));
    const Item* alg = coseKey.member(qint64(3));
    const Item* crv = coseKey.member(qint64(-1));
    const Item* x = coseKey.member(qint64(-2));
    const Item* y = coseKey.member(qint64(-3));
    // The size checks make the joined point exactly 65 bytes. A compressed key, which gives y as a
    // boolean, can be parsed but is refused here.
    if (!kty || !alg || !crv || !x || !y || !kty->is(2) || !alg->is(-7) || !crv->is(1) || x->kind != Item::Kind::bytes
        || y->kind != Item::Kind::bytes || x->bytes.size() != 32 || y->bytes.size() != 32)
        refuse(u"the credential's key is not ES256"_s);
    credential.publicKey = QByteArray(1, '\x04') + x->bytes + y->bytes;
    // Called for its refusal alone. With the format "none" no signature is checked, so this is
    // what keeps an impossible point from being registered.
    publicKeyFromPoint(credential.publicKey);

    const QString& fmt = format->text;
    if (fmt == u"packed"_s) {
        const Item* statementAlg = statement->member(u"alg"_s);
        const Item* sig = statement->member(u"sig"_s);
        if (statement->member(u"x5c"_s))
            refuse(u"attestation certificates are not taken"_s);
        if (!statementAlg || !sig || !statementAlg->is(-7) || sig->kind != Item::Kind::bytes)
            refuse(u"a packed attestation without its signature"_s);
        // A self attestation: signed by the new key itself.
        if (!signatureMatches(credential.publicKey, data + sha256(clientDataJSON), sig->bytes))
            refuse(u"the attestation's signature does not match"_s);
    } else if (fmt != u"none"_s) {
        refuse(u"attestation format %1 is not taken"_s.arg(fmt));
    }
    return credential;
}

// The signed message is the raw authenticator data followed by the hash of the client data, so
// both must be passed exactly as received; parsing and rewriting the JSON would change the hash.
quint32 verifyAssertion(const QByteArray& authenticatorData, const QByteArray& clientDataJSON,
    const QByteArray& signature, const QByteArray& publicKey, quint32 storedCount, const Expected& expected)
{
    checkClientData(clientDataJSON, expected);
    checkAuthenticatorData(authenticatorData, expected);
    if (!signatureMatches(publicKey, authenticatorData + sha256(clientDataJSON), signature))
        refuse(u"the signature does not match"_s);
    // Two zeros are accepted, for authenticators that keep no counter. With a stored count of 5, a
    // 6 is returned, while 5 and 0 are refused.
    const quint32 count = bigEndian32(QByteArrayView(authenticatorData).sliced(33, 4));
    // A counter that does not go up means a copy of the key somewhere else.
    if ((count != 0 || storedCount != 0) && count <= storedCount)
        refuse(u"the signature counter went back"_s);
    return count;
}

} // namespace tavik::sandbox::webauthn
