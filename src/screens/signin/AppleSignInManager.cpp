/*
 * Signs in with Apple through the shared identity client and turns the outcome into a token with
 * an optional name, or into an AppleSignInError. m_running admits one sign-in at a time and is
 * lowered however the client call ends.
 */
#include "screens/signin/AppleSignInManager.h"

#include "base/Error.h"
#include "base/Localization.h"
#include "platform/IdentityProviderClient.h"

#include <QStringList>

namespace tavik {

using namespace Qt::StringLiterals;
using Provider = IdentityProviderClient::Provider;

// The text for what() is stored because the pointer it returns must outlive the call.
// description() reads the code and the text, so both have to be initialized before m_what.
AppleSignInError::AppleSignInError(Code code, QString text)
    : m_code(code)
    , m_text(std::move(text))
    , m_what(description().toUtf8())
{
}

QString AppleSignInError::description() const
{
    switch (m_code) {
    case failed:
        return m_text;
    case cancelled:
        return localized("login.sign_in_cancelled");
    case noToken:
        return localized("login.apple_no_token");
    }
    return m_text;
}

const char* AppleSignInError::what() const noexcept
{
    return m_what.constData();
}

AppleSignInManager::AppleSignInManager(IdentityProviderClient& client, QString clientId)
    : m_client(client)
    , m_clientId(std::move(clientId))
{
}

namespace {

std::optional<QString> joinedName(const IdentityProviderClient::Authorization& authorization)
{
    QStringList parts;
    // Empty parts are skipped so that a given name alone comes out without a trailing space.
    for (const auto& part : {authorization.givenName, authorization.familyName})
        if (part && !part->isEmpty())
            parts.append(*part);
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(u' ');
}

} // namespace

Task<AppleSignInResult> AppleSignInManager::signIn(std::stop_token stop)
{
    if (m_running)
        throw AppleSignInError(AppleSignInError::failed, u"Вход уже выполняется"_s);
    m_running = true;
    // A configuration already set for Apple is kept; the client ID given here only fills a gap.
    if (!m_client.configuration(Provider::apple))
        m_client.setConfiguration(Provider::apple, {.clientID = m_clientId});
    std::optional<IdentityProviderClient::Authorization> authorization;
    try {
        authorization = co_await m_client.signIn(Provider::apple, std::move(stop));
    } catch (const Error& error) {
        m_running = false;
        // Domain and code must both match, since a code alone could belong to another kind of
        // error.
        if (error.is(IdentityProviderClient::errorDomain.toString(), IdentityProviderClient::cancelled))
            throw AppleSignInError(AppleSignInError::cancelled);
        throw AppleSignInError(AppleSignInError::failed, error.description());
    } catch (...) {
        // Whatever is not an Error goes on unchanged, but the flag must fall first or every later
        // sign-in would be refused.
        m_running = false;
        throw;
    }
    m_running = false;
    // The authorization is set here, because each handler above throws.
    if (!authorization->idToken || authorization->idToken->isEmpty())
        throw AppleSignInError(AppleSignInError::noToken);
    co_return AppleSignInResult {*authorization->idToken, joinedName(*authorization)};
}

} // namespace tavik
