// Direct routing as the user turns it on: the region's addresses are reached from the client's own address, the rest
// through the server, and a capture on the uplink shows nothing else leaving directly. The sandbox's echo site has a
// second address, which the user's replacement ranges place inside Romania.
#include "Capture.h"
#include "RealSession.h"
#include "Traffic.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace tavik;
using namespace tavik::e2e;
using namespace Qt::StringLiterals;

namespace {

const QString stockholm = u"192.88.99.14"_s;
const QString regionAddress = u"192.88.99.61"_s;

// The packets of the client's that left for a peer other than those allowed, as text.
QStringList sentElsewhere(const QList<Capture::Packet>& packets, const QStringList& allowed)
{
    QStringList elsewhere;
    for (const Capture::Packet& packet : packets) {
        // ARP and what arrives are not the client's to send (see the uplink's capture test).
        if (packet.kind == u"ARP"_s || !packet.outgoing)
            continue;
        if (packet.kind != u"IPv4"_s || !allowed.contains(packet.destination))
            elsewhere.append(packet.text());
    }
    return elsewhere;
}

bool sentTo(const QList<Capture::Packet>& packets, const QString& peer)
{
    return std::any_of(packets.begin(), packets.end(),
        [&](const Capture::Packet& packet) { return packet.outgoing && packet.destination == peer; });
}

// What the echo site sees at its first address, and at its second.
std::string echoed(Sites& sites)
{
    return sites.echoedAddress().toStdString();
}
std::string echoedAtTheRegionAddress(Sites& sites)
{
    return sites.send(u"http://region.echo.tavik.test/"_s).body.trimmed().toStdString();
}

} // namespace

TEST(SplitInTheSandbox, TheRegionsAddressesLeaveDirectlyAndEverythingElseThroughTheServer)
{
    if (!runsAsTheUsers())
        return;

    const QString replacement
        = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/tavik/region-ranges.txt"_s;
    ASSERT_TRUE(QDir().mkpath(QFileInfo(replacement).path()));
    QFile file(replacement);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("# The sandbox's second echo address stands for Romania.\nRO " + regionAddress.toLatin1() + "/32\n");
    file.close();

    TunnelServiceProgram service;
    ASSERT_TRUE(service.start());
    Client client;
    client.signIn();
    const std::optional<Server> server = client.server(u"Stockholm"_s, u"tcp"_s);
    ASSERT_TRUE(server);
    ASSERT_TRUE(client.manager().enableDirectRouting(DirectRoutingRegion::romania));
    ASSERT_FALSE(client.connect(*server));
    ASSERT_TRUE(client.waitForTunnel(TunnelStatus::connected));

    Sites sites;
    Capture capture;
    ASSERT_TRUE(capture.start());
    Traffic traffic;
    traffic.start();
    EXPECT_EQ(echoed(sites), stockholm.toStdString());
    EXPECT_EQ(echoedAtTheRegionAddress(sites), clientAddress.toStdString());
    ASSERT_TRUE(waitUntil([&] { return traffic.rounds() >= 20; }));
    traffic.stop();
    const QList<Capture::Packet> split = capture.stop();
    EXPECT_FALSE(capture.lostAny());
    EXPECT_TRUE(sentTo(split, stockholm));
    EXPECT_TRUE(sentTo(split, regionAddress)) << "the region's address was reached directly";
    const QStringList leaks = sentElsewhere(split, {stockholm, regionAddress});
    EXPECT_TRUE(leaks.isEmpty()) << leaks.size() << " of " << split.size() << " packets went elsewhere:\n"
                                 << leaks.mid(0, 40).join(u'\n').toStdString();
    const QList<LogEntry> entries = client.services().log.readEntries();
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const LogEntry& entry) {
        return entry.msg
            == u"Direct routing for RO: 1 address block from the replacement ranges in the user's configuration goes "
               "around the tunnel"_s;
    })) << "the event log says which way direct routing ran";

    // "Full", as the connection screen does it: the setting, then a new connection.
    ASSERT_TRUE(client.manager().disableDirectRouting());
    EXPECT_FALSE(client.disconnect());
    ASSERT_TRUE(client.waitForTunnel(TunnelStatus::disconnected));
    ASSERT_FALSE(client.connect(*server));
    ASSERT_TRUE(client.waitForTunnel(TunnelStatus::connected));
    Capture full;
    ASSERT_TRUE(full.start());
    EXPECT_EQ(echoed(sites), stockholm.toStdString());
    EXPECT_EQ(echoedAtTheRegionAddress(sites), stockholm.toStdString());
    const QStringList fullLeaks = sentElsewhere(full.stop(), {stockholm});
    EXPECT_TRUE(fullLeaks.isEmpty()) << fullLeaks.mid(0, 40).join(u'\n').toStdString();

    EXPECT_FALSE(client.disconnect());
    ASSERT_TRUE(client.waitForTunnel(TunnelStatus::disconnected));
}
