// The proxy core's JSON, assembled from what the application handed over: its own core configuration when it sent
// one, else an outbound made from the share link. Either way the addresses the application resolved take the place
// of host names, because the core's own lookups would leave the machine outside the tunnel.
//
// What comes from outside chooses outbounds and routing only. It cannot open a listener (its inbounds give way to
// ours), name a file for the core to write (log files, and every section other than those below, are dropped), take
// the tags of our own inbounds and outbounds, or unmark a socket of the core (every outbound carries our mark).
#pragma once

#include "base/Error.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace tavik::tunnel {

// A fixed way through the core's outbound to one host, for telling whether the server carries anything: a
// connection to the local port on loopback goes to the host's port through the server.
struct ReachProbe {
    quint16 localPort = 0;
    QString host;
    quint16 port = 0;
};

// What the service itself puts into every configuration.
struct CoreSettings {
    // The transparent inbound that the routing sends the machine's traffic to, on loopback.
    quint16 inboundPort = 0;
    // The inbound of the core's statistics, on loopback; the core's API handler answers it as the outbound of the
    // statistics tag.
    quint16 statsPort = 0;
    // The firewall mark of the core's own sockets, which the routing lets go out directly.
    std::uint32_t mark = 0;
    // The country whose addresses go around the tunnel, as the core's geo data names it ("ru"); none sends
    // everything through the tunnel.
    std::optional<QString> directCountry;
    // The ways to the probe hosts, each an inbound of its own; none leaves the server untested.
    std::vector<ReachProbe> probes = {};
};

inline constexpr QStringView inboundTag = u"tavik-tunnel-in";
inline constexpr QStringView statsInboundTag = u"tavik-stats-in";
inline constexpr QStringView statsOutboundTag = u"tavik-stats";
inline constexpr QStringView directOutboundTag = u"tavik-direct";
inline constexpr QStringView probeInboundTag = u"tavik-probe-in";

// The whole configuration for the core. Throws an Error of the tunnel domain when there is nothing to run.
QJsonObject assembleCoreConfiguration(const QJsonObject& providerConfiguration, const CoreSettings& settings);

// The outbound that a share link describes (vless, trojan, hysteria2), tagged "proxy". Throws unusableLink.
QJsonObject outboundFromLink(const QString& link);

// A configuration from outside, reduced to its outbounds, routing and name servers. Throws
// unusableCoreConfiguration when it is not a JSON object with at least one outbound.
QJsonObject containedServiceConfiguration(const QString& text);

// The configuration for a core without geo data: routing rules that match by its country and site lists
// ("geoip:", "geosite:", "ext:") would stop it from starting. Such entries leave their rule's lists, and a rule left
// with an empty list goes, since it could then match more than it was meant to. Sets dropped to what went.
QJsonObject withoutGeoRules(const QJsonObject& configuration, int* dropped = nullptr);

// The transports of the configuration's outbounds that not every core speaks, each named once: "Hysteria2",
// "gRPC", "XHTTP" and "REALITY".
QStringList uncommonTransports(const QJsonObject& configuration);

} // namespace tavik::tunnel
