/*
 * Reduces a connection error and its circumstances to one cause that can be shown.
 * classifyConnectionFailure runs its tests from the most certain to the most general and the first
 * match wins, so their order is part of the result. It turns to the last disconnect error only
 * when the tunnel did not come up. No state is kept between calls.
 */
#include "models/ConnectionFailureCause.h"

#include "models/ErrorDomains.h"

namespace tavik {

using namespace Qt::StringLiterals;
using Cause = ConnectionFailureCause;

namespace {

// Expects the description in lower case already, since the search minds case. Code 10 of the
// configuration domain is enough by itself; otherwise the error must be from one of the two VPN
// domains and contain the words.
bool isPermissionDenied(const Error& error, const QString& description)
{
    if (error.domain() == errorDomain::vpnConfiguration && error.code() == 10)
        return true;
    if (error.domain() != errorDomain::vpn && error.domain() != errorDomain::vpnConfiguration)
        return false;
    return description.contains(u"permission denied"_s);
}

// Gives nullopt when the error says nothing definite, which lets the caller fall back to its
// network cause.
std::optional<Cause> classifyDisconnectError(const Error& error)
{
    if (const Error* own = ownTunnelError(error)) {
        switch (own->code()) {
        case 1001:
        case 1010:
        case 1011:
        case 2011:
            return Cause::noServerConfig;
        case 1002:
            return Cause::serverUnreachable;
        // An own code not listed above still gives a cause, so the domain test below sees only
        // foreign errors.
        default:
            return Cause::tunnelStartFailed;
        }
    }
    if (error.domain() != errorDomain::vpnConnection)
        return std::nullopt;
    switch (error.code()) {
    case 2: // no network available
    case 3: // unrecoverable network change
        return Cause::noInternet;
    case 4: // configuration failed
    case 13: // configuration not found
        return Cause::vpnConfigurationFailed;
    case 5: // server address resolution failed
    case 6: // server not responding
    case 7: // server dead
    case 15: // negotiation failed
    case 16: // server disconnected
        return Cause::serverUnreachable;
    case 12: // plug-in failed
    case 14: // plug-in disabled
        return Cause::extensionUnavailable;
    default: // among them 8 to 11, failures of authentication and client certificates
        return std::nullopt;
    }
}

} // namespace

// Looks at the error and one level beneath it, no deeper. The pointer refers to the argument or
// its underlying error, so it must not outlive the argument.
const Error* ownTunnelError(const Error& error)
{
    if (error.domain() == errorDomain::tunnel)
        return &error;
    if (const Error* underlying = error.underlying(); underlying && underlying->domain() == errorDomain::tunnel)
        return underlying;
    return nullptr;
}

// The raw value is part of the key, so renaming one changes the key that is looked up.
QString displayKey(ConnectionFailureCause cause)
{
    return u"connection.fail."_s + rawValue(cause);
}

// The whole name must match, in whatever case: "Hysteria" does, "hysteria2" does not, and a
// missing transport counts as no.
bool isHysteriaTransport(const std::optional<QString>& transport)
{
    return transport && transport->toLower() == u"hysteria"_s;
}

ConnectionFailureCause classifyConnectionFailure(const Error& error, const ConnectionFailureContext& context)
{
    // A refused refresh outranks everything else, even a missing network. Whatever is not an
    // expired subscription counts as a blocked account.
    if (context.refreshFailure)
        return *context.refreshFailure == ConfigRefreshFailure::subscriptionExpired ? Cause::subscriptionExpired
                                                                                    : Cause::accountBlocked;
    // Must come before the error is examined, or being offline would be blamed on the server or
    // the tunnel.
    if (!context.networkAvailable)
        return Cause::noInternet;

    const QString description = error.description().toLower();
    const QString& domain = error.domain();
    // Must precede the domain tests, which would report a denied permission as a failed
    // configuration.
    if (isPermissionDenied(error, description))
        return Cause::vpnPermissionDenied;
    if (domain == errorDomain::vpn)
        return error.code() == 3 ? Cause::tunnelStartFailed : Cause::vpnConfigurationFailed;
    if (domain == errorDomain::vpnConfiguration || domain == errorDomain::noTunnelConfiguration)
        return Cause::vpnConfigurationFailed;
    if (domain == errorDomain::vpnAgent)
        return Cause::extensionUnavailable;
    // Searches the text whatever the domain, and before the manager's codes, so a manager error
    // that mentions "plugin" ends here. The markers must stay in lower case like the description.
    for (const QStringView marker : {u"plugin", u"appex", u"packettunnel"})
        if (description.contains(marker))
            return Cause::extensionUnavailable;

    // Hysteria runs over UDP, so the same silence points to blocked UDP there and to the server
    // elsewhere.
    const Cause networkCause = context.hysteriaTransport ? Cause::udpBlocked : Cause::serverUnreachable;
    if (domain == errorDomain::vpnManager) {
        switch (error.code()) {
        case VPNManagerCode::internetUnreachableThroughTunnel:
            return networkCause;
        case VPNManagerCode::tunnelDidNotComeUp:
            // The system's last disconnect error can be more exact: connection code 3 gives
            // noInternet, while code 9 gives nothing and leaves networkCause.
            if (context.lastDisconnectError)
                if (auto cause = classifyDisconnectError(*context.lastDisconnectError))
                    return *cause;
            return networkCause;
        case VPNManagerCode::noConfigurationForServer:
            return Cause::noServerConfig;
        default:
            break;
        }
    }
    // Manager codes without a case of their own arrive here too and become unknown.
    return domain == errorDomain::url ? networkCause : Cause::unknown;
}

QString errorDomainCodeText(const Error& error)
{
    return error.domain() + u' ' + QString::number(error.code());
}

} // namespace tavik
