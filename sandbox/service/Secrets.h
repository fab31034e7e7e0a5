// Random values and password hashes for the stand-in service. Everything random comes from the system's generator.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tavik::sandbox {

// Base64url without padding, the form of tokens, challenges and credential ids.
QString base64Url(const QByteArray& bytes);
// Strict: any character outside the base64url alphabet (or the standard one) fails.
std::optional<QByteArray> fromBase64Url(const QString& text);

// A bearer token, a challenge: that many random bytes in base64url.
QString randomToken(int bytes = 32);
// A code of that many characters drawn from the alphabet.
QString randomCode(int length, QStringView alphabet);
QString randomDigits(int length);
QByteArray randomBytes(int count);

// PBKDF2 with HMAC-SHA-256, one block of 32 bytes.
QByteArray passwordHash(const QString& password, const QByteArray& salt);
bool passwordMatches(const QString& password, const QByteArray& salt, const QByteArray& hash);

} // namespace tavik::sandbox
