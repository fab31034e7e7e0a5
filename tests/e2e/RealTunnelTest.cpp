// The real session end to end: the VPNManager that AppServices makes, the tavik-tunnel program, the installed core
// and the sandbox's VPN servers. What the user is promised is checked where it shows: the address the echo site
// sees, the counters against a download of known size.
#include "RealSession.h"

#include <gtest/gtest.h>

using namespace tavik;
using namespace tavik::e2e;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

QString describe(const std::optional<Error>& error)
{
    return error ? error->debugText() : QString();
}

} // namespace

TEST(RealTunnel, TheEchoSiteSeesTheServerOnlyWhileConnectedAndTheCountersMatchADownload)
{
    if (!runsAsTheUsers())
        return;

    TunnelServiceProgram service;
    ASSERT_TRUE(service.start());
    Client client;
    client.signIn();
    Sites sites;
    EXPECT_EQ(sites.echoedAddress(), clientAddress);

    const std::optional<Server> stockholm = client.server(u"Stockholm"_s, u"tcp"_s);
    ASSERT_TRUE(stockholm);
    const std::optional<Error> failed = client.connect(*stockholm);
    ASSERT_FALSE(failed) << describe(failed).toStdString();
    ASSERT_TRUE(client.waitFor(VPNStatus::connected));
    EXPECT_EQ(sites.echoedAddress(), u"192.88.99.14"_s);
    EXPECT_EQ(TunnelServiceProgram::corePids().size(), 1);

    // A download of known size through the tunnel, against the provider's counters and the published ones.
    SessionMeter& meter = client.manager().meter();
    const auto counters = [&] { return test::run(meter.fetchTunnelStats({}), {}, 20000); };
    const std::optional<std::pair<quint64, quint64>> before = counters();
    ASSERT_TRUE(before);
    constexpr qint64 size = qint64(4) * 1024 * 1024;
    const HttpResponse download = sites.send(u"http://echo.tavik.test/bytes/%1"_s.arg(size));
    ASSERT_EQ(download.body.size(), size);
    const qint64 expected = qint64(before->second) + size;
    EXPECT_TRUE(waitUntil([&] { return client.state().bytesDown() >= expected; }))
        << client.state().bytesDown() << " of " << expected;
    const std::optional<std::pair<quint64, quint64>> after = counters();
    ASSERT_TRUE(after);
    // The core counts what the programs send and receive: the body, the reply's head (about a hundred bytes) and
    // whatever the session itself asked meanwhile (the reports, the traffic totals, the configuration and the names
    // it looked up through the tunnel), which stays far below this.
    constexpr qint64 tolerance = 96 * 1024;
    const qint64 counted = qint64(after->second - before->second);
    EXPECT_GE(counted, size);
    EXPECT_LE(counted, size + tolerance);
    EXPECT_GT(after->first, before->first);
    // The published counters are the provider's, plus nothing carried over in a session this fresh.
    EXPECT_LE(client.state().bytesDown(), qint64(after->second) + tolerance);

    EXPECT_FALSE(client.disconnect());
    ASSERT_TRUE(client.waitFor(VPNStatus::disconnected));
    ASSERT_TRUE(client.waitForTunnel(TunnelStatus::disconnected));
    EXPECT_EQ(sites.echoedAddress(), clientAddress);
    EXPECT_TRUE(waitUntil([] { return TunnelServiceProgram::corePids().isEmpty(); }));
}
