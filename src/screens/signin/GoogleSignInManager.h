// The one place that talks to the identity provider client about Google: it configures the client with this
// build's client identifier, offers it the links that come back to the application, and turns one sign-in into an
// awaitable call that yields Google's ID token. The wiring makes one and hands it to whoever signs in with Google.
#pragma once

#include "base/Task.h"

#include <QString>
#include <QUrl>

#include <exception>
#include <optional>
#include <stop_token>

namespace tavik {

class IdentityProviderClient;

class GoogleSignInError : public std::exception {
public:
    enum Code { notAvailable, noPresenter, noIdToken, cancelled };

    explicit GoogleSignInError(Code code)
        : m_code(code)
    {
    }

    Code code() const { return m_code; }
    // A text for people, in Russian whatever the user's language.
    QString description() const;
    const char* what() const noexcept override;

    friend bool operator==(const GoogleSignInError& a, const GoogleSignInError& b) { return a.m_code == b.m_code; }

private:
    Code m_code;
};

class GoogleSignInManager {
public:
    GoogleSignInManager(IdentityProviderClient& client, QString clientId);

    // Gives the client a configuration made from the client identifier, unless it has one already.
    void configure();
    // True when the link was the client's own and has been consumed.
    bool handle(const QUrl& url);
    // The ID token. Throws GoogleSignInError, or the client's Error unchanged; Cancelled when stopped.
    Task<QString> signIn(std::stop_token stop);

private:
    IdentityProviderClient& m_client;
    QString m_clientId;
};

} // namespace tavik
