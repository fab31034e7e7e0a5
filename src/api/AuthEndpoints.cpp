// Sign-in, the account's sign-in settings and passkeys.
#include "api/APIClient.h"
#include "models/DeviceIdentity.h"
#include "models/KeychainManager.h"

namespace tavik {

using namespace Qt::StringLiterals;

namespace {

APIClient::Call anonymous(APIClient::Call call)
{
    call.requiresAuth = false;
    return call;
}

SignInMethods methodsOf(const SignInMethodsResponse& reply)
{
    if (!reply.methods)
        throw APIError::server(u"Сервер не вернул способы входа"_s);
    return *reply.methods;
}

} // namespace

template <typename Reply> SignInResult<Reply> APIClient::storeToken(Reply reply)
{
    if (!reply.token)
        return {std::move(reply), TokenStorage::notGiven};
    // Saved exactly as received, and only counted as stored when it reads back the same.
    const bool saved = m_keychain.save(*reply.token, KeychainManager::kAuthToken)
        && m_keychain.read(KeychainManager::kAuthToken) == reply.token;
    return {std::move(reply), saved ? TokenStorage::stored : TokenStorage::refused};
}

Task<SignInResult<AuthResponse>> APIClient::login(QString email, QString password, std::stop_token stop)
{
    const QJsonObject body {{u"email"_s, email}, {u"password"_s, password}, {u"device_id"_s, m_identity.currentHWID()}};
    co_return storeToken(co_await request<AuthResponse>(anonymous(post(u"/auth/login"_s, body)), stop));
}

Task<SignInResult<AuthResponse>> APIClient::loginWithGoogle(QString idToken, std::stop_token stop)
{
    co_return storeToken(
        co_await request<AuthResponse>(anonymous(post(u"/auth/google"_s, {{u"id_token"_s, idToken}})), stop));
}

Task<SignInResult<VerifyEmailResponse>> APIClient::verifyEmail(QString email, QString code, std::stop_token stop)
{
    const QJsonObject body {{u"email"_s, email}, {u"code"_s, code}, {u"device_id"_s, m_identity.currentHWID()}};
    co_return storeToken(co_await request<VerifyEmailResponse>(anonymous(post(u"/auth/verify-email"_s, body)), stop));
}

Task<MessageResponse> APIClient::resendCode(QString email, std::stop_token stop)
{
    co_return co_await request<MessageResponse>(anonymous(post(u"/auth/resend-code"_s, {{u"email"_s, email}})), stop);
}

Task<MessageResponse> APIClient::requestPasswordReset(QString email, std::stop_token stop)
{
    co_return co_await request<MessageResponse>(
        anonymous(post(u"/auth/password-reset/request"_s, {{u"email"_s, email}})), stop);
}

Task<SignInMethods> APIClient::fetchSignInMethods(std::stop_token stop)
{
    co_return methodsOf(co_await request<SignInMethodsResponse>(get(u"/auth/sign-in-methods"_s), stop));
}

Task<SignInMethods> APIClient::linkProvider(QString provider, QString token, std::stop_token stop)
{
    const QString key = provider == u"apple"_s ? u"identity_token"_s : u"id_token"_s;
    co_return methodsOf(
        co_await request<SignInMethodsResponse>(post(u"/auth/link/"_s + pathValue(provider), {{key, token}}), stop));
}

Task<SignInMethods> APIClient::unlinkProvider(QString provider, std::stop_token stop)
{
    co_return methodsOf(co_await request<SignInMethodsResponse>(remove(u"/auth/link/"_s + pathValue(provider)), stop));
}

Task<MessageResponse> APIClient::setPassword(QString newPassword, std::stop_token stop)
{
    co_return co_await request<MessageResponse>(post(u"/auth/set-password"_s, {{u"newPassword"_s, newPassword}}), stop);
}

Task<MessageResponse> APIClient::changePassword(QString currentPassword, QString newPassword, std::stop_token stop)
{
    const QJsonObject body {{u"currentPassword"_s, currentPassword}, {u"newPassword"_s, newPassword}};
    co_return co_await request<MessageResponse>(post(u"/auth/change-password"_s, body), stop);
}

Task<MessageResponse> APIClient::addEmail(QString email, std::stop_token stop)
{
    co_return co_await request<MessageResponse>(post(u"/auth/add-email"_s, {{u"email"_s, email}}), stop);
}

Task<EmailVerifyResponse> APIClient::verifyAddEmail(QString code, std::stop_token stop)
{
    co_return co_await request<EmailVerifyResponse>(post(u"/auth/verify-add-email"_s, {{u"code"_s, code}}), stop);
}

Task<MessageResponse> APIClient::requestEmailChange(
    QString newEmail, std::optional<QString> currentPassword, std::stop_token stop)
{
    QJsonObject body {{u"newEmail"_s, newEmail}};
    if (currentPassword)
        body.insert(u"currentPassword"_s, *currentPassword);
    co_return co_await request<MessageResponse>(post(u"/auth/request-email-change"_s, body), stop);
}

Task<EmailVerifyResponse> APIClient::verifyEmailChange(QString code, std::stop_token stop)
{
    co_return co_await request<EmailVerifyResponse>(post(u"/auth/verify-email-change"_s, {{u"code"_s, code}}), stop);
}

Task<PasskeyLoginVerifyResponse> APIClient::passkeyLoginVerify(QJsonObject credential, std::stop_token stop)
{
    co_return co_await request<PasskeyLoginVerifyResponse>(
        anonymous(post(u"/auth/passkey/login/verify"_s, {{u"credential"_s, credential}})), stop);
}

Task<AuthResponse> APIClient::passkeySignupBegin(QString email, std::stop_token stop)
{
    co_return co_await request<AuthResponse>(
        anonymous(post(u"/auth/passkey/signup/begin"_s, {{u"email"_s, email}})), stop);
}

Task<MessageResponse> APIClient::passkeyRegisterVerify(QJsonObject credential, QString name, std::stop_token stop)
{
    const QJsonObject body {{u"credential"_s, credential}, {u"name"_s, name}};
    co_return co_await request<MessageResponse>(post(u"/auth/passkey/register/verify"_s, body), stop);
}

Task<MessageResponse> APIClient::deletePasskey(qint64 id, std::stop_token stop)
{
    co_return co_await request<MessageResponse>(remove(u"/auth/passkey/"_s + QString::number(id)), stop);
}

} // namespace tavik
