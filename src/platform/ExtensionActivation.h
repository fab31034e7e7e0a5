// Whether the system's VPN service, which the product's own tunnel service stands for, is there to take tunnels.
// It is activated when it answers; when it does not, the user has to let it run, as the settings page explains.
#pragma once

#include "base/Task.h"

#include <QString>

#include <stop_token>

namespace tavik {

class ExtensionActivation {
public:
    enum class Outcome { activated, awaitingApproval };

    virtual ~ExtensionActivation() = default;

    virtual Task<Outcome> activate(std::stop_token stop) = 0;
    // The settings page: what the user does so that the service runs.
    virtual QString approvalInstructions() const = 0;
    // The command the instructions ask the user to run, when they ask for one; shown apart, whole, to be copied.
    virtual QString approvalCommand() const { return {}; }
};

} // namespace tavik
