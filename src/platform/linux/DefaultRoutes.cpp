/*
 * Reads the kernel's IPv4 and IPv6 routing tables into one list of default routes and picks from
 * it the physical link that carries the machine's traffic. Parsing works on bytes handed in, and
 * only systemDefaultRoutes() touches procfs. The list keeps IPv4 routes ahead of IPv6 ones, and
 * pathOver() relies on that order to settle equal metrics.
 */
#include "platform/linux/DefaultRoutes.h"

#include <QFile>

#include <algorithm>

namespace tavik {

using namespace Qt::StringLiterals;

namespace {

// The route flags of both tables: RTF_UP, and RTF_REJECT for routes that only refuse.
constexpr quint32 routeUp = 0x0001;
constexpr quint32 routeRejects = 0x0200;

// Flags 0x0003 pass, since the up bit is set and the reject bit is not; 0x0201 is up but only
// refuses, so it fails.
bool delivers(quint32 flags)
{
    return (flags & routeUp) != 0 && (flags & routeRejects) == 0;
}

std::optional<quint32> hex(const QByteArray& text)
{
    bool ok = false;
    const uint value = text.toUInt(&ok, 16);
    return ok ? std::optional<quint32>(value) : std::nullopt;
}

// "Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT" after a heading line; the metric is
// decimal, the rest hex.
void readIPv4(const QByteArray& table, QList<DefaultRoute>& routes)
{
    const QList<QByteArray> lines = table.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // The columns are padded with tabs and spaces, which simplified() turns into single
        // spaces. The empty piece after the last newline becomes one empty column and falls to the
        // size check.
        const QList<QByteArray> columns = lines[i].simplified().split(' ');
        if (columns.size() < 8)
            continue;
        const auto flags = hex(columns[3]);
        bool metricRead = false;
        const uint metric = columns[6].toUInt(&metricRead);
        if (hex(columns[1]) != 0u || hex(columns[7]) != 0u || !flags || !delivers(*flags) || !metricRead)
            continue;
        routes.append({QString::fromLocal8Bit(columns[0]), metric});
    }
}

// "destination prefix source prefix next-hop metric references uses flags device", all in hex, without heading.
void readIPv6(const QByteArray& table, QList<DefaultRoute>& routes)
{
    // An IPv6 address has 32 hex digits, too many for hex(), so the destination is compared as
    // text.
    const QByteArray anywhere(32, '0');
    for (const QByteArray& line : table.split('\n')) {
        const QList<QByteArray> columns = line.simplified().split(' ');
        if (columns.size() < 10 || columns[0] != anywhere || hex(columns[1]) != 0u)
            continue;
        // Unlike the IPv4 table, the metric here is hex: 00000400 is 1024.
        const auto metric = hex(columns[5]);
        const auto flags = hex(columns[8]);
        if (!metric || !flags || !delivers(*flags))
            continue;
        routes.append({QString::fromLocal8Bit(columns[9]), *metric});
    }
}

// A table that cannot be opened reads as empty and adds no routes, so a machine without IPv6 still
// gets its IPv4 ones.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

QList<DefaultRoute> defaultRoutes(const QByteArray& ipv4Table, const QByteArray& ipv6Table)
{
    QList<DefaultRoute> routes;
    readIPv4(ipv4Table, routes);
    readIPv6(ipv6Table, routes);
    return routes;
}

QList<DefaultRoute> systemDefaultRoutes()
{
    return defaultRoutes(contents(u"/proc/net/route"_s), contents(u"/proc/net/ipv6_route"_s));
}

NetworkPath pathOver(const QList<DefaultRoute>& routes, const QList<NetworkLink>& links)
{
    const auto physicalAndUp = [&links](const QString& name) -> const NetworkLink* {
        const auto link = std::find_if(links.begin(), links.end(), [&name](const NetworkLink& each) {
            return each.name == name && each.usable && (each.ethernetClass || each.cellular);
        });
        return link == links.end() ? nullptr : &*link;
    };
    const NetworkLink* preferred = nullptr;
    quint32 preferredMetric = 0;
    for (const DefaultRoute& route : routes) {
        const NetworkLink* link = physicalAndUp(route.link);
        // The strict comparison keeps the first of equal metrics. With tun0 at 50, wlan0 at 600
        // and eth0 at 100, tun0 is passed over as not physical, wlan0 is taken first and eth0 then
        // replaces it.
        if (link != nullptr && (preferred == nullptr || route.metric < preferredMetric)) {
            preferred = link;
            preferredMetric = route.metric;
        }
    }
    if (preferred == nullptr)
        return {};
    return {.satisfied = true, .usesCellular = preferred->cellular, .isExpensive = preferred->metered};
}

} // namespace tavik
