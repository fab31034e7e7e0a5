// The platform's passkey authenticator: it makes a key pair for a relying party and signs that party's challenges,
// each time only after the user has agreed. One ceremony runs at a time: starting another cancels the one before,
// whose caller then gets the cancellation error, while the newer one goes on.
#pragma once

#include "base/Error.h"
#include "base/Task.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <stop_token>

namespace tavik {

class PasskeyAuthenticator {
public:
    static constexpr QStringView errorDomain = u"TavikPasskeyAuthorization";
    enum Code : qint64 {
        unknown = 1000,
        // The user declined, or a newer ceremony took this one's place.
        cancelled = 1001,
        invalidResponse = 1002,
        // The relying party is not one this application may act for.
        notHandled = 1003,
        // No usable credential, or the keychain could not be used.
        failed = 1004,
        // Asked to prefer credentials that are at hand, and none is.
        notInteractive = 1005,
    };

    struct AssertionRequest {
        QString relyingParty;
        QByteArray challenge;
        // Only a credential that is already on this device, without asking to look further.
        bool preferImmediatelyAvailable = false;
    };
    struct Assertion {
        QByteArray credentialID;
        QByteArray authenticatorData;
        QByteArray clientDataJSON;
        QByteArray signature;
        QByteArray userHandle;
    };
    struct RegistrationRequest {
        QString relyingParty;
        QByteArray challenge;
        QByteArray userID;
        QString userName;
    };
    struct Registration {
        QByteArray credentialID;
        // Empty when the authenticator gives none.
        QByteArray attestationObject;
        QByteArray clientDataJSON;
    };

    virtual ~PasskeyAuthenticator() = default;

    // Each throws an Error of errorDomain, or Cancelled when its own caller stops it.
    Task<Assertion> assertion(AssertionRequest request, std::stop_token stop);
    Task<Registration> registration(RegistrationRequest request, std::stop_token stop);

protected:
    // The ceremonies themselves; stop is requested when the caller gives up or a newer ceremony starts.
    virtual Task<Assertion> performAssertion(AssertionRequest request, std::stop_token stop) = 0;
    virtual Task<Registration> performRegistration(RegistrationRequest request, std::stop_token stop) = 0;

private:
    struct Ceremony;
    class Finish;
    std::shared_ptr<Ceremony> begin(const std::stop_token& callerStop);
    static Error replaced();

    std::shared_ptr<Ceremony> m_current;
};

} // namespace tavik
