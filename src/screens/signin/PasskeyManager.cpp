/*
 * Turns base64url texts into the bytes the platform authenticator takes, and its answer back into
 * base64url texts and JSON. Both sign-in calls go through runAssertion and differ in one flag,
 * while registration has its own path. Each path decodes its input before it awaits the
 * authenticator, so malformed text ends in an invalidInput error and no ceremony starts. The
 * manager keeps only a reference to the authenticator, which must outlive every task still
 * running.
 */
#include "screens/signin/PasskeyManager.h"

#include "base/Error.h"
#include "platform/PasskeyAuthenticator.h"

#include <QRegularExpression>

namespace tavik {

using namespace Qt::StringLiterals;

namespace {

Error invalid(const QString& what)
{
    return Error(PasskeyManager::errorDomain.toString(), PasskeyManager::invalidInput, what);
}

} // namespace

QJsonObject PasskeyCredentialResult::credential() const
{
    // id and rawId carry the same text, since credentialID is already base64url. A missing user
    // handle is sent as an empty string, so the key is present either way.
    return {
        {u"id"_s, credentialID},
        {u"rawId"_s, credentialID},
        {u"type"_s, u"public-key"_s},
        {u"response"_s,
            QJsonObject {
                {u"authenticatorData"_s, authenticatorData},
                {u"clientDataJSON"_s, clientDataJSON},
                {u"signature"_s, signature},
                {u"userHandle"_s, userHandle.value_or(QString())},
            }},
    };
}

QJsonObject PasskeyRegistrationResult::credential() const
{
    // transports is left out of the JSON, even when it is set.
    return {
        {u"id"_s, credentialID},
        {u"rawId"_s, credentialID},
        {u"type"_s, u"public-key"_s},
        {u"authenticatorAttachment"_s, u"platform"_s},
        {u"response"_s,
            QJsonObject {
                {u"attestationObject"_s, attestationObject},
                {u"clientDataJSON"_s, clientDataJSON},
            }},
    };
}

PasskeyManager::PasskeyManager(PasskeyAuthenticator& authenticator)
    : m_authenticator(authenticator)
{
}

std::optional<QByteArray> PasskeyManager::decodeBase64Url(const QString& text)
{
    QString standard = text;
    standard.replace(u'-', u'+').replace(u'_', u'/');
    // Restores the padding that base64url may omit: "-_8" becomes "+/8", then "+/8=", which
    // decodes to the bytes FB FF. A length of 4n+1 can't be base64; it would get three "=" and the
    // pattern below refuses it. Empty text passes and gives an empty array, not nullopt.
    if (const auto rest = standard.size() % 4; rest > 0)
        standard.append(QString(4 - rest, u'='));
    // Strict: one character outside the alphabet, or "=" anywhere but at the end, and it is not base64url.
    static const QRegularExpression alphabet(u"^[A-Za-z0-9+/]*={0,2}$"_s);
    if (!alphabet.match(standard).hasMatch())
        return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(standard.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

QString PasskeyManager::encodeBase64Url(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

Task<PasskeyCredentialResult> PasskeyManager::authenticate(QString challenge, QString rpId, std::stop_token stop)
{
    // Not a coroutine itself: the strings are moved into runAssertion's by-value parameters, so
    // they live in its frame across the await.
    return runAssertion(std::move(challenge), std::move(rpId), false, std::move(stop));
}

Task<PasskeyCredentialResult> PasskeyManager::authenticateIfAvailable(
    QString challenge, QString rpId, std::stop_token stop)
{
    return runAssertion(std::move(challenge), std::move(rpId), true, std::move(stop));
}

Task<PasskeyCredentialResult> PasskeyManager::runAssertion(
    QString challenge, QString rpId, bool immediatelyAvailable, std::stop_token stop)
{
    const auto decoded = decodeBase64Url(challenge);
    if (!decoded)
        throw invalid(u"Invalid challenge"_s);
    PasskeyAuthenticator::AssertionRequest request {rpId, *decoded, immediatelyAvailable};
    const auto assertion = co_await m_authenticator.assertion(std::move(request), std::move(stop));
    // userHandle is always set here, to an empty text when the authenticator returned no bytes, so
    // callers can't use nullopt to detect a missing handle.
    co_return PasskeyCredentialResult {
        .credentialID = encodeBase64Url(assertion.credentialID),
        .authenticatorData = encodeBase64Url(assertion.authenticatorData),
        .clientDataJSON = encodeBase64Url(assertion.clientDataJSON),
        .signature = encodeBase64Url(assertion.signature),
        .userHandle = encodeBase64Url(assertion.userHandle),
    };
}

Task<PasskeyRegistrationResult> PasskeyManager::registerPasskey(QString challenge, QString rpId, QString rpName,
    QString userId, QString userName, QString displayName, std::stop_token stop)
{
    Q_UNUSED(rpName)
    Q_UNUSED(displayName)
    const auto decodedChallenge = decodeBase64Url(challenge);
    if (!decodedChallenge)
        throw invalid(u"Invalid challenge"_s);
    // The user ID must be base64url as well, whereas userName goes to the authenticator as it is.
    const auto decodedUser = decodeBase64Url(userId);
    if (!decodedUser)
        throw invalid(u"Invalid user ID"_s);
    PasskeyAuthenticator::RegistrationRequest request {rpId, *decodedChallenge, *decodedUser, userName};
    const auto registration = co_await m_authenticator.registration(std::move(request), std::move(stop));
    co_return PasskeyRegistrationResult {
        .credentialID = encodeBase64Url(registration.credentialID),
        .attestationObject = encodeBase64Url(registration.attestationObject),
        .clientDataJSON = encodeBase64Url(registration.clientDataJSON),
        .transports = std::nullopt,
    };
}

} // namespace tavik
