// The installed proxy core, run for real on loopback: it takes our configuration, listens, counts from zero, ends
// when stopped, and a core that ends by itself is reported.
#include "tunnel/CoreProcess.h"

#include "FakeRouting.h"
#include "models/LogStore.h"
#include "support/Fakes.h"
#include "support/RunTask.h"
#include "support/TestCertificates.h"
#include "tunnel/TunnelErrors.h"
#include "tunnel/TunnelServer.h"
#include "tunnel/TunnelService.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QSslServer>
#include <QTcpServer>
#include <QTemporaryDir>

#include <csignal>
#include <gtest/gtest.h>

using namespace tavik;
using namespace tavik::tunnel;
using namespace Qt::StringLiterals;

namespace {

QJsonObject configurationFor(const CoreSettings& settings)
{
    return assembleCoreConfiguration(
        {{u"connection_string"_s, u"vless://0d2b5a5c-6c0e-4b8e-9b8e-2f0c6f1c3a11@127.0.0.1:9?type=tcp"_s}}, settings);
}

class RealCore : public testing::Test {
protected:
    void SetUp() override
    {
        // ./dev installs the core: without one the tests fail rather than pass over it.
        if (!program)
            FAIL() << "no proxy core is installed";
    }

    std::optional<CoreProcess::Program> program = CoreProcess::installed();
    SystemClock clock;
    CoreProcess core {program.value_or(CoreProcess::Program {}), clock, 0x7456};
};

} // namespace

namespace {

// A protocol buffer's length-delimited field and varint field, as the core writes them (short enough for one byte
// of length).
QByteArray bytesField(int number, const QByteArray& bytes)
{
    return char(number << 3 | 2) + QByteArray(1, char(bytes.size())) + bytes;
}
QByteArray varintField(int number, quint64 value)
{
    QByteArray field(1, char(number << 3));
    do {
        field += char((value & 0x7f) | (value > 0x7f ? 0x80 : 0));
        value >>= 7;
    } while (value > 0);
    return field;
}
QByteArray stat(const QByteArray& name, std::optional<quint64> value)
{
    return bytesField(1, bytesField(1, name) + (value ? varintField(2, *value) : QByteArray()));
}
QByteArray framed(const QByteArray& message, char compressed = 0)
{
    const auto length = quint32(message.size());
    return QByteArray(1, compressed) + char(length >> 24) + char(length >> 16) + char(length >> 8) + char(length)
        + message;
}

} // namespace

