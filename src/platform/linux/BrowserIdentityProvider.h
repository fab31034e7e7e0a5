// OpenID Connect in the user's browser, for Google and Apple as they take it from a desktop application. Either way
// the answer comes back to a listener of the application's own on 127.0.0.1, at a port of the moment, which is closed
// as soon as the answer came or the sign-in ended; an answer that does not carry this sign-in's state is refused
// and leaves the sign-in waiting.
// - Google: the authorization code flow with PKCE (S256), the listener's address as the redirect, and the code
//   exchanged at the token endpoint with the client's identifier and secret (a desktop client's secret is not
//   confidential, but it is never logged).
// - Apple on the web: the ID token comes in the answer itself ("code id_token", posted as a form). Apple posts it to
//   the service's own https page, which hands it on to the listener by a form post in the browser; the state carries
//   the listener's port so that the page knows where. The code is of no use here: its exchange needs a secret
//   signed by the service's key, which the application does not hold.
// The ID token must answer this sign-in (its nonce, audience, issuer and lifetime are checked here, its signature by
// the service that it is sent to). The names come from it, else from the provider's userinfo endpoint, else from
// what the answer shares of them. A new sign-in with a provider replaces one still waiting for it.
#pragma once

#include "base/Clock.h"
#include "base/Eventually.h"
#include "platform/Http.h"
#include "platform/IdentityProviderClient.h"
#include "platform/UrlOpener.h"

#include <QStringList>
#include <QUrlQuery>

#include <map>
#include <memory>

namespace tavik {

class LoopbackRedirect;

class BrowserIdentityProvider : public IdentityProviderClient {
public:
    // What the application knows of a provider besides its client identifier.
    struct ProviderSetup {
        QUrl authorization = {};
        // Where the code is exchanged; empty when the ID token comes with the answer.
        QUrl token = {};
        // Asked for the names that an ID token lacks; empty when the provider has none.
        QUrl userinfo = {};
        // Every form of the "iss" its ID tokens carry.
        QStringList issuers = {};
        QString scopes = {};
        // Sent with the code exchange; empty for none.
        QString clientSecret = {};
        // The service's own https page that the provider posts its answer to, and that hands it on to the
        // listener; empty when the provider sends the browser to the listener itself.
        QUrl relayPage = {};
    };

    // How long the browser's page may take before the sign-in is given up.
    static constexpr Duration pageTimeLimit = std::chrono::minutes(10);

    BrowserIdentityProvider(
        HttpSession& http, UrlOpener& urls, Clock& clock, std::map<Provider, ProviderSetup> providers);
    ~BrowserIdentityProvider() override;

    const std::optional<Configuration>& configuration(Provider provider) const override;
    void setConfiguration(Provider provider, Configuration configuration) override;
    bool handle(const QUrl& url) override;
    Task<Authorization> signIn(Provider provider, std::stop_token stop) override;

private:
    struct Pending {
        QString state;
        // The listener's address, while it listens.
        QUrl address;
        // How the answer must come: "GET" for a redirect, "POST" for a form.
        QByteArray method;
        Eventually<QUrlQuery> answer;
    };

    static bool offer(const std::shared_ptr<Pending>& pending, const QByteArray& method, const QUrlQuery& fields);
    Task<Authorization> exchange(
        Provider provider, QString code, QString verifier, QString nonce, QUrl redirect, std::stop_token stop);
    Authorization checkedIdToken(Provider provider, const QString& idToken, const QString& nonce) const;
    Task<Authorization> withNames(
        Provider provider, Authorization authorization, QString accessToken, std::stop_token stop);

    HttpSession& m_http;
    UrlOpener& m_urls;
    Clock& m_clock;
    std::map<Provider, ProviderSetup> m_providers;
    std::map<Provider, std::optional<Configuration>> m_configurations;
    std::map<Provider, std::shared_ptr<Pending>> m_pending;
};

} // namespace tavik
