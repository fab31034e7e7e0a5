// Asking the user, in the window, whether a passkey may be made or used: the software authenticator's only way to
// know that someone is there.
#pragma once

#include "base/Task.h"

#include <QString>

#include <stop_token>

namespace tavik {

class PasskeyConsent {
public:
    struct Request {
        enum class Kind { signIn, create };
        Kind kind;
        QString relyingParty;
        // The account the passkey is, or will be, for.
        QString userName;
    };

    virtual ~PasskeyConsent() = default;
    // True when the user agreed, false when they declined. Throws Cancelled when stopped.
    virtual Task<bool> ask(Request request, std::stop_token stop) = 0;
};

} // namespace tavik
