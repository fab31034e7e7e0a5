// The session's own error domain, and the texts of its codes.
#pragma once

#include "base/Error.h"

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

} // namespace tavik
