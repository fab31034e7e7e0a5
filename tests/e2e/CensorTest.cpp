// A network that refuses, as the sandbox's censor makes it: one host blocked in each way a real network blocks. With
// the primary API host blocked, a new user still signs in and gets the catalogue and the profile, through the second
// host, a GET within the hedge time, and no POST reaches the service twice. A server that the installed core cannot
// carry goes down the fallback chain, and the one alert names what really happened. Each way runs in a sandbox of its
// own: the resolver's answers that Qt keeps for a minute must not carry over from one way to the next.
#include "sandbox/world/Censor.h"

#include "RealSession.h"
#include "api/APIFallbackTransport.h"
#include "base/Localization.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>
#include <iostream>

using namespace tavik;
using namespace tavik::e2e;
using namespace Qt::StringLiterals;
using tavik::sandbox::censor::Way;

namespace {

// Blocks the host in the way, from inside the sandbox; whether the censor took it.
bool block(const QString& host, Way way)
{
    QProcess censor;
    censor.setProcessChannelMode(QProcess::ForwardedChannels);
    censor.start(QCoreApplication::applicationDirPath() + u"/tavik-sandbox"_s,
        {u"--censor"_s, host, sandbox::censor::nameOf(way)});
    return censor.waitForFinished(20000) && censor.exitStatus() == QProcess::NormalExit && censor.exitCode() == 0;
}

// What reached the service, one line each: the method meant, the host and the path.
QList<QByteArray> requestsReceived()
{
    QFile ledger(qEnvironmentVariable("TAVIK_SANDBOX") + u"/requests"_s);
    return ledger.open(QIODevice::ReadOnly) ? ledger.readAll().split('\n') : QList<QByteArray>();
}

qsizetype countOf(
    const QList<QByteArray>& lines, const QByteArray& method, const QByteArray& host, const QByteArray& path)
{
    return std::count(lines.begin(), lines.end(), method + ' ' + host + ' ' + path);
}

} // namespace

namespace tavik::sandbox::censor {

// Names the way in a test's output.
void PrintTo(Way way, std::ostream* out)
{
    *out << nameOf(way).toStdString();
}

} // namespace tavik::sandbox::censor

namespace {

std::string testName(const testing::TestParamInfo<Way>& info)
{
    return sandbox::censor::nameOf(info.param).replace(u'-', u'_').toStdString();
}

qint64 millisecondsOf(const std::function<void()>& step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    return timer.elapsed();
}

const QByteArray primaryHost = "api.tavik.test";
const QByteArray secondHost = "api2.tavik.test";

class BlockedApi : public testing::TestWithParam<Way> { };

} // namespace

