// The session's own error domain, and the texts of its codes.
#pragma once

#include "base/Error.h"
#include "models/ConnectionFailureCause.h"

#include <QString>

#include <optional>

namespace tavik {

inline const QString vpnManagerErrorDomain = QStringLiteral("VPNManager");
// The tunnel start's own domain, a different one.
inline const QString vpnErrorDomain = QStringLiteral("VPN");

enum SessionErrorCode : qint64 {
    // No usable configuration for the server.
    noConfiguration = -1,
    // The tunnel went down, or never came up, while starting.
    disconnectedWhileStarting = -3,
    // Nothing answered through the tunnel.
    noInternetThroughTunnel = -4,
};

// -1 with "intent.connect_no_config" (no server selected) or "intent.server_no_config" (no link for it).
Error noServerSelectedError();
Error noLinkForServerError();
// -3, "The VPN disconnected while starting".
Error disconnectedWhileStartingError();
// -4, "No internet through the VPN"; when a request failed on the way, its text follows and it is the cause.
Error noInternetThroughTunnelError(const std::optional<Error>& lastRequestError = std::nullopt);

// What the user is told of a failed connect: its cause and, when the tunnel service's own error decided it, the
// service's description of it, which says what to do.
struct FailureReport {
    ConnectionFailureCause cause = ConnectionFailureCause::unknown;
    std::optional<QString> detail;
};

// Classifies the error a connect ended with. The errors of this system's tunnel service and its client are read in
// the terms the classifier knows: the service's own error given back by the start is the last disconnect of a tunnel
// that did not come up; the client that cannot reach the service or gets no answer, the agent that runs the tunnel
// unavailable; a start the service refused for want of a saved configuration, a configuration not loaded; another
// refusal, a start that failed.
FailureReport reportFailure(const Error& failure, ConnectionFailureContext context);

} // namespace tavik
