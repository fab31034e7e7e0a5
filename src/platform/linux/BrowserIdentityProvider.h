// OpenID Connect in the user's browser, for Google and Apple alike: the authorization code flow with PKCE (S256), a
// fresh state and nonce for every sign-in, and the redirect coming back to the application as one of its own links
// ("tavikvpnapp://oauth/google"). The code is exchanged at the provider's token endpoint over TLS, and the ID token
// that comes back must answer this sign-in: its nonce, audience, issuer and lifetime are checked here, its signature
// by the service that it is sent to. A new sign-in with a provider replaces one still waiting for it.
#pragma once

#include "base/Clock.h"
#include "base/Eventually.h"
#include "platform/Http.h"
#include "platform/IdentityProviderClient.h"
#include "platform/UrlOpener.h"

#include <map>
#include <memory>

namespace tavik {

class BrowserIdentityProvider : public IdentityProviderClient {
public:
    struct Endpoints {
        QUrl authorization;
        QUrl token;
        // The "iss" its ID tokens carry.
        QString issuer;
        QString scopes;
    };

    // How long the browser's page may take before the sign-in is given up.
    static constexpr Duration pageTimeLimit = std::chrono::minutes(10);

    BrowserIdentityProvider(HttpSession& http, UrlOpener& urls, Clock& clock, std::map<Provider, Endpoints> endpoints);
    ~BrowserIdentityProvider() override;

    const std::optional<Configuration>& configuration(Provider provider) const override;
    void setConfiguration(Provider provider, Configuration configuration) override;
    bool handle(const QUrl& url) override;
    Task<Authorization> signIn(Provider provider, std::stop_token stop) override;

    // The link the provider sends the browser back to.
    static QUrl redirectFor(Provider provider);

private:
    struct Pending {
        QString state;
        Eventually<QUrl> redirect;
    };

    Task<Authorization> exchange(
        Provider provider, QString code, QString verifier, QString nonce, std::stop_token stop);
    Authorization checkedIdToken(Provider provider, const QString& idToken, const QString& nonce) const;

    HttpSession& m_http;
    UrlOpener& m_urls;
    Clock& m_clock;
    std::map<Provider, Endpoints> m_endpoints;
    std::map<Provider, std::optional<Configuration>> m_configurations;
    std::map<Provider, std::shared_ptr<Pending>> m_pending;
};

} // namespace tavik
