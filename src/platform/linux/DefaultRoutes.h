// The routes that the machine's traffic takes when nothing more particular applies, as the kernel's main routing
// tables list them, and the rule that tells from them and the links what network path the machine has.
#pragma once

#include "platform/PathMonitor.h"
#include "platform/linux/NetworkLinks.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace tavik {

struct DefaultRoute {
    QString link;
    // Lower is preferred.
    quint32 metric = 0;

    friend bool operator==(const DefaultRoute&, const DefaultRoute&) = default;
};

// The default routes that are up and deliver, from the IPv4 and IPv6 main tables in their procfs form
// (/proc/net/route and /proc/net/ipv6_route), IPv4 first. Lines that cannot be read are passed over.
QList<DefaultRoute> defaultRoutes(const QByteArray& ipv4Table, const QByteArray& ipv6Table);
// Those of this machine now.
QList<DefaultRoute> systemDefaultRoutes();

// Satisfied when a default route leaves by a physical link (Ethernet-class or cellular) that is usable. The path
// runs over the preferred one of those routes (the lowest metric, the first listed among equals): it uses cellular
// when that link is cellular, and is expensive when it is metered. A tunnel's route never makes a path.
NetworkPath pathOver(const QList<DefaultRoute>& routes, const QList<NetworkLink>& links);

} // namespace tavik
