// The machine's network links as a probe sees them, and the rule that picks the one a probe of a kind leaves by.
#pragma once

#include "platform/ConnectProbe.h"

#include <QList>
#include <QString>

#include <optional>

namespace tavik {

struct NetworkLink {
    QString name;
    // Up, running and holding an IPv4 address.
    bool usable = false;
    // An Ethernet-class link (Ethernet, Wi-Fi, a virtual cable or bridge); tunnels, loopback and point-to-point
    // links are not.
    bool ethernetClass = false;
    // Backed by a device of its own rather than made in software.
    bool hardware = false;
    // A WWAN modem, or a link that NetworkManager counts as metered.
    bool cellular = false;
    // NetworkManager counts the link as metered: a phone's hotspot, a connection the user marked so.
    bool metered = false;
};

// Every link of the system, read from the interface list, the kernel's description of each device and, where
// NetworkManager runs, its metered flag (a local call that answers within a quarter of a second or counts as no).
QList<NetworkLink> systemLinks();

// The link a probe of the kind leaves by: for cellular the first usable WWAN link; for Wi-Fi the first usable
// Ethernet-class link that is not cellular, hardware-backed ones first. A wired machine is served like a Wi-Fi one,
// and a tunnel's own interface is never chosen. None when no link of the kind is up.
std::optional<QString> linkFor(InterfaceKind kind, const QList<NetworkLink>& links);

} // namespace tavik
