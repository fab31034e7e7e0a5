// Moving a live tunnel to another server, with the real programs: a server that the censor's firewall blocks is never
// shown as connected. The service refuses the switch because nothing comes back through the new server, the window
// then reconnects from scratch as for any failed switch, that start fails the same way, and the user is told once
// that the server did not answer. With the blocks lifted, a switch to a server that carries moves the tunnel in place.
#include "RealSession.h"
#include "sandbox/world/Censor.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>
#include <iostream>

using namespace tavik;
using namespace tavik::e2e;
using namespace Qt::StringLiterals;
using tavik::sandbox::censor::Way;

namespace {

// Blocks the host in the way, or with no host lifts every block, from inside the sandbox; whether the censor took it.
bool censor(const QStringList& arguments)
{
    QProcess censor;
    censor.setProcessChannelMode(QProcess::ForwardedChannels);
    censor.start(QCoreApplication::applicationDirPath() + u"/tavik-sandbox"_s, QStringList {u"--censor"_s} + arguments);
    return censor.waitForFinished(20000) && censor.exitStatus() == QProcess::NormalExit && censor.exitCode() == 0;
}

const QString stockholm = u"192.88.99.14"_s;
const QString warsaw = u"192.88.99.15"_s;
// Frankfurt's TCP and WebSocket are one protocol, so the reconnect's chain goes from it to the first bypass server.
const QString frankfurtHost = u"de-fra.vpn.tavik.test"_s;
const QString bypassHost = u"lte-msk1.vpn.tavik.test"_s;

class SwitchToABlockedServer : public testing::TestWithParam<Way> { };

std::string testName(const testing::TestParamInfo<Way>& info)
{
    return sandbox::censor::nameOf(info.param).replace(u'-', u'_').toStdString();
}

} // namespace

TEST_P(SwitchToABlockedServer, EndsInTheOneAlertAndASwitchToAServerThatCarriesStillMovesTheTunnel)
{
    if (!runsAsTheUsers())
        return;
    const Way way = GetParam();
    TunnelServiceProgram service;
    ASSERT_TRUE(service.start());
    Client client;
    client.signIn();
    // The keys first: a new key restarts the sandbox's servers, which then wait to be reached.
    ASSERT_NO_THROW(test::run(client.services().access.fetchSubscriptionLinksInBackground(), {}, 30000));
    const std::optional<Server> start = client.server(u"Stockholm"_s, u"tcp"_s);
    const std::optional<Server> blocked = client.server(u"Frankfurt"_s, u"tcp"_s);
    const std::optional<Server> good = client.server(u"Warsaw"_s, u"tcp"_s);
    ASSERT_TRUE(start && blocked && good);
    QSignalSpy failures(&client.services().notifications, &Notifications::vpnConnectionFailed);
    QList<VPNStatus> shown;
    QObject::connect(
        &client.state(), &SessionState::statusChanged, &client.state(), [&] { shown.append(client.state().status()); });
    // The connection screen says "connected" for a connected status outside a switch; during one it says that it is
    // switching, whatever the tunnel under it does (the old server's tunnel is up again for a moment when the service
    // refuses the switch, before the reconnect takes it down).
    int saidConnected = 0;
    const auto watch = [&] {
        if (client.state().status() == VPNStatus::connected && !client.state().isSwitchingServer())
            ++saidConnected;
    };
    QObject::connect(&client.state(), &SessionState::statusChanged, &client.state(), watch);
    QObject::connect(&client.state(), &SessionState::isSwitchingServerChanged, &client.state(), watch);

    std::optional<Error> failed = client.connect(*start);
    ASSERT_FALSE(failed) << failed->debugText().toStdString();
    ASSERT_TRUE(client.waitFor(VPNStatus::connected));
    Sites sites;
    EXPECT_EQ(sites.echoedAddress(), stockholm);

    ASSERT_TRUE(censor({frankfurtHost, sandbox::censor::nameOf(way)}));
    ASSERT_TRUE(censor({bypassHost, sandbox::censor::nameOf(way)}));
    shown.clear();
    saidConnected = 0;
    QElapsedTimer timer;
    timer.start();
    ASSERT_NO_THROW(test::run(client.manager().switchServer(*blocked), {}, 150000));
    std::cout << "blocked " << sandbox::censor::nameOf(way).toStdString() << ": the switch ended after "
              << timer.elapsed() << " ms\n";
    EXPECT_EQ(saidConnected, 0) << "connected was shown for a server that carries nothing";
    EXPECT_NE(client.state().status(), VPNStatus::connected);
    EXPECT_FALSE(client.state().isSwitchingServer());
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures.at(0).at(0).toString(), u"serverUnreachable"_s);
    const QString alert = failures.at(0).at(2).toString();
    EXPECT_TRUE(alert.contains(u"did not answer"_s) && alert.contains(u"Choose another server"_s))
        << alert.toStdString();
    EXPECT_TRUE(client.waitForTunnel(TunnelStatus::disconnected));

    ASSERT_TRUE(censor({u"clear"_s}));
    failed = client.connect(*start);
    ASSERT_FALSE(failed) << failed->debugText().toStdString();
    ASSERT_TRUE(client.waitFor(VPNStatus::connected));
    EXPECT_EQ(sites.echoedAddress(), stockholm);
    shown.clear();
    ASSERT_NO_THROW(test::run(client.manager().switchServer(*good), {}, 90000));
    EXPECT_EQ(client.state().status(), VPNStatus::connected);
    EXPECT_EQ(client.state().connectedServer()->id, good->id);
    EXPECT_FALSE(shown.contains(VPNStatus::disconnected)) << "the switch to a server that carries went down";
    EXPECT_TRUE(waitUntil([&] { return sites.seenOverBoth(warsaw); }, 30000));
    EXPECT_EQ(failures.size(), 1) << "no alert for a switch that worked";
    EXPECT_FALSE(client.disconnect());
}

// A refusal at once, and a silence that only the check's own time ends.
INSTANTIATE_TEST_SUITE_P(RefusedOrSilent, SwitchToABlockedServer, testing::Values(Way::reset, Way::drop), testName);