TEST_P(BlockedApi, SignInCatalogueAndProfileArriveThroughTheSecondHost)
{
    if (!runsAsTheUsers())
        return;
    const Way way = GetParam();
    ASSERT_TRUE(block(QString::fromLatin1(primaryHost), way));
    Client client;
    APIClient& api = client.services().api;

    // The first request is a GET that nothing has marked the primary down for: the race decides it.
    const qint64 firstGet = millisecondsOf([&] { ASSERT_NO_THROW(test::run(api.fetchCountries(), {}, 40000)); });
    const qint64 rest = millisecondsOf([&] {
        client.signIn();
        ASSERT_NO_THROW(test::run(api.request<ProfileResponse>(APIClient::get(u"/user/profile"_s)), {}, 40000));
    });
    if (HasFatalFailure())
        return;
    // However the primary fails, the GET waits for it no longer than the hedge, and then as long as the second host
    // takes, which the requests after it (all through the second host) measure in this run.
    const qint64 hedge = std::chrono::milliseconds(APIFallbackTransport::hedgeDelay).count();
    EXPECT_LT(firstGet, hedge + rest);
    // A refusal that the socket layer reports at once sends it to the second host at once. Qt keeps a connect that
    // the kernel ended with EHOSTDOWN, ENONET, ENOPROTOOPT or EOPNOTSUPP (ICMP "host unknown", "host isolated",
    // "protocol unreachable", "source route failed") waiting as if nothing had come; an answer that points at nobody
    // costs a neighbour lookup for the connect and again for its retry; a drop, nothing at all: the hedge ends those.
    const QList<Way> reportedLate {Way::hostUnknown, Way::hostIsolated, Way::protocolUnreachable,
        Way::sourceRouteFailed, Way::wrongAnswer, Way::drop};
    if (!reportedLate.contains(way))
        EXPECT_LT(firstGet, hedge);
    std::cout << "blocked " << sandbox::censor::nameOf(way).toStdString() << ": first GET " << firstGet
              << " ms, sign-in, catalogue and profile " << rest << " ms\n";

    const QList<QByteArray> received = requestsReceived();
    EXPECT_EQ(countOf(received, "POST", secondHost, "/api/v2/auth/login"), 1);
    EXPECT_EQ(countOf(received, "POST", primaryHost, "/api/v2/auth/login"), 0);
    EXPECT_GE(countOf(received, "GET", secondHost, "/api/v2/servers/available"), 1);
    EXPECT_GE(countOf(received, "GET", secondHost, "/api/v2/user/profile"), 1);
    for (const QByteArray& line : received)
        EXPECT_FALSE(line.contains(' ' + primaryHost + ' ')) << line.toStdString();
}

INSTANTIATE_TEST_SUITE_P(EachWay, BlockedApi, testing::ValuesIn(sandbox::censor::allWays()), testName);

namespace {

// The event log's lines of the category, oldest first.
QStringList logLines(Client& client, const QString& category)
{
    QStringList lines;
    for (const LogEntry& entry : client.services().log.readEntries())
        if (entry.cat == category)
            lines.append(entry.msg);
    return lines;
}

} // namespace

// A server that only a core with XHTTP, gRPC, Hysteria2 or REALITY could carry goes down the whole chain to the
// bypass server, which the installed core carries. A bypass server that needs XHTTP itself (the sandbox's one for
// Crimea) has no step after it: its one alert is the service's own advice, naming Xray.
TEST(MissingCore, AServerNoInstalledCoreCarriesFallsBackAndTheLastWordNamesXray)
{
    if (!runsAsTheUsers())
        return;
    TunnelServiceProgram service;
    ASSERT_TRUE(service.start());
    Client client;
    client.signIn();
    ASSERT_NO_THROW(test::run(client.services().access.fetchSubscriptionLinksInBackground(), {}, 30000));
    QSignalSpy failures(&client.services().notifications, &Notifications::vpnConnectionFailed);

    std::optional<Server> amsterdam;
    for (const Server& shown : client.services().catalogue.servers())
        if (shown.city == u"Amsterdam"_s)
            amsterdam = shown;
    ASSERT_TRUE(amsterdam);
    std::optional<Error> failed = client.connect(*amsterdam);
    ASSERT_FALSE(failed) << failed->debugText().toStdString();
    ASSERT_TRUE(client.waitFor(VPNStatus::connected));
    EXPECT_TRUE(failures.isEmpty());
    const QStringList switches = logLines(client, u"switch"_s);
    EXPECT_GE(switches.filter(u"did not work"_s).size(), 2) << switches.join(u'\n').toStdString();
    EXPECT_EQ(Sites().echoedAddress(), u"192.88.99.40"_s);
    EXPECT_FALSE(client.disconnect());
    ASSERT_TRUE(client.waitFor(VPNStatus::disconnected));

    std::optional<Server> xhttpBypass;
    for (const Server& each : client.services().catalogue.rawServers())
        if (each.isMobileBypass() && each.crimeaOnly.value_or(false))
            xhttpBypass = each;
    ASSERT_TRUE(xhttpBypass);
    failed = client.connect(*xhttpBypass);
    ASSERT_TRUE(failed);
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures.at(0).at(0).toString(), u"noServerConfig"_s);
    const QString alert = failures.at(0).at(2).toString();
    EXPECT_TRUE(alert.contains(u"XHTTP"_s) && alert.contains(u"Install Xray"_s)) << alert.toStdString();
}

