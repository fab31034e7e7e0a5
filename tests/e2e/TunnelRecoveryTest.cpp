// What becomes of a real tunnel when a part of it goes away: the core, the tunnel service, the window. The session
// is the one AppServices makes, the service the tavik-tunnel program, the core the installed one.
#include "RealSession.h"

#include <gtest/gtest.h>
#include <optional>

using namespace tavik;
using namespace tavik::e2e;
using namespace Qt::StringLiterals;

namespace {

const QString stockholm = u"192.88.99.14"_s;

// The tunnel service started, with its one core, and a client connected through it to Stockholm over TCP.
struct ThroughStockholm {
    void open()
    {
        ASSERT_TRUE(service.start());
        // Made once the service runs, as the user's session starts the window after it.
        client.emplace();
        ASSERT_TRUE(client->connectTo(u"Stockholm"_s, u"tcp"_s));
        ASSERT_EQ(sites.echoedAddress(), stockholm);
        ASSERT_EQ(TunnelServiceProgram::corePids().size(), 1);
    }

    TunnelServiceProgram service;
    std::optional<Client> client;
    Sites sites;
};

} // namespace

TEST(TunnelRecovery, AKilledCoreIsReplacedAndTheClientReconnects)
{
    if (!runsAsTheUsers())
        return;

    ThroughStockholm tunnel;
    ASSERT_NO_FATAL_FAILURE(tunnel.open());
    const QList<qint64> cores = TunnelServiceProgram::corePids();

    // The core is a child of the service this test started.
    ::kill(pid_t(cores.first()), SIGKILL);
    ASSERT_TRUE(tunnel.client->waitForTunnel(TunnelStatus::disconnected)) << "the service did not notice";
    ASSERT_TRUE(waitUntil(
        [&] {
            const QList<qint64> now = TunnelServiceProgram::corePids();
            return tunnel.client->state().status() == VPNStatus::connected
                && tunnel.client->services().tunnel.status() == TunnelStatus::connected && now.size() == 1
                && now != cores;
        },
        60000))
        << "status " << int(tunnel.client->state().status());
    EXPECT_EQ(tunnel.sites.echoedAddress(), stockholm);
}

TEST(TunnelRecovery, AKilledServiceGivesTheNetworkBackAndLeavesNoCore)
{
    if (!runsAsTheUsers())
        return;

    ThroughStockholm tunnel;
    ASSERT_NO_FATAL_FAILURE(tunnel.open());

    // No chance to clean up: what it set must go with it.
    ASSERT_TRUE(tunnel.service.kill());
    EXPECT_TRUE(waitUntil([] { return TunnelServiceProgram::corePids().isEmpty(); }, 10000))
        << "a core outlived the service";
    EXPECT_EQ(tunnel.sites.echoedAddress(), clientAddress);
    // The window no longer shows a connection that is gone.
    EXPECT_TRUE(waitUntil([&] { return tunnel.client->state().status() != VPNStatus::connected; }));
}

TEST(TunnelRecovery, ARestartedClientFindsTheTunnelItsClockAndItsCountersCarryingOn)
{
    if (!runsAsTheUsers())
        return;

    TunnelServiceProgram service;
    ASSERT_TRUE(service.start());
    auto client = std::make_unique<Client>();
    ASSERT_TRUE(client->connectTo(u"Stockholm"_s, u"tcp"_s));
    Sites sites;
    constexpr qint64 size = qint64(2) * 1024 * 1024;
    ASSERT_EQ(sites.send(u"http://echo.tavik.test/bytes/%1"_s.arg(size)).body.size(), size);
    ASSERT_TRUE(
        waitUntil([&] { return client->state().bytesDown() >= size && client->state().connectionTime() >= 2; }));
    const QList<qint64> cores = TunnelServiceProgram::corePids();
    const double clockBefore = client->state().connectionTime();
    const qint64 downBefore = client->state().bytesDown();
    client.reset();

    client = std::make_unique<Client>();
    ASSERT_TRUE(client->waitFor(VPNStatus::connected, 20000)) << "status " << int(client->state().status());
    EXPECT_EQ(TunnelServiceProgram::corePids(), cores) << "the tunnel was started again";
    EXPECT_EQ(sites.echoedAddress(), stockholm);
    // The clock goes on from where it was, and the counters neither restart nor count the old bytes twice.
    EXPECT_GE(client->state().connectionTime(), clockBefore);
    ASSERT_TRUE(waitUntil([&] { return client->state().bytesDown() >= downBefore; }, 10000))
        << client->state().bytesDown() << " of " << downBefore;
    EXPECT_LT(client->state().bytesDown(), downBefore + size / 2);
}

// At a login the service's unit may start after the window: the window read no configuration then, and every press
// failed until it restarted. A service that restarts under a connected window is followed the same way.
TEST(TunnelRecovery, TheWindowFollowsAServiceThatStartsLateAndOneThatRestarts)
{
    if (!runsAsTheUsers())
        return;

    Client client;
    client.signIn();
    const std::optional<Server> chosen = client.server(u"Stockholm"_s, u"tcp"_s);
    ASSERT_TRUE(chosen);
    // Twenty seconds without the service, the window's event loop running all along.
    EXPECT_FALSE(waitUntil([&] { return client.state().session().tunnelManager.has_value(); }, 20000));

    TunnelServiceProgram service;
    ASSERT_TRUE(service.start());
    const std::optional<Error> first = client.connect(*chosen);
    ASSERT_FALSE(first) << first->debugText().toStdString();
    ASSERT_TRUE(client.waitFor(VPNStatus::connected));
    Sites sites;
    EXPECT_EQ(sites.echoedAddress(), stockholm);

    ASSERT_TRUE(service.kill());
    ASSERT_TRUE(service.start());
    // The restarted service has no tunnel, and the window sees that it is gone.
    ASSERT_TRUE(client.waitForTunnel(TunnelStatus::disconnected));
    EXPECT_TRUE(client.waitFor(VPNStatus::disconnected)) << "status " << int(client.state().status());
    const std::optional<Error> again = client.connect(*chosen);
    ASSERT_FALSE(again) << again->debugText().toStdString();
    EXPECT_TRUE(client.waitFor(VPNStatus::connected));
    EXPECT_EQ(sites.echoedAddress(), stockholm);
}

// The session manager stopping the service while connected is a stop from outside: not a failure, and nothing
// brings the tunnel back.
TEST(TunnelRecovery, AStopOfTheServiceReachesTheWindowAsAStop)
{
    if (!runsAsTheUsers())
        return;

    ThroughStockholm tunnel;
    ASSERT_NO_FATAL_FAILURE(tunnel.open());
    ASSERT_TRUE(tunnel.service.stop());
    ASSERT_TRUE(tunnel.client->waitFor(VPNStatus::disconnected)) << "status " << int(tunnel.client->state().status());
    const auto stoppedFromOutside = [&] {
        for (const LogEntry& entry : tunnel.client->services().log.readEntries())
            if (entry.msg == u"Stopped from Control Center / Settings → not reconnecting")
                return true;
        return false;
    };
    EXPECT_TRUE(waitUntil(stoppedFromOutside, 5000));
    // Longer than the first automatic reconnection would wait: none comes, and no failure is shown.
    EXPECT_FALSE(waitUntil([&] { return tunnel.client->state().status() != VPNStatus::disconnected; }, 5000));
    EXPECT_EQ(tunnel.sites.echoedAddress(), clientAddress);
}
