// The errors the tunnel service reports: as the last disconnect error, in its own domain and with the codes the
// application classifies, and as refusals of a request on its socket.
#pragma once

#include "base/Error.h"
#include "models/ErrorDomains.h"

namespace tavik::tunnel {

// The codes of errorDomain::tunnel. The application reads 1001, 1010, 1011 and 2011 as "no usable server
// configuration" and 1002 as "server unreachable", the others as a failed start; each description says what to do,
// and the application shows it.
enum TunnelErrorCode : qint64 {
    // The configuration names no link, or the link is empty.
    missingConfiguration = 1001,
    // The core came up, but nothing reached through it answered: the server refuses, or does not answer.
    serverUnreachable = 1002,
    // The link is of a kind the service cannot turn into an outbound, or cannot be read.
    unusableLink = 1010,
    // The core configuration handed over is not JSON, holds no outbound, or the core refused it.
    unusableCoreConfiguration = 1011,
    // No proxy core is installed.
    coreMissing = 1020,
    // The core did not start listening in time.
    coreDidNotStart = 1021,
    // The core ended while the tunnel was up.
    coreStopped = 1022,
    // The routing could not be set.
    routingFailed = 1023,
    // The service lacks the right to set the routing: it was not started through its unit.
    noPrivilege = 1024,
    // The link or configuration needs a transport that the installed core does not speak.
    unsupportedTransport = 2011,
};

inline Error tunnelError(TunnelErrorCode code, QString description)
{
    return {errorDomain::tunnel.toString(), code, std::move(description)};
}

// The refusals of a request on the socket.
inline constexpr QStringView requestDomain = errorDomain::tunnelRequest;
enum RequestErrorCode : qint64 {
    malformedRequest = 1,
    unknownOperation = 2,
    lineTooLong = 3,
    // The request is well formed but cannot be done now: no configuration saved, or no tunnel running.
    notPossibleNow = 4,
};

inline Error requestError(RequestErrorCode code, QString description)
{
    return {requestDomain.toString(), code, std::move(description)};
}

} // namespace tavik::tunnel