namespace {

// Lifts every block.
bool clearBlocks()
{
    QProcess censor;
    censor.setProcessChannelMode(QProcess::ForwardedChannels);
    censor.start(QCoreApplication::applicationDirPath() + u"/tavik-sandbox"_s, {u"--censor"_s, u"clear"_s});
    return censor.waitForFinished(20000) && censor.exitStatus() == QProcess::NormalExit && censor.exitCode() == 0;
}

// Frankfurt speaks TCP and WebSocket on one host; the chain after it is its WebSocket, then the first bypass server.
const QString frankfurtHost = u"de-fra.vpn.tavik.test"_s;
const QString bypassHost = u"lte-msk1.vpn.tavik.test"_s;

class BlockedServer : public testing::TestWithParam<Way> { };

} // namespace

// Frankfurt and the bypass server after it both blocked: the connect tries Frankfurt (whose TCP and WebSocket are one
// protocol, so there is no other protocol to try), then the bypass server, and ends in one alert, which says the server
// did not answer (never "no internet"). With the bypass server let through again, the same press falls back to it and
// connects. A name with no answer is not a block for the product: its own resolver over HTTPS finds the address, and
// Frankfurt connects at once.
TEST_P(BlockedServer, TheConnectFallsBackAndTheOneAlertSaysTheServerDidNotAnswer)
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
    ASSERT_TRUE(block(frankfurtHost, way));
    ASSERT_TRUE(block(bypassHost, way));
    QSignalSpy failures(&client.services().notifications, &Notifications::vpnConnectionFailed);
    const std::optional<Server> frankfurt = client.server(u"Frankfurt"_s, u"tcp"_s);
    ASSERT_TRUE(frankfurt);

    QElapsedTimer timer;
    timer.start();
    std::optional<Error> failed = client.connect(*frankfurt);
    const qint64 chain = timer.elapsed();
    std::cout << "blocked " << sandbox::censor::nameOf(way).toStdString() << ": the connect ended after " << chain
              << " ms\n";
    if (way == Way::noAnswer) {
        ASSERT_FALSE(failed) << failed->debugText().toStdString();
        EXPECT_TRUE(failures.isEmpty());
        EXPECT_EQ(Sites().echoedAddress(), u"192.88.99.10"_s);
        return;
    }
    ASSERT_TRUE(failed);
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures.at(0).at(0).toString(), u"serverUnreachable"_s);
    const QString alert = failures.at(0).at(2).toString();
    EXPECT_TRUE(alert.contains(u"did not answer"_s) && alert.contains(u"Choose another server"_s))
        << alert.toStdString();
    const QStringList switches = logLines(client, u"switch"_s);
    EXPECT_EQ(switches.filter(u"switching to the LTE server"_s).size(), 1) << switches.join(u'\n').toStdString();
    EXPECT_EQ(client.services().tunnel.status(), TunnelStatus::disconnected);

    // The system's resolver keeps its answers for a minute, the wrong one too: only the firewall's blocks can be
    // lifted within one run.
    if (sandbox::censor::isResolverWay(way))
        return;
    ASSERT_TRUE(clearBlocks());
    ASSERT_TRUE(block(frankfurtHost, way));
    failed = client.connect(*frankfurt);
    ASSERT_FALSE(failed) << failed->debugText().toStdString();
    ASSERT_TRUE(client.waitFor(VPNStatus::connected));
    EXPECT_EQ(failures.size(), 1) << "no alert for a connect that a fallback carried";
    EXPECT_EQ(Sites().echoedAddress(), u"192.88.99.40"_s);
    EXPECT_FALSE(client.disconnect());
}

INSTANTIATE_TEST_SUITE_P(EachWay, BlockedServer, testing::ValuesIn(sandbox::censor::allWays()), testName);
