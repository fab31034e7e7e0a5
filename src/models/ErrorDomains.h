// The error domains that a failed connection can come from. The system's domains keep their names, because the
// tunnel service reports its errors in them and the event log shows them as they are.
#pragma once

#include <QStringView>

namespace tavik::errorDomain {

// The VPN configuration and its start.
inline constexpr QStringView vpn = u"NEVPNErrorDomain";
// Saving and loading the VPN configuration.
inline constexpr QStringView vpnConfiguration = u"NEConfigurationErrorDomain";
// The agent that runs the tunnel extension.
inline constexpr QStringView vpnAgent = u"NEAgentErrorDomain";
// Why a running connection ended.
inline constexpr QStringView vpnConnection = u"NEVPNConnectionErrorDomain";
// HTTP and URL loading.
inline constexpr QStringView url = u"NSURLErrorDomain";
// The VPN manager holds no loaded tunnel configuration to start.
inline constexpr QStringView noTunnelConfiguration = u"VPN";
// The VPN manager's own errors; see VPNManagerCode.
inline constexpr QStringView vpnManager = u"VPNManager";
// The tunnel provider's own errors, which come back as the last disconnect error or wrapped inside it.
inline constexpr QStringView tunnel = u"TavikVPN";
// The tunnel service's client on this side of its socket (the platform's TunnelClient::errorDomain): the service is
// not there, or did not answer.
inline constexpr QStringView tunnelClient = u"TavikTunnelClient";
// The tunnel service refused a request on its socket.
inline constexpr QStringView tunnelRequest = u"TavikTunnelRequest";

} // namespace tavik::errorDomain

namespace tavik {

// The codes of errorDomain::vpnManager.
enum VPNManagerCode : qint64 {
    noConfigurationForServer = -1,
    tunnelDidNotComeUp = -3,
    internetUnreachableThroughTunnel = -4,
};

} // namespace tavik
