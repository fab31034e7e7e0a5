// The tunnel service is activated when it answers on its socket within a short wait; otherwise it is not running
// for this user, and enabling its unit is what the user has to do.
#pragma once

#include "platform/ExtensionActivation.h"
#include "platform/linux/TunnelClient.h"

namespace tavik {

class TunnelExtensionActivation : public ExtensionActivation {
public:
    static constexpr Duration defaultWait = std::chrono::seconds(3);

    TunnelExtensionActivation(TunnelClient& client, Clock& clock, Duration wait = defaultWait);

    Task<Outcome> activate(std::stop_token stop) override;
    QString approvalInstructions() const override;
    QString approvalCommand() const override;

private:
    TunnelClient& m_client;
    Clock& m_clock;
    Duration m_wait;
};

} // namespace tavik
