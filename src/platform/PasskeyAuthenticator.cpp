/*
 * Runs a derived class's passkey ceremony under a stop source of its own, so that either the
 * caller or a newer request can end it. begin() supersedes the current ceremony and installs the
 * next; Finish clears it on the way out. Both public coroutines then turn a Cancelled into an
 * Error when replacement alone caused it.
 */
#include "platform/PasskeyAuthenticator.h"

#include <functional>
#include <optional>

namespace tavik {

using namespace Qt::StringLiterals;

struct PasskeyAuthenticator::Ceremony {
    std::stop_source stop;
    bool replaced = false;
    // Emplaced in an optional because a stop_callback can be neither copied nor moved.
    std::optional<std::stop_callback<std::function<void()>>> onCallerStop;
};

std::shared_ptr<PasskeyAuthenticator::Ceremony> PasskeyAuthenticator::begin(const std::stop_token& callerStop)
{
    if (m_current) {
        m_current->replaced = true;
        m_current->stop.request_stop();
    }
    auto ceremony = std::make_shared<Ceremony>();
    // The lambda holds a copy of the stop source, which shares its state, and not the ceremony,
    // which would then own itself. If the caller has stopped already, this runs at once.
    ceremony->onCallerStop.emplace(callerStop, [source = ceremony->stop]() mutable { source.request_stop(); });
    m_current = ceremony;
    return ceremony;
}

Error PasskeyAuthenticator::replaced()
{
    return Error(errorDomain.toString(), cancelled, u"The request was replaced by a newer one"_s);
}

// Whatever way a ceremony ends, it is no longer the current one.
class PasskeyAuthenticator::Finish {
public:
    Finish(PasskeyAuthenticator& owner, std::shared_ptr<Ceremony> ceremony)
        : m_owner(owner)
        , m_ceremony(std::move(ceremony))
    {
    }
    Finish(const Finish&) = delete;
    Finish& operator=(const Finish&) = delete;
    ~Finish()
    {
        // A replaced ceremony unwinds after its successor was installed, and must not clear that
        // one.
        if (m_owner.m_current == m_ceremony)
            m_owner.m_current.reset();
    }

private:
    PasskeyAuthenticator& m_owner;
    std::shared_ptr<Ceremony> m_ceremony;
};

Task<PasskeyAuthenticator::Assertion> PasskeyAuthenticator::assertion(AssertionRequest request, std::stop_token stop)
{
    const auto ceremony = begin(stop);
    const Finish finish(*this, ceremony);
    try {
        co_return co_await performAssertion(std::move(request), ceremony->stop.get_token());
    } catch (const Cancelled&) {
        // When the caller has stopped as well, its own Cancelled wins over the replacement.
        if (ceremony->replaced && !stop.stop_requested())
            throw replaced();
        throw;
    }
}

Task<PasskeyAuthenticator::Registration> PasskeyAuthenticator::registration(
    RegistrationRequest request, std::stop_token stop)
{
    const auto ceremony = begin(stop);
    const Finish finish(*this, ceremony);
    try {
        co_return co_await performRegistration(std::move(request), ceremony->stop.get_token());
    } catch (const Cancelled&) {
        if (ceremony->replaced && !stop.stop_requested())
            throw replaced();
        throw;
    }
}

} // namespace tavik
