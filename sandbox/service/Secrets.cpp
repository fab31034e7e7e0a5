/*
 * Makes random tokens and codes, converts bytes to and from base64url, and derives and compares
 * password hashes. passwordMatches derives the hash again with the same salt and compares the
 * results.
 */
#include "sandbox/service/Secrets.h"

#include <QRandomGenerator>

#include <openssl/evp.h>

namespace tavik::sandbox {

using namespace Qt::StringLiterals;

namespace {
// Changing this count changes each derived hash, so hashes made with the old count no longer
// match.
constexpr int hashIterations = 4096;
}

QString base64Url(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

std::optional<QByteArray> fromBase64Url(const QString& text)
{
    // Checked before toLatin1, which would replace characters that it cannot represent.
    for (QChar c : text)
        if (c.unicode() > 0x7f)
            return std::nullopt;
    QByteArray latin = text.toLatin1();
    latin.replace('+', '-').replace('/', '_');
    // Padding goes from the end only, so an equals sign still left stands inside the text and is
    // refused.
    while (latin.endsWith('='))
        latin.chop(1);
    if (latin.contains('='))
        return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(
        latin, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

QByteArray randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    // Whole 32-bit words come first, then the rest byte by byte: for 10 bytes, two words fill 8
    // and the loop adds 2.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), count / 4);
    for (int i = count / 4 * 4; i < count; ++i)
        bytes[i] = char(QRandomGenerator::system()->bounded(256));
    return bytes;
}

QString randomToken(int bytes)
{
    return base64Url(randomBytes(bytes));
}

QString randomCode(int length, QStringView alphabet)
{
    QString code;
    // The alphabet must not be empty, since each step takes a character from it.
    for (int i = 0; i < length; ++i)
        code.append(alphabet.at(QRandomGenerator::system()->bounded(int(alphabet.size()))));
    return code;
}

QString randomDigits(int length)
{
    return randomCode(length, u"0123456789");
}

QByteArray passwordHash(const QString& password, const QByteArray& salt)
{
    const QByteArray secret = password.toUtf8();
    QByteArray derived(32, Qt::Uninitialized);
    const bool derivedWell
        = PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()),
              reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()), hashIterations, EVP_sha256(),
              int(derived.size()), reinterpret_cast<unsigned char*>(derived.data()))
        == 1;
    // A hash that could not be made matches nothing.
    return derivedWell ? derived : QByteArray();
}

bool passwordMatches(const QString& password, const QByteArray& salt, const QByteArray& hash)
{
    const QByteArray candidate = passwordHash(password, salt);
    // The empty test matters because a failed derivation returns an empty hash, and two empty
    // hashes would otherwise compare equal.
    if (candidate.size() != hash.size() || hash.isEmpty())
        return false;
    // Every byte is compared, so the time does not tell how much of the hash matched.
    char difference = 0;
    for (qsizetype i = 0; i < hash.size(); ++i)
        difference = char(difference | (candidate[i] ^ hash[i]));
    return difference == 0;
}

} // namespace tavik::sandbox
