#include "vpn/SessionErrors.h"

#include "base/Localization.h"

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

Error noInternetThroughTunnelError(const std::optional<Error>& lastRequestError)
{
    const QString text = u"No internet through the VPN"_s;
    if (!lastRequestError)
        return Error(vpnManagerErrorDomain, noInternetThroughTunnel, text);
    return Error(vpnManagerErrorDomain, noInternetThroughTunnel, text + u": "_s + lastRequestError->description())
        .causedBy(*lastRequestError);
}

} // namespace tavik
