// Sign in with Apple as one awaitable call, for linking an Apple ID to the signed-in account: it yields Apple's
// identity token and, when Apple shares it, the user's full name. One request runs at a time; a second one while
// it runs fails at once and leaves the first alone.
#pragma once

#include "base/Task.h"

#include <QString>

#include <exception>
#include <optional>
#include <stop_token>

namespace tavik {

class IdentityProviderClient;

struct AppleSignInResult {
    QString identityToken;
    // The given and the family name, those present, joined by one space.
    std::optional<QString> fullName;
};

class AppleSignInError : public std::exception {
public:
    enum Code { failed, cancelled, noToken };

    explicit AppleSignInError(Code code, QString text = {});

    Code code() const { return m_code; }
    // A text for people: for failed, the text it carries.
    QString description() const;
    const char* what() const noexcept override;

private:
    Code m_code;
    QString m_text;
    QByteArray m_what;
};

class AppleSignInManager {
public:
    AppleSignInManager(IdentityProviderClient& client, QString clientId);

    bool isRunning() const { return m_running; }
    // Throws AppleSignInError, or the client's Error; Cancelled when stopped.
    Task<AppleSignInResult> signIn(std::stop_token stop);

private:
    IdentityProviderClient& m_client;
    QString m_clientId;
    bool m_running = false;
};

} // namespace tavik
