/*
 * Both fakes run on the same two helpers. A request is recorded and handed to next(), which either
 * plays the front of the script or parks on an Eventually whose address it leaves in the fake's
 * waiting pointer. settleWaiting() goes through settle() to end that parked request by the same
 * pointer. The pointer is null whenever nothing is parked, which is what isWaiting() reports.
 */
#include "support/FakeSignIn.h"

namespace tavik::test {

namespace {

// The scripted outcome, or a wait for the test to settle one.
template <typename T>
Task<T> next(std::deque<Scripted<T>>& script, Eventually<T>*& waiting, int& stopped, std::stop_token stop)
{
    if (!script.empty()) {
        auto outcome = std::move(script.front());
        script.pop_front();
        if (auto* error = std::get_if<Error>(&outcome))
            throw *error;
        co_return std::get<T>(std::move(outcome));
    }
    // Lives in this coroutine's frame, so the pointer to it must be cleared on every way out, or
    // settle() would reach a dead object. The slot holds one pointer, so one request of a kind can
    // be parked at a time.
    Eventually<T> pending;
    waiting = &pending;
    try {
        auto value = co_await pending.wait(stop);
        waiting = nullptr;
        co_return value;
    } catch (const Cancelled&) {
        waiting = nullptr;
        // Only a stop is counted; an error the test settles with goes through the other handler.
        ++stopped;
        throw;
    } catch (...) {
        waiting = nullptr;
        throw;
    }
}

template <typename T> void settle(Eventually<T>* waiting, Scripted<T> outcome)
{
    // With nothing parked the outcome is dropped, not kept for the next request; queue it in the
    // script for that.
    if (!waiting)
        return;
    if (auto* error = std::get_if<Error>(&outcome))
        waiting->fail(*error);
    else
        waiting->resolve(std::get<T>(std::move(outcome)));
}

} // namespace

Task<PasskeyAuthenticator::Assertion> FakePasskeyAuthenticator::performAssertion(
    AssertionRequest request, std::stop_token stop)
{
    assertionRequests.append(request);
    return next(assertions, m_waitingAssertion, stopped, std::move(stop));
}

Task<PasskeyAuthenticator::Registration> FakePasskeyAuthenticator::performRegistration(
    RegistrationRequest request, std::stop_token stop)
{
    registrationRequests.append(request);
    return next(registrations, m_waitingRegistration, stopped, std::move(stop));
}

void FakePasskeyAuthenticator::settleWaiting(Scripted<Assertion> outcome)
{
    settle(m_waitingAssertion, std::move(outcome));
}

void FakePasskeyAuthenticator::settleWaiting(Scripted<Registration> outcome)
{
    settle(m_waitingRegistration, std::move(outcome));
}

const std::optional<IdentityProviderClient::Configuration>& FakeIdentityProviderClient::configuration(
    Provider provider) const
{
    // Static, because the method returns a reference and needs something lasting to refer to when
    // the provider has no configuration.
    static const std::optional<Configuration> none;
    const auto found = m_configurations.find(provider);
    return found == m_configurations.end() ? none : found->second;
}

void FakeIdentityProviderClient::setConfiguration(Provider provider, Configuration configuration)
{
    // Counts every call, also one that replaces a configuration with an equal one.
    ++configurationsSet;
    m_configurations[provider] = std::move(configuration);
}

bool FakeIdentityProviderClient::handle(const QUrl& url)
{
    offered.append(url);
    return ownLinks.contains(url);
}

Task<IdentityProviderClient::Authorization> FakeIdentityProviderClient::signIn(Provider provider, std::stop_token stop)
{
    requests.append(provider);
    return next(outcomes, m_waiting, stopped, std::move(stop));
}

void FakeIdentityProviderClient::settleWaiting(Scripted<Authorization> outcome)
{
    settle(m_waiting, std::move(outcome));
}

} // namespace tavik::test
