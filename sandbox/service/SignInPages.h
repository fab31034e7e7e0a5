// The pages a person uses to sign the application in from elsewhere: the web site's device page, where a code shown
// by the application is confirmed with the account's password; the Telegram bot's confirmation, as a page that
// stands in for the chat; and an OpenID Connect identity provider for Google and Apple (the authorization page, which
// asks only for an address, and the token endpoint, which checks the PKCE verifier and hands out an ID token that the
// service then accepts once).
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

    // The issuer of the provider's ID tokens ("https://accounts.tavik.test/google").
    QString issuerOf(const QString& provider) const;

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

    Clock& m_clock;
    const ServiceConfig& m_config;
    Accounts& m_accounts;
    QHash<QString, Grant> m_grants;
};

} // namespace tavik::sandbox
