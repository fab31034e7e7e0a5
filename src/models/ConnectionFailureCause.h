// Why a connect failed, as the user is told: the classifier runs once, after every protocol and bypass fallback has
// been tried, and its raw text names the message ("connection.fail." and the raw text).
#pragma once

#include "base/Enumeration.h"
#include "base/Error.h"

#include <QString>

#include <optional>

namespace tavik {

// Why the last refresh of the access configuration stopped; absent when it stopped for neither reason.
enum class ConfigRefreshFailure { subscriptionExpired, accountBlocked };

template <> struct EnumerationCases<ConfigRefreshFailure> {
    static constexpr std::array<std::pair<ConfigRefreshFailure, std::string_view>, 2> cases {{
        {ConfigRefreshFailure::subscriptionExpired, "subscriptionExpired"},
        {ConfigRefreshFailure::accountBlocked, "accountBlocked"},
    }};
};

enum class ConnectionFailureCause {
    noInternet,
    subscriptionExpired,
    accountBlocked,
    noServerConfig,
    vpnPermissionDenied,
    vpnConfigurationFailed,
    extensionUnavailable,
    tunnelStartFailed,
    serverUnreachable,
    // A Hysteria server could not be reached, which points to blocked UDP.
    udpBlocked,
    unknown,
};

template <> struct EnumerationCases<ConnectionFailureCause> {
    using C = ConnectionFailureCause;
    static constexpr std::array<std::pair<C, std::string_view>, 11> cases {{
        {C::noInternet, "noInternet"},
        {C::subscriptionExpired, "subscriptionExpired"},
        {C::accountBlocked, "accountBlocked"},
        {C::noServerConfig, "noServerConfig"},
        {C::vpnPermissionDenied, "vpnPermissionDenied"},
        {C::vpnConfigurationFailed, "vpnConfigurationFailed"},
        {C::extensionUnavailable, "extensionUnavailable"},
        {C::tunnelStartFailed, "tunnelStartFailed"},
        {C::serverUnreachable, "serverUnreachable"},
        {C::udpBlocked, "udpBlocked"},
        {C::unknown, "unknown"},
    }};
};

// "connection.fail." and the raw text.
QString displayKey(ConnectionFailureCause cause);

// What the VPN manager knows besides the error of the failed attempt.
struct ConnectionFailureContext {
    // What the system reported as the reason the connection last ended.
    std::optional<Error> lastDisconnectError;
    bool networkAvailable = true;
    std::optional<ConfigRefreshFailure> refreshFailure;
    // The server's transport is Hysteria, so an unreachable server most likely means UDP is blocked.
    bool hysteriaTransport = false;
};

// True when a server's transport, in any letter case, is "hysteria".
bool isHysteriaTransport(const std::optional<QString>& transport);

ConnectionFailureCause classifyConnectionFailure(const Error& error, const ConnectionFailureContext& context);

// The tunnel provider's own error: the error itself or the one it wraps, one level deep and no further; none when
// neither is one.
const Error* ownTunnelError(const Error& error);

// The domain, a blank and the code, as log lines show an error: "NEVPNErrorDomain 3", "VPNManager -3".
QString errorDomainCodeText(const Error& error);

} // namespace tavik
