/*
 * Polls the service with status requests until one is answered or the wait is over. The first
 * open() leaves the client reconnecting by itself, so the loop only has to ask again; a try made
 * while the socket is down fails at once with the client's own error.
 */
#include "platform/linux/TunnelExtensionActivation.h"

#include "base/Error.h"
#include "base/Localization.h"

namespace tavik {

using namespace Qt::StringLiterals;

TunnelExtensionActivation::TunnelExtensionActivation(TunnelClient& client, Clock& clock, Duration wait)
    : m_client(client)
    , m_clock(clock)
    , m_wait(wait)
{
}

Task<ExtensionActivation::Outcome> TunnelExtensionActivation::activate(std::stop_token stop)
{
    static constexpr Duration poll = std::chrono::milliseconds(250);
    m_client.open();
    const Duration began = m_clock.steady();
    while (true) {
        try {
            co_await m_client.request(u"status"_s, {}, stop);
            co_return Outcome::activated;
        } catch (const Error& error) {
            // Any answer, even a refusal, shows that the service is there; only the client's own failures do not.
            if (error.domain() != TunnelClient::errorDomain)
                co_return Outcome::activated;
        }
        // The limit is checked only between tries, so a request already waiting for its reply is
        // not cut short by it. A stop during the sleep also ends as awaitingApproval.
        if (m_clock.steady() - began >= m_wait || !co_await m_clock.sleepUnlessStopped(poll, stop))
            co_return Outcome::awaitingApproval;
    }
}

QString TunnelExtensionActivation::approvalInstructions() const
{
    return localized("sysext.linux.instructions");
}

QString TunnelExtensionActivation::approvalCommand() const
{
    return u"systemctl --user enable --now tavik-tunnel"_s;
}

} // namespace tavik
