/*
 * Runs Google sign-in through the shared identity provider client and yields the ID token. signIn
 * first makes sure the client has a Google configuration, then awaits the client and turns its
 * cancelled and noBrowser errors into GoogleSignInError, whose description and what give the
 * matching texts. handle passes a URL on to the same client.
 */
#include "screens/signin/GoogleSignInManager.h"

#include "base/Error.h"
#include "base/Localization.h"
#include "platform/IdentityProviderClient.h"

namespace tavik {

using namespace Qt::StringLiterals;
using Provider = IdentityProviderClient::Provider;

QString GoogleSignInError::description() const
{
    // These stay Russian in every language, as the service's own messages do.
    switch (m_code) {
    case notAvailable:
        return u"Вход через Google недоступен в этой сборке"_s;
    case noPresenter:
        return u"Не удалось открыть окно входа Google"_s;
    case noIdToken:
        return u"Google не вернул токен входа"_s;
    case cancelled:
        return u"Вход отменён"_s;
    }
    return {};
}

const char* GoogleSignInError::what() const noexcept
{
    switch (m_code) {
    case notAvailable:
        return "Google sign-in is not available in this build";
    case noPresenter:
        return "no browser for Google sign-in";
    case noIdToken:
        return "Google returned no ID token";
    case cancelled:
        return "Google sign-in cancelled";
    }
    return "Google sign-in failed";
}

GoogleSignInManager::GoogleSignInManager(IdentityProviderClient& client, QString clientId)
    : m_client(client)
    , m_clientId(std::move(clientId))
{
}

void GoogleSignInManager::configure()
{
    // A configuration that is already set stays as it is, so this can run before each sign-in.
    if (!m_client.configuration(Provider::google))
        m_client.setConfiguration(Provider::google, {.clientID = m_clientId});
}

bool GoogleSignInManager::handle(const QUrl& url)
{
    return m_client.handle(url);
}

Task<QString> GoogleSignInManager::signIn(std::stop_token stop)
{
    configure();
    std::optional<QString> token;
    try {
        const auto authorization = co_await m_client.signIn(Provider::google, std::move(stop));
        token = authorization.idToken;
    } catch (const Error& error) {
        if (error.is(IdentityProviderClient::errorDomain.toString(), IdentityProviderClient::cancelled))
            throw GoogleSignInError(GoogleSignInError::cancelled);
        if (error.is(IdentityProviderClient::errorDomain.toString(), IdentityProviderClient::noBrowser))
            throw GoogleSignInError(GoogleSignInError::noPresenter);
        // Other client errors pass through unchanged, so callers have to expect Error as well as
        // GoogleSignInError.
        throw;
    }
    // A missing and an empty token count as the same failure, so a returned token is never empty.
    if (!token || token->isEmpty())
        throw GoogleSignInError(GoogleSignInError::noIdToken);
    co_return *token;
}

} // namespace tavik
