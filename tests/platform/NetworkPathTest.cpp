// The network path from the routing tables and the links, and the monitor's first word.
#include "platform/linux/NetlinkPathMonitor.h"

#include <QDeadlineTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace tavik;
using namespace Qt::StringLiterals;

namespace {

NetworkLink link(const QString& name, bool ethernetClass, bool cellular = false, bool metered = false, bool up = true)
{
    NetworkLink made;
    made.name = name;
    made.usable = up;
    made.ethernetClass = ethernetClass;
    made.hardware = true;
    // A metered link is made cellular too, so the hotspot below expects both flags although its
    // cellular argument is false.
    made.cellular = cellular || metered;
    made.metered = metered;
    return made;
}

TEST(DefaultRoutes, ReadsTheDefaultRoutesThatDeliverFromBothTables)
{
    // Numbers are hexadecimal here except the metric, which is decimal. The second row has a mask,
    // 00FFFFFF, so it is a subnet's route and not a default one. The two enp3s0 rows have lower
    // metrics than 600 and would win later if their flags were ignored: 0002 lacks the up bit,
    // 0001, and 0201 carries the reject bit, 0200.
    const QByteArray ipv4 = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
                            "wlp2s0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
                            "wlp2s0\t0001A8C0\t00000000\t0001\t0\t0\t600\t00FFFFFF\t0\t0\t0\n"
                            // Down, and a route that only refuses.
                            "enp3s0\t00000000\t0100000A\t0002\t0\t0\t100\t00000000\t0\t0\t0\n"
                            "enp3s0\t00000000\t00000000\t0201\t0\t0\t50\t00000000\t0\t0\t0\n"
                            "garbled line\n";
    // This table has no heading row and its metric is hexadecimal: 00000064 is 100. The second
    // route has a prefix length of 40, which is 64 bits, so it is no default route. The third has
    // the prefix length 00 but carries the reject bit in 00200200.
    const QByteArray ipv6 = "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
                            "fe800000000000000000000000000001 00000064 00000001 00000000 00000003 wwan0\n"
                            "fd000000000000000000000000000000 40 00000000000000000000000000000000 00 "
                            "00000000000000000000000000000000 00000100 00000001 00000000 00000001 wwan0\n"
                            "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
                            "00000000000000000000000000000000 ffffffff 00000001 00000000 00200200 lo\n";
    // IPv4 routes come before IPv6 ones, and the garbled line is skipped without spoiling the
    // rest.
    EXPECT_EQ(defaultRoutes(ipv4, ipv6), (QList<DefaultRoute> {{u"wlp2s0"_s, 600}, {u"wwan0"_s, 100}}));
    EXPECT_TRUE(defaultRoutes({}, {}).isEmpty());
}

TEST(DefaultRoutes, MakeAPathOnlyOverAPhysicalLinkThatIsUpAndTakeItsKind)
{
    const NetworkLink wifi = link(u"wlp2s0"_s, true);
    const NetworkLink modem = link(u"wwan0"_s, false, true);
    const NetworkLink hotspot = link(u"wlp3s0"_s, true, false, true);
    // Marked as hardware like the others, but neither of the Ethernet class nor cellular: having
    // no kind is what rules it out.
    const NetworkLink tunnel = link(u"tun0"_s, false);
    const NetworkLink wiredDown = link(u"enp3s0"_s, true, false, false, false);
    const NetworkPath none;
    const NetworkPath plain {.satisfied = true};
    const NetworkPath cellular {.satisfied = true, .usesCellular = true};
    const NetworkPath metered {.satisfied = true, .usesCellular = true, .isExpensive = true};
    struct Case {
        const char* what;
        QList<DefaultRoute> routes;
        QList<NetworkLink> links;
        NetworkPath path;
    };
    // In the metric case the modem is listed first with 700 and still loses to Wi-Fi with 600, so
    // the order of the list counts only between equals. A tunnel's metric of 0 would beat the
    // modem's 700 if unusable links were not dropped before the metrics are compared.
    for (const auto& [what, routes, links, path] : {
             Case {"no default route", {}, {wifi, modem}, none},
             Case {"over Wi-Fi", {{u"wlp2s0"_s, 600}}, {wifi}, plain},
             Case {"over a modem", {{u"wwan0"_s, 700}}, {wifi, modem}, cellular},
             Case {"over a metered hotspot", {{u"wlp3s0"_s, 600}}, {hotspot}, metered},
             Case {"the lower metric decides", {{u"wwan0"_s, 700}, {u"wlp2s0"_s, 600}}, {wifi, modem}, plain},
             Case {"the first of equal metrics decides", {{u"wwan0"_s, 600}, {u"wlp2s0"_s, 600}}, {wifi, modem},
                 cellular},
             Case {"only through a tunnel", {{u"tun0"_s, 0}}, {tunnel, wifi}, none},
             Case {"a tunnel's route is passed over", {{u"tun0"_s, 0}, {u"wwan0"_s, 700}}, {tunnel, modem}, cellular},
             Case {"over a link that is down", {{u"enp3s0"_s, 100}}, {wiredDown}, none},
             Case {"over a link that is gone", {{u"enp3s0"_s, 100}}, {wifi}, none},
         }) {
        SCOPED_TRACE(what);
        EXPECT_EQ(pathOver(routes, links), path);
    }
}

TEST(NetlinkPathMonitor, TellsTheFirstPathOnceAfterStart)
{
    SystemClock clock;
    int reads = 0;
    // The links and routes come from functions, so the test does not depend on the machine's
    // network and can count the reads.
    NetlinkPathMonitor monitor(
        clock,
        [&reads] {
            ++reads;
            return QList<NetworkLink> {link(u"wwan0"_s, false, true)};
        },
        [] { return QList<DefaultRoute> {{u"wwan0"_s, 700}}; });
    // Connected before the start, so that a signal sent too early would be counted.
    QSignalSpy told(&monitor, &PathMonitor::pathUpdated);
    monitor.start();
    // A second start must neither read the links again nor tell the path again.
    monitor.start();
    EXPECT_EQ(told.count(), 0) << "told before start returned";
    const QDeadlineTimer deadline(5000);
    while (told.isEmpty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // One more turn of the event loop gives a surplus signal the chance to arrive before the
    // count.
    QCoreApplication::processEvents();
    ASSERT_EQ(told.count(), 1);
    EXPECT_EQ(told.first().first().value<NetworkPath>(), (NetworkPath {.satisfied = true, .usesCellular = true}));
    EXPECT_EQ(reads, 1);
}

} // namespace
