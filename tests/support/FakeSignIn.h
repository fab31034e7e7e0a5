// Fakes of the platform's passkey authenticator and identity provider client. A test scripts the outcome of the
// next requests, a result or an error, in order; a request with nothing scripted waits until the test settles it
// (settleNext…) or its caller stops it. Every request is recorded as it was asked.
#pragma once

#include "base/Eventually.h"
#include "platform/IdentityProviderClient.h"
#include "platform/PasskeyAuthenticator.h"

#include <QList>
#include <QUrl>

#include <deque>
#include <map>
#include <variant>

namespace tavik::test {

template <typename T> using Scripted = std::variant<T, Error>;

class FakePasskeyAuthenticator : public PasskeyAuthenticator {
public:
    std::deque<Scripted<Assertion>> assertions;
    std::deque<Scripted<Registration>> registrations;

    QList<AssertionRequest> assertionRequests;
    QList<RegistrationRequest> registrationRequests;
    // Ceremonies that ended by a stop, their caller's or a newer ceremony's.
    int stopped = 0;

    // Whether a ceremony waits for the test, and settling it.
    bool isWaiting() const { return m_waitingAssertion || m_waitingRegistration; }
    void settleWaiting(Scripted<Assertion> outcome);
    void settleWaiting(Scripted<Registration> outcome);

    static Error error(Code code, const QString& text = {}) { return Error(errorDomain.toString(), code, text); }

protected:
    Task<Assertion> performAssertion(AssertionRequest request, std::stop_token stop) override;
    Task<Registration> performRegistration(RegistrationRequest request, std::stop_token stop) override;

private:
    Eventually<Assertion>* m_waitingAssertion = nullptr;
    Eventually<Registration>* m_waitingRegistration = nullptr;
};

class FakeIdentityProviderClient : public IdentityProviderClient {
public:
    using Provider = IdentityProviderClient::Provider;

    const std::optional<Configuration>& configuration(Provider provider) const override;
    void setConfiguration(Provider provider, Configuration configuration) override;
    // Consumes the links listed in ownLinks, and records every link offered.
    bool handle(const QUrl& url) override;
    Task<Authorization> signIn(Provider provider, std::stop_token stop) override;

    std::deque<Scripted<Authorization>> outcomes;
    QList<Provider> requests;
    QList<QUrl> offered;
    QList<QUrl> ownLinks;
    int configurationsSet = 0;
    int stopped = 0;

    bool isWaiting() const { return m_waiting != nullptr; }
    void settleWaiting(Scripted<Authorization> outcome);

    static Error error(Code code, const QString& text = {}) { return Error(errorDomain.toString(), code, text); }

private:
    std::map<Provider, std::optional<Configuration>> m_configurations;
    Eventually<Authorization>* m_waiting = nullptr;
};

} // namespace tavik::test
