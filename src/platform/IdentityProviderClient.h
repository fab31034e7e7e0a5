// Signing in with an outside identity provider (Google, Apple) over OpenID Connect: the provider's page opens in the
// browser, the user agrees there, and the browser hands the answer back to the application, which the client
// turns into the provider's ID token. The client needs a configuration for a provider (its client identifier) before
// it can sign in with it; one sign-in runs at a time for each provider.
#pragma once

#include "base/Error.h"
#include "base/Task.h"

#include <QString>
#include <QUrl>

#include <optional>
#include <stop_token>

namespace tavik {

class IdentityProviderClient {
public:
    enum class Provider { google, apple };

    static constexpr QStringView errorDomain = u"TavikIdentityProvider";
    enum Code : qint64 {
        // The user closed the provider's page or turned it down, or the wait for it was given up.
        cancelled = -5,
        // No client identifier for the provider in this build.
        notConfigured = 1,
        // The browser could not be opened, or no loopback port could be had for its answer.
        noBrowser = 2,
        // The answer of the running sign-in carries no code. (An answer with another state is not taken at all.)
        invalidRedirect = 3,
        // The provider refused the code, or its reply or its ID token does not answer the request.
        invalidReply = 4,
        // The provider could not be reached.
        network = 5,
        // Another sign-in with the same provider is running.
        busy = 6,
    };

    struct Configuration {
        QString clientID;
    };

    struct Authorization {
        // Absent when the provider answered without one.
        std::optional<QString> idToken = std::nullopt;
        // Shared by the provider when the user allowed it.
        std::optional<QString> givenName = std::nullopt;
        std::optional<QString> familyName = std::nullopt;
    };

    virtual ~IdentityProviderClient() = default;

    virtual const std::optional<Configuration>& configuration(Provider provider) const = 0;
    virtual void setConfiguration(Provider provider, Configuration configuration) = 0;

    // Offers a link that the application was asked to open: true when it was the answer of a running sign-in (its
    // address and its state), which has then consumed it. Any other link leaves every sign-in as it was.
    virtual bool handle(const QUrl& url) = 0;

    // Throws an Error of errorDomain, or Cancelled when stop is requested.
    virtual Task<Authorization> signIn(Provider provider, std::stop_token stop) = 0;
};

} // namespace tavik