TEST(TrafficCounts, ReadsTheCoresReplyForOurInboundOnlyAndRefusesAnythingElse)
{
    const QByteArray counters = stat("inbound>>>tavik-tunnel-in>>>traffic>>>uplink", 300)
        + stat("inbound>>>tavik-tunnel-in>>>traffic>>>downlink", std::nullopt)
        + stat("inbound>>>tavik-stats-in>>>traffic>>>uplink", 99)
        + stat("inbound>>>tavik-tunnel-in>>>traffic>>>downlink", 5'000'000'000);
    const std::optional<TrafficCounts> read = parseStatsReply(framed(counters));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->up, 300U);
    EXPECT_EQ(read->down, 5'000'000'000U);
    EXPECT_TRUE(parseStatsReply(framed({}))) << "a core with no counters yet";

    struct Case {
        const char* what;
        QByteArray body;
    };
    for (const auto& [what, body] : {Case {"nothing", {}}, Case {"a compressed message", framed(counters, 1)},
             Case {"a message cut short", framed(counters).chopped(3)},
             Case {"a length beyond the message", framed(bytesField(1, "abc")).replace(6, 1, "\x7f")},
             Case {"another wire type", framed(QByteArray(1, char(1 << 3 | 5)) + QByteArray(4, 'x'))}})
        EXPECT_FALSE(parseStatsReply(body)) << what;
}

TEST_F(RealCore, ListensOnOurPortCountsFromZeroAndStops)
{
    const CoreSettings settings = core.nextSettings();
    test::run(core.start(configurationFor(settings), settings, {}), {}, 20000);
    ASSERT_TRUE(core.processId());
    const TrafficCounts counts = test::run(core.counts({}), {}, 20000);
    EXPECT_EQ(counts.up, 0U);
    EXPECT_EQ(counts.down, 0U);

    QSignalSpy ended(&core, &ProxyCore::ended);
    core.stop();
    EXPECT_FALSE(core.processId());
    QCoreApplication::processEvents();
    EXPECT_EQ(ended.count(), 0);
}

// The stop blocked the service's only thread for up to six seconds, so that no client was answered meanwhile.
TEST_F(RealCore, AStopReturnsAtOnceAndACoreThatDoesNotEndIsKilledBeforeTheNextStartTakesItsPorts)
{
    const CoreSettings settings = core.nextSettings();
    test::run(core.start(configurationFor(settings), settings, {}), {}, 20000);
    const pid_t stuck = pid_t(*core.processId());
    // Stopped, it cannot act on the request to end; only a kill ends it.
    ::kill(stuck, SIGSTOP);
    core.stop();
    EXPECT_FALSE(core.processId());
    EXPECT_EQ(core.endingCount(), 1U) << "the stop waited for the core";

    // The next start on the same ports waits for the old core, without holding the thread.
    test::run(core.start(configurationFor(settings), settings, {}), {}, 20000);
    EXPECT_EQ(core.endingCount(), 0U);
    ASSERT_TRUE(core.processId());
    EXPECT_NE(pid_t(*core.processId()), stuck);
    EXPECT_EQ(test::run(core.counts({}), {}, 20000).down, 0U) << "the new core answers on its own ports";
    core.stop();
}

TEST_F(RealCore, CountersThatCannotBeReadFailAtOnce)
{
    CoreProcess::Program withoutStats = *program;
    withoutStats.statsMethod = u"/tavik.NoSuchService/QueryStats"_s;
    CoreProcess unreadable {withoutStats, clock, 0x7456};
    const CoreSettings settings = unreadable.nextSettings();
    test::run(unreadable.start(configurationFor(settings), settings, {}), {}, 20000);
    // A query the core does not know ends at its answer, not after the time a query may take.
    try {
        test::run(unreadable.counts({}), {}, 2000);
        ADD_FAILURE() << "counters came from a tool that did not start";
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), coreStopped);
    }
}

TEST_F(RealCore, ReportsACoreThatEndsByItself)
{
    const CoreSettings settings = core.nextSettings();
    test::run(core.start(configurationFor(settings), settings, {}), {}, 20000);
    QSignalSpy ended(&core, &ProxyCore::ended);
    // The core is this test's own child.
    ::kill(pid_t(*core.processId()), SIGKILL);
    ASSERT_TRUE(ended.wait(10000));
    EXPECT_EQ(ended.first().first().value<Error>().code(), coreStopped);
}

TEST_F(RealCore, ReportsAConfigurationTheCoreRefuses)
{
    CoreSettings settings = core.nextSettings();
    QJsonObject refused = configurationFor(settings);
    refused.insert(u"outbounds"_s, QJsonArray {QJsonObject {{u"protocol"_s, u"no-such-protocol"_s}}});
    try {
        test::run(core.start(refused, settings, {}), {}, 20000);
        ADD_FAILURE() << "the core took a configuration it cannot run";
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), unusableCoreConfiguration);
    }
    EXPECT_FALSE(core.processId());
}

namespace {

// A host that speaks TLS on loopback, standing for the probe origins behind a server.
class ProbeHost {
public:
    ProbeHost()
    {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(m_certificates.selfSigned.certificate);
        tls.setPrivateKey(m_certificates.selfSigned.key);
        m_server.setSslConfiguration(tls);
        m_server.listen(QHostAddress::LocalHost);
    }
    bool listening() const { return m_server.isListening(); }
    QStringList origins() const { return {u"https://127.0.0.1:%1"_s.arg(m_server.serverPort())}; }

private:
    test::Certificates m_certificates = test::makeCertificates({u"127.0.0.1"_s});
    QSslServer m_server;
};

// A provider configuration whose core reaches out by the machine's own way, which stands for a server that carries.
const QJsonObject carryingServer {
    {u"xray_config"_s, u"{\"outbounds\":[{\"protocol\":\"freedom\",\"tag\":\"out\"}]}"_s}};

} // namespace

