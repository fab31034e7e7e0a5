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

} // namespace tavik
