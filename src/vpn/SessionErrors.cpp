/*
 * Builds the session's own errors and turns the error a connect ended with into a cause and an
 * optional detail text. The failure is first rewritten by inClassifierTerms, which may also fill
 * in the context's last disconnect error; only then does the classifier see both, so the two steps
 * cannot be swapped.
 */
#include "vpn/SessionErrors.h"

#include "base/Localization.h"
#include "models/ErrorDomains.h"

namespace tavik {

using namespace Qt::StringLiterals;

Error noServerSelectedError()
{
    return Error(vpnManagerErrorDomain, noConfiguration, localized(u"intent.connect_no_config"_s));
}

Error noLinkForServerError()
{
    return Error(vpnManagerErrorDomain, noConfiguration, localized(u"intent.server_no_config"_s));
}

Error disconnectedWhileStartingError()
{
    return Error(vpnManagerErrorDomain, disconnectedWhileStarting, u"The VPN disconnected while starting"_s);
}

// The request's error is used twice, as text and as cause: one described as "timed out" gives "No
// internet through the VPN: timed out".
Error noInternetThroughTunnelError(const std::optional<Error>& lastRequestError)
{
    const QString text = u"No internet through the VPN"_s;
    if (!lastRequestError)
        return Error(vpnManagerErrorDomain, noInternetThroughTunnel, text);
    return Error(vpnManagerErrorDomain, noInternetThroughTunnel, text + u": "_s + lastRequestError->description())
        .causedBy(*lastRequestError);
}

namespace {

// The tunnel service's refusal of a request that can be done later, such as a start with no configuration saved.
constexpr qint64 requestNotPossibleNow = 4;
// The system's start failure: "connection failed".
constexpr qint64 startConnectionFailed = 3;

Error inClassifierTerms(const Error& failure, ConnectionFailureContext& context)
{
    const QString& domain = failure.domain();
    if (domain == errorDomain::tunnel) {
        // A disconnect error the caller already recorded wins; the failure itself only fills the
        // gap.
        if (!context.lastDisconnectError)
            context.lastDisconnectError = failure;
        return disconnectedWhileStartingError().causedBy(failure);
    }
    if (domain == errorDomain::tunnelClient)
        return Error(errorDomain::vpnAgent.toString(), failure.code(), failure.description()).causedBy(failure);
    if (domain == errorDomain::tunnelRequest) {
        if (failure.code() == requestNotPossibleNow)
            return Error(errorDomain::noTunnelConfiguration.toString(), 1, failure.description()).causedBy(failure);
        return Error(errorDomain::vpn.toString(), startConnectionFailed, failure.description()).causedBy(failure);
    }
    return failure;
}

} // namespace

// The context is taken by value, so what inClassifierTerms writes into it stays within this call.
FailureReport reportFailure(const Error& failure, ConnectionFailureContext context)
{
    const Error read = inClassifierTerms(failure, context);
    FailureReport report {classifyConnectionFailure(read, context), std::nullopt};
    // The service's own error decides only for a tunnel that did not come up, on a network that is there.
    if (context.refreshFailure || !context.networkAvailable
        || !read.is(vpnManagerErrorDomain, disconnectedWhileStarting) || !context.lastDisconnectError)
        return report;
    // An empty description leaves the detail unset, so a detail that is present always has text to
    // show.
    if (const Error* own = ownTunnelError(*context.lastDisconnectError); own && !own->description().isEmpty())
        report.detail = own->description();
    return report;
}

} // namespace tavik