// Only a server that carries traffic gets an answer from the probe host behind it; a refusal and a server that takes
// the connection and ends it both read as a server that is not reachable.
TEST_F(RealCore, TellsAServerThatCarriesFromOneThatRefuses)
{
    const ProbeHost probeHost;
    ASSERT_TRUE(probeHost.listening());
    QTcpServer endsEveryConnection;
    ASSERT_TRUE(endsEveryConnection.listen(QHostAddress::LocalHost));
    QObject::connect(&endsEveryConnection, &QTcpServer::pendingConnectionAvailable, [&] {
        while (QTcpSocket* connection = endsEveryConnection.nextPendingConnection())
            connection->close();
    });

    CoreProcess probing {*program, clock, 0x7456, probeHost.origins()};
    const auto reaches = [&](const QJsonObject& provider) {
        const CoreSettings settings = probing.nextSettings();
        test::run(probing.start(assembleCoreConfiguration(provider, settings), settings, {}), {}, 20000);
        try {
            test::run(probing.reachServer(settings, {}), {}, 20000);
            return true;
        } catch (const Error& error) {
            EXPECT_EQ(error.code(), serverUnreachable);
            EXPECT_TRUE(error.description().contains(u"Choose another server"_s));
            return false;
        }
    };
    // The machine's own way out stands for a server that carries.
    EXPECT_TRUE(reaches(carryingServer));
    EXPECT_FALSE(reaches({{u"connection_string"_s,
        u"vless://0d2b5a5c-6c0e-4b8e-9b8e-2f0c6f1c3a11@127.0.0.1:%1?type=tcp"_s.arg(freeLoopbackPort())}}));
    EXPECT_FALSE(reaches({{u"connection_string"_s,
        u"trojan://secret@127.0.0.1:%1?sni=edge.test"_s.arg(endsEveryConnection.serverPort())}}));
    probing.stop();
}

