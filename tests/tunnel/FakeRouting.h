// Routing that sets nothing: it succeeds or fails as told and can be made to lose its rules.
#pragma once

#include "tunnel/Routing.h"
#include "tunnel/TunnelErrors.h"

namespace tavik::test {

class FakeRouting : public tunnel::Routing {
public:
    Task<> apply(tunnel::CoreSettings settings, std::stop_token) override
    {
        if (failNext) {
            failNext = false;
            throw tunnel::tunnelError(tunnel::routingFailed, QStringLiteral("refused"));
        }
        appliedPort = settings.inboundPort;
        set = true;
        co_return;
    }
    void remove() override { set = false; }
    void loseRules()
    {
        set = false;
        Q_EMIT lost(tunnel::tunnelError(tunnel::routingFailed, QStringLiteral("gone")));
    }

    bool failNext = false;
    bool set = false;
    quint16 appliedPort = 0;
};

} // namespace tavik::test
