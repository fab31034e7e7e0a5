// The pages a person uses to sign the application in from elsewhere: the web site's device page, where a code shown
// by the application is confirmed with the account's password; the Telegram bot's confirmation, as a page that
// stands in for the chat; and an OpenID Connect identity provider that behaves as Google and Apple do with a desktop
// application. Its authorization page asks only for an address. As Google, it sends the browser back only to a
// loopback address, exchanges a code only for the PKCE verifier and the registered client's secret, issues its ID
// tokens in either form of its issuer and keeps the names for its userinfo endpoint. As Apple, it posts its answer,
// the identity token within, to the one page of the service's site that is registered with it; that page hands the
// answer on to the application's loopback listener by a form post in the browser. The service then accepts each
// token once.
#pragma once

#include "base/Clock.h"
#include "sandbox/service/Accounts.h"
#include "sandbox/service/Exchange.h"
#include "sandbox/service/ServiceConfig.h"

#include <QHash>

#include <optional>

namespace tavik::sandbox {

class SignInPages {
public:
    SignInPages(Clock& clock, const ServiceConfig& config, Accounts& accounts);

    // The reply when the request is for one of these pages.
    std::optional<Reply> handle(const Request& request, const QString& path);

    // The issuer of the provider's ID tokens ("https://accounts.tavik.test/google"); Google's tokens name it
    // without the scheme too.
    static QString issuerOf(const QString& provider);

private:
    struct Grant {
        QString provider;
        QString email;
        QString clientId;
        QString redirectUri;
        QString nonce;
        QString challenge;
        QDateTime expiresAt;
    };

    Reply devicePage(const Request& request);
    Reply botPage(const Request& request);
    Reply authorizePage(const Request& request, const QString& provider);
    Reply token(const Request& request, const QString& provider);
    Reply userinfo(const Request& request);
    Reply appleReturnPage(const Request& request);
    // A signed ID token for the address, which the service will accept once.
    QString idTokenFor(const QString& provider, const QString& email, const QString& clientId, const QString& nonce);

    struct Names {
        QString subject;
        QString givenName;
        QString familyName;
        QDateTime expiresAt;
    };

    Clock& m_clock;
    const ServiceConfig& m_config;
    Accounts& m_accounts;
    QHash<QString, Grant> m_grants;
    // What the userinfo endpoint tells each access token.
    QHash<QString, Names> m_names;
    int m_googleTokens = 0;
};

} // namespace tavik::sandbox
