// The sign-in screen's model over the stand-in account service, called directly under the virtual clock: the real
// API client, keychain manager and device identity, over fakes of the system.
#pragma once

#include "../api/ClientSurroundings.h"
#include "../api/ServiceRoute.h"
#include "api/APIClient.h"
#include "sandbox/service/AccountService.h"
#include "screens/signin/GoogleSignInManager.h"
#include "screens/signin/LoginModel.h"
#include "support/FakeDesktop.h"
#include "support/FakeHttp.h"
#include "support/FakeSignIn.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <functional>
#include <ostream>

// Texts in a failed expectation read as texts.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace tavik::test {

struct LoginSurroundings : ClientSurroundings {
    LoginSurroundings() { http.handler = routeTo(service); }

    sandbox::AccountService service {clock};
    FakeHttpClient http {clock};
    APIFallbackState fallback {clock};
    APIFallbackTransport transport {http, fallback, clock,
        {QUrl(QStringLiteral("https://api.tavik.test")), QUrl(QStringLiteral("https://api2.tavik.test"))}};
    APIClient api {transport, http, keychain, identity, device, preferences, notifications, log, clock,
        {QStringLiteral("https://api.tavik.test/api/v2"), QStringLiteral("https://ipinfo.tavik.test")}};
    FakeUrlOpener urls;
    FakePasskeyAuthenticator passkeys;
    FakeIdentityProviderClient identityProvider;
    GoogleSignInManager google {identityProvider, QStringLiteral("tavik-desktop")};
    LoginModel::Services services()
    {
        return {api, keychain, identity, urls, clock, preferences, passkeys, google, device};
    }
    LoginModel model {services()};

    // Turns the event loop, moving the virtual clock, until the condition holds; false when it never does.
    bool settle(const std::function<bool()>& done)
    {
        QDeadlineTimer deadline(10000);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            clock.advance(std::chrono::milliseconds(100));
        }
        return true;
    }

    // Submits the form and waits for the flow it starts to end.
    bool submit(const QString& email, const QString& password)
    {
        model.setEmail(email);
        model.setPassword(password);
        model.submitEmailForm();
        return settle([this] { return !model.isLoading(); });
    }

    // Registers the address and leaves the screen on the verification step.
    bool registerNewAccount(const QString& email, const QString& password = QStringLiteral("Correct horse 42"))
    {
        if (!model.isRegistering())
            model.toggleRegistrationMode();
        return submit(email, password) && model.showVerification();
    }
};

} // namespace tavik::test