// A live tunnel moved to a server that refuses, or that takes the connection and never answers, looked switched while
// nothing passed. The switch is done only once the new server carries, checked as a start checks: otherwise it is
// refused with the start's own error and the tunnel stays up on the server it had. The service answers its other
// clients while it waits for the new server, and a switch to a server that carries is done.
TEST_F(RealCore, SwitchesALiveTunnelOnlyToAServerThatCarries)
{
    const ProbeHost probeHost;
    ASSERT_TRUE(probeHost.listening());
    QTcpServer neverAnswers;
    ASSERT_TRUE(neverAnswers.listen(QHostAddress::LocalHost));
    QList<QTcpSocket*> held;
    QObject::connect(&neverAnswers, &QTcpServer::pendingConnectionAvailable, [&] {
        while (QTcpSocket* connection = neverAnswers.nextPendingConnection())
            held.append(connection);
    });

    CoreProcess probing {*program, clock, 0x7456, probeHost.origins()};
    test::MemoryKeyValueStore store;
    test::FakeRouting routing;
    test::FakeAppGroup group;
    test::FakeDeviceFacts device;
    LogStore log(group, clock, device);
    TunnelService service(store, group, probing, routing, log, clock, [] { return 100.0; });
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    TunnelServer server(service, [](qintptr) { return true; });
    ASSERT_TRUE(server.listen(folder.filePath(u"tunnel.sock"_s)));

    service.save({{u"providerConfiguration"_s, carryingServer}});
    service.start(u"user"_s);
    const QDeadlineTimer started(20000);
    while (service.status() == TunnelStatus::connecting && !started.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(service.status(), TunnelStatus::connected)
        << (service.lastDisconnectError() ? service.lastDisconnectError()->debugText().toStdString() : "");
    QList<TunnelStatus> statuses;
    QObject::connect(&service, &TunnelService::statusChanged, [&](TunnelStatus status) { statuses.append(status); });

    const auto switchTo = [](QJsonObject server) {
        server.insert(u"action"_s, u"switchServer"_s);
        return QJsonValue(server);
    };
    const QString vless = u"vless://0d2b5a5c-6c0e-4b8e-9b8e-2f0c6f1c3a11@127.0.0.1:%1?type=tcp"_s;
    struct Case {
        const char* what;
        QJsonObject server;
        // The probes wait their whole time for it, which is long enough to tell that the service answers meanwhile.
        bool silent;
    };
    for (const auto& [what, server, silent] :
        {Case {"a server that refuses", {{u"connection_string"_s, vless.arg(freeLoopbackPort())}}, false},
            Case {"a server that never answers", {{u"connection_string"_s, vless.arg(neverAnswers.serverPort())}},
                true}}) {
        statuses.clear();
        // Another client asks the service's status while the switch waits for the new server.
        QLocalSocket watcher;
        watcher.connectToServer(folder.filePath(u"tunnel.sock"_s));
        ASSERT_TRUE(watcher.waitForConnected(2000)) << what;
        bool asked = false;
        bool answeredDuringTheSwitch = false;
        bool switching = true;
        QObject::connect(&watcher, &QLocalSocket::readyRead, [&] {
            while (watcher.canReadLine())
                if (QJsonDocument::fromJson(watcher.readLine()).object().value(u"id"_s) == 7)
                    answeredDuringTheSwitch = switching;
        });
        try {
            test::run(
                service.message(switchTo(server), {}),
                [&] {
                    if (asked || service.status() != TunnelStatus::reasserting)
                        return;
                    asked = true;
                    watcher.write(R"({"id":7,"op":"status"})"
                                  "\n");
                    watcher.flush();
                },
                40000);
            ADD_FAILURE() << what << ": the switch was reported done";
        } catch (const Error& error) {
            EXPECT_EQ(error.domain(), u"TavikVPN"_s) << what;
            EXPECT_EQ(error.code(), serverUnreachable) << what;
        }
        switching = false;
        QCoreApplication::processEvents();
        if (silent)
            EXPECT_TRUE(answeredDuringTheSwitch) << what << ": the other client waited for the switch";
        EXPECT_EQ(statuses, (QList {TunnelStatus::reasserting, TunnelStatus::connected})) << what;
        EXPECT_EQ(service.status(), TunnelStatus::connected) << what;
        EXPECT_TRUE(routing.set) << what;
        // The core running is the one for the server the tunnel had: its server still carries.
        EXPECT_TRUE(probing.processId()) << what;
    }
    EXPECT_EQ(test::run(service.message(switchTo(carryingServer), {}), {}, 40000), u"ok"_s);
    EXPECT_EQ(service.status(), TunnelStatus::connected);
    service.stop();
    EXPECT_FALSE(probing.processId());
}

TEST(CoreProcess, SaysToInstallACoreWhenThereIsNone)
{
    SystemClock clock;
    CoreProcess core(CoreProcess::Program {}, clock, 0x7456);
    const CoreSettings settings = core.nextSettings();
    try {
        test::run(core.start(configurationFor(settings), settings, {}), {}, 20000);
        ADD_FAILURE() << "a core started where there is none";
    } catch (const Error& error) {
        EXPECT_EQ(error.domain(), u"TavikVPN"_s);
        EXPECT_EQ(error.code(), coreMissing);
        EXPECT_TRUE(error.description().contains(u"Install Xray, or Debian's v2ray package"_s));
    }
}

TEST_F(RealCore, MovesToTheServersOtherLinkWhenTheCoreRefusesHysteria2)
{
    if (!program || !program->unspokenTransports.contains(u"Hysteria2"_s))
        GTEST_SKIP() << "the installed core speaks Hysteria2";
    // Told that it speaks everything, the core is handed Hysteria2 and refuses it as it starts.
    CoreProcess::Program claimsAll = *program;
    claimsAll.unspokenTransports.clear();
    CoreProcess eager(claimsAll, clock, 0x7456);
    test::MemoryKeyValueStore store;
    test::FakeRouting routing;
    test::FakeAppGroup group;
    test::FakeDeviceFacts device;
    LogStore log(group, clock, device);
    TunnelService service(store, group, eager, routing, log, clock, [] { return 100.0; });
    const QString other = u"vless://0d2b5a5c-6c0e-4b8e-9b8e-2f0c6f1c3a11@127.0.0.1:9?type=tcp"_s;
    service.save({{u"providerConfiguration"_s,
        QJsonObject {{u"connection_string"_s, u"hysteria2://secret@127.0.0.1:9?sni=h.example.test"_s},
            {u"fallback_connection_string"_s, other}}}});
    service.start(u"user"_s);
    const QDeadlineTimer deadline(20000);
    while (service.status() == TunnelStatus::connecting && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);

    ASSERT_EQ(service.status(), TunnelStatus::connected)
        << (service.lastDisconnectError() ? service.lastDisconnectError()->debugText().toStdString() : "");
    EXPECT_EQ(group.store.string(TunnelService::protocolFallbackLinkKey.toString()), other);
    EXPECT_TRUE(eager.processId());
    service.stop();
    EXPECT_FALSE(eager.processId());
}
