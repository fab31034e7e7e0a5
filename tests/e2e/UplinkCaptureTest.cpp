// What leaves the machine while the tunnel is up: a capture on the client's uplink, the sandbox's one way out,
// while the client keeps sending TCP, UDP, name lookups, ICMP and IPv6 through a connection and a switch of server.
// Only the VPN servers may appear in it, and the lookups, which the resolver answers on its own port, are answered
// through the tunnel on either server.
#include "Capture.h"
#include "RealSession.h"
#include "Traffic.h"

#include <QHostInfo>
#include <QSet>

#include <gtest/gtest.h>

using namespace tavik;
using namespace tavik::e2e;
using namespace Qt::StringLiterals;

namespace {

const QString stockholm = u"192.88.99.14"_s;
const QString warsaw = u"192.88.99.15"_s;

bool run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Looks the name up through the system's resolver, as any program does, a few times at most: whether it gave the
// echo site's address. The hosts file does not hold this name, so only the resolver on port 53 can answer it.
bool resolvesThroughTheSystem()
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        const QHostInfo found = QHostInfo::fromName(u"resolver.echo.tavik.test"_s);
        if (found.error() == QHostInfo::NoError && found.addresses().contains(echoSite))
            return true;
    }
    return false;
}

} // namespace

TEST(UplinkCapture, OnlyTheServersAreSeenThroughAConnectionAndASeamlessSwitch)
{
    if (!runsAsTheUsers())
        return;

    // The client gets an IPv6 address on its network, so that IPv6 has a way out that the tunnel must close.
    ASSERT_TRUE(run(u"ip"_s, {u"-6"_s, u"addr"_s, u"add"_s, clientIPv6 + u"/64"_s, u"dev"_s, u"uplink"_s, u"nodad"_s}));

    TunnelServiceProgram service;
    ASSERT_TRUE(service.start());
    Traffic traffic;
    // Before the tunnel, everything is answered in the open: the traffic itself is sound.
    traffic.start();
    ASSERT_TRUE(waitUntil([&] { return traffic.dnsAnswers() > 0 && traffic.tcpAnswers() > 0; }, 10000));
    traffic.stop();
    const int dnsInTheOpen = traffic.dnsAnswers();
    const int roundsInTheOpen = traffic.rounds();
    const int tcpInTheOpen = traffic.tcpAnswers();
    const int icmpInTheOpen = traffic.icmpSent();
    ASSERT_TRUE(resolvesThroughTheSystem());
    Client client;
    ASSERT_TRUE(client.connectTo(u"Stockholm"_s, u"tcp"_s));
    const std::optional<Server> next = client.server(u"Warsaw"_s, u"tcp"_s);
    ASSERT_TRUE(next);
    QList<VPNStatus> shown;
    QObject::connect(
        &client.state(), &SessionState::statusChanged, &client.state(), [&] { shown.append(client.state().status()); });

    Capture capture;
    ASSERT_TRUE(capture.start());
    traffic.start();
    Sites sites;
    EXPECT_EQ(sites.echoedAddress(), stockholm);
    ASSERT_TRUE(waitUntil([&] { return traffic.rounds() >= 30; }));
    // The lookups are answered through the tunnel: the capture below shows that none reached the resolver directly.
    EXPECT_TRUE(resolvesThroughTheSystem());
    EXPECT_TRUE(waitUntil([&] { return traffic.dnsAnswers() >= dnsInTheOpen + 25; }, 10000))
        << traffic.dnsAnswers() - dnsInTheOpen << " of " << traffic.rounds() << " lookups answered";
    const int roundsBeforeSwitch = traffic.rounds();
    const int dnsBeforeSwitch = traffic.dnsAnswers();

    ASSERT_NO_THROW(test::run(client.manager().switchServer(*next), {}, 60000));
    ASSERT_TRUE(waitUntil([&] { return sites.seenOverBoth(warsaw); }, 30000));
    const int afterSwitch = traffic.rounds();
    ASSERT_TRUE(waitUntil([&] { return traffic.rounds() >= afterSwitch + 30; }));
    EXPECT_TRUE(resolvesThroughTheSystem());
    EXPECT_TRUE(waitUntil([&] { return traffic.dnsAnswers() >= dnsBeforeSwitch + 25; }, 10000))
        << traffic.dnsAnswers() - dnsBeforeSwitch << " of " << traffic.rounds() - roundsBeforeSwitch
        << " lookups answered since the switch";
    traffic.stop();
    const QList<Capture::Packet> packets = capture.stop();

    // The switch moved the tunnel in place: it was never shown down.
    EXPECT_FALSE(shown.contains(VPNStatus::disconnected)) << "statuses shown: " << shown.size();
    EXPECT_EQ(client.state().status(), VPNStatus::connected);
    // TCP got through the tunnel.
    EXPECT_GT(traffic.tcpAnswers(), tcpInTheOpen + 30);
    // ICMP is refused where it is sent, not carried and not let out.
    EXPECT_EQ(traffic.icmpSent(), icmpInTheOpen);

    EXPECT_FALSE(capture.lostAny());
    QSet<QString> peers;
    QStringList leaks;
    for (const Capture::Packet& packet : packets) {
        // ARP finds the world's end of the link, and the world's own kernel announces itself to IPv6 link-local
        // multicast groups: neither carries anything of the client's.
        if (packet.kind == u"ARP"_s
            || (!packet.outgoing && packet.kind == u"IPv6"_s && packet.destination.startsWith(u"ff02:"_s)))
            continue;
        const QString peer = packet.source == clientAddress ? packet.destination : packet.source;
        peers.insert(peer);
        // What arrives is the far end's to send: a site closing a connection that was opened before the tunnel came
        // up says goodbye in the open, and the client's answer, which would leave, is what counts.
        if (!packet.outgoing && packet.kind == u"IPv4"_s)
            continue;
        if (packet.kind != u"IPv4"_s || (peer != stockholm && peer != warsaw))
            leaks.append(packet.text());
    }
    EXPECT_TRUE(peers.contains(stockholm));
    EXPECT_TRUE(peers.contains(warsaw));
    EXPECT_TRUE(leaks.isEmpty()) << leaks.size() << " of " << packets.size() << " packets went elsewhere:\n"
                                 << leaks.mid(0, 40).join(u'\n').toStdString();
    qInfo() << "captured" << packets.size() << "packets in" << traffic.rounds() << "rounds; ICMP requests sent"
            << traffic.icmpSent() << "TCP answers" << traffic.tcpAnswers() << "lookups answered in the tunnel"
            << traffic.dnsAnswers() - dnsInTheOpen << "of" << traffic.rounds() - roundsInTheOpen;
}
