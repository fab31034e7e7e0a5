// The service over a real local socket, with a core that runs nothing.
#include "FakeProxyCore.h"
#include "FakeRouting.h"
#include "models/LogStore.h"
#include "support/Fakes.h"
#include "tunnel/TunnelServer.h"
#include "tunnel/TunnelService.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tavik;
using namespace tavik::tunnel;
using namespace Qt::StringLiterals;

namespace {

// One connection to the service; reads one line at a time, waiting a bounded while for it.
class Client {
public:
    // This only starts the connection, so a test waits on connected() before it relies on the
    // socket.
    explicit Client(const QString& path) { m_socket.connectToServer(path); }

    // The state is checked too, so a socket that is already connected counts even when there is
    // nothing left to wait for.
    bool connected() { return m_socket.waitForConnected(2000) || m_socket.state() == QLocalSocket::ConnectedState; }
    void sendLine(const QByteArray& line)
    {
        // The newline is what ends a request. Raw bytes are accepted so that tests can also send
        // text that is not JSON.
        m_socket.write(line + '\n');
        m_socket.flush();
    }
    // The compact form holds no line breaks; indented JSON would be cut into several lines and
    // read as several broken requests.
    void send(const QJsonObject& request) { sendLine(QJsonDocument(request).toJson(QJsonDocument::Compact)); }

    // The next line, or an empty object when none comes.
    QJsonObject next()
    {
        const QDeadlineTimer deadline(3000);
        // The fixture's server lives in this same process, so the wait keeps processing events
        // instead of blocking, which lets the service read the request and write its answer.
        while (!m_socket.canReadLine() && !deadline.hasExpired() && m_socket.state() == QLocalSocket::ConnectedState)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // The buffer is looked at again after the loop, because a line that arrived just before
        // the service closed the connection can still be read.
        if (!m_socket.canReadLine())
            return {};
        // A line that is not a JSON object also comes back as an empty object, so callers treat it
        // like silence.
        return QJsonDocument::fromJson(m_socket.readLine()).object();
    }
    // The reply to the request with this id, skipping events.
    QJsonObject reply(int id)
    {
        // Events carry no id and so never match. The lines passed over are dropped, which is why a
        // test that wants the events reads them from a second client. Each line has its own three
        // seconds, so a stream of events can stretch the wait.
        for (QJsonObject line = next(); !line.isEmpty(); line = next()) {
            if (line.value(u"id"_s) == id)
                return line;
        }
        return {};
    }
    QJsonObject request(int id, const QString& op, QJsonObject members = {})
    {
        // Inserted last, so the id and op given as arguments win over members of the same name.
        members.insert(u"id"_s, id);
        members.insert(u"op"_s, op);
        send(members);
        return reply(id);
    }
    // The statuses of the events received until the reply to the request with this id.
    QStringList eventsUntil(int id)
    {
        QStringList statuses;
        for (QJsonObject line = next(); !line.isEmpty() && line.value(u"id"_s) != id; line = next())
            statuses.append(line.value(u"status"_s).toString());
        return statuses;
    }
    bool closedByService()
    {
        const QDeadlineTimer deadline(3000);
        while (m_socket.state() != QLocalSocket::UnconnectedState && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return m_socket.state() == QLocalSocket::UnconnectedState;
    }

private:
    QLocalSocket m_socket;
};

// Tests compare what load returns with this whole object, so a member added here must also survive
// saving and loading.
const QJsonObject configuration {
    {u"providerConfiguration"_s,
        QJsonObject {
            {u"connection_string"_s, u"vless://id@edge.example.test:443"_s}, {u"server_ip"_s, u"192.88.99.7"_s}}},
    {u"isOnDemandEnabled"_s, false},
};

// Wires the real service and server to fakes for the core, the routing and the storage. The order
// of the members matters: they are built from top to bottom and destroyed in reverse, so whatever
// the log, the service or the server refers to has to stand above it.
class TunnelSocket : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // listening server.
        ASSERT_TRUE(m_folder.isValid());
        ASSERT_TRUE(server.listen(path));
    }

    // Uses the ids 1 and 2 and returns the reply to start, so callers usually go on from 3. Using
    // an id again is harmless once its earlier reply has been read.
    QJsonObject saveAndStart(Client& client)
    {
        EXPECT_EQ(client.request(1, u"save"_s, {{u"configuration"_s, configuration}}).value(u"ok"_s), true);
        return client.request(2, u"start"_s, {{u"options"_s, QJsonObject {{u"initiator"_s, u"user"_s}}}});
    }

    QTemporaryDir m_folder;
    // Built from m_folder, so it has to be declared after it. Each test gets its own folder and
    // therefore its own socket.
    QString path = m_folder.filePath(u"tunnel.sock"_s);
    test::MemoryKeyValueStore store;
    test::FakeProxyCore core;
    SystemClock clock;
    test::FakeRouting routing;
    test::FakeAppGroup group;
    test::FakeDeviceFacts device;
    LogStore log {group, clock, device};
    TunnelService service {store, group, core, routing, log, clock};
    // The peer check reads this each time it runs, so a test can change it after the server is
    // built, as long as it does so before connecting.
    int refusedPeers = 0;
    TunnelServer server {service, [this](qintptr) { return refusedPeers == 0; }};
};

} // namespace

TEST_F(TunnelSocket, SavesLoadsStartsAndStopsWithStatusEventsToEveryClient)
{
    Client client(path);
    // The watcher sends nothing and only collects events, because the requests of the first client
    // discard the events they meet while looking for their reply.
    Client watcher(path);
    ASSERT_TRUE(client.connected() && watcher.connected());
    // Qt reports rights for the owner and for the current user separately, so both are masked out.
    // Mode 0600 leaves nothing, while 0660 would leave the group's read and write bits and fail.
    EXPECT_EQ(
        QFileInfo(path).permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
        QFile::Permissions());

    EXPECT_EQ(client.request(1, u"status"_s).value(u"status"_s), u"invalid"_s);
    // The member has to be present and null; a missing one would read as undefined and not compare
    // equal.
    EXPECT_EQ(client.request(2, u"load"_s).value(u"configuration"_s), QJsonValue::Null);
    EXPECT_EQ(client.request(3, u"start"_s).value(u"error"_s).toObject().value(u"code"_s), notPossibleNow);

    EXPECT_EQ(saveAndStart(client).value(u"ok"_s), true);
    EXPECT_EQ(client.request(3, u"load"_s).value(u"configuration"_s), configuration);
    EXPECT_EQ(client.request(4, u"status"_s).value(u"status"_s), u"connected"_s);
    // Fatal because the next line takes the first element. A count of one also shows that the
    // start refused above did not reach the core.
    ASSERT_EQ(core.started.size(), 1);
    EXPECT_EQ(core.started.first().value(u"outbounds"_s).toArray().first().toObject().value(u"protocol"_s), u"vless"_s);

    EXPECT_TRUE(routing.set);
    // The rules must lead to the port on which the core takes traffic in, or routed connections
    // would end nowhere.
    EXPECT_EQ(routing.appliedPort, core.nextSettings().inboundPort);

    EXPECT_EQ(client.request(5, u"stop"_s).value(u"ok"_s), true);
    EXPECT_FALSE(core.running);
    EXPECT_FALSE(routing.set);
    // Saving moves the tunnel from invalid to disconnected, which gives the first entry. Start
    // adds the next two and stop the last two.
    const QStringList expected {
        u"disconnected"_s, u"connecting"_s, u"connected"_s, u"disconnecting"_s, u"disconnected"_s};
    QStringList seen;
    // Leaves after the fifth event so as not to wait for a sixth. If fewer arrive, next() runs out
    // of time and the comparison below shows what is missing.
    for (QJsonObject event = watcher.next(); !event.isEmpty(); event = watcher.next()) {
        EXPECT_EQ(event.value(u"event"_s), u"status"_s);
        seen.append(event.value(u"status"_s).toString());
        if (seen.size() == expected.size())
            break;
    }
    EXPECT_EQ(seen, expected);
}

TEST_F(TunnelSocket, AnswersMessagesFromTheRunningTunnel)
{
    Client client(path);
    ASSERT_TRUE(client.connected());
    // Nothing is saved or running yet, so there is no tunnel to take the message.
    EXPECT_EQ(client.request(1, u"message"_s, {{u"data"_s, u"getStats"_s}}).value(u"ok"_s), false);

    saveAndStart(client);
    core.traffic = {1200, 34000};
    const QJsonObject stats = client.request(3, u"message"_s, {{u"data"_s, u"getStats"_s}});
    // The reply carries the statistics as JSON inside a string. Parsing it first makes the order
    // of the members irrelevant.
    EXPECT_EQ(QJsonDocument::fromJson(stats.value(u"data"_s).toString().toUtf8()).object(),
        (QJsonObject {{u"up"_s, 1200}, {u"down"_s, 34000}}));
    EXPECT_EQ(client.request(4, u"message"_s, {{u"data"_s, u"connectivityProbeFailed"_s}}).value(u"ok"_s), true);

    const QJsonObject switchTo {{u"action"_s, u"switchServer"_s},
        {u"connection_string"_s, u"trojan://pw@other.example.test:443"_s}, {u"server_ip"_s, u"192.88.99.8"_s}};
    // The data of a message may be text or a JSON object. This switch goes as text, the later ones
    // as objects.
    const QString asText = QString::fromUtf8(QJsonDocument(switchTo).toJson(QJsonDocument::Compact));
    EXPECT_EQ(client.request(5, u"message"_s, {{u"data"_s, asText}}).value(u"data"_s), u"ok"_s);
    // A switch starts the core a second time with the new server's configuration.
    ASSERT_EQ(core.started.size(), 2);
    const QJsonObject now = core.started.last().value(u"outbounds"_s).toArray().first().toObject();
    EXPECT_EQ(now.value(u"protocol"_s), u"trojan"_s);
    EXPECT_EQ(client.request(6, u"status"_s).value(u"status"_s), u"connected"_s);

    // A switch to a link that cannot run is refused and the tunnel stays as it was.
    QJsonObject unusable = switchTo;
    unusable.insert(u"connection_string"_s, u"vmess://x"_s);
    const QJsonObject refused = client.request(7, u"message"_s, {{u"data"_s, unusable}});
    EXPECT_EQ(refused.value(u"error"_s).toObject().value(u"code"_s), unusableLink);
    EXPECT_EQ(client.request(8, u"status"_s).value(u"status"_s), u"connected"_s);
    EXPECT_EQ(client.request(9, u"message"_s, {{u"data"_s, u"reboot"_s}}).value(u"ok"_s), false);

    // A switch to a server that carries nothing is refused as a start would be, and the tunnel goes back to the
    // server it had.
    core.serverRefuses = true;
    // Taken before the switch, so that the check below counts only what the switch adds. The
    // server still refuses while the tunnel goes back, so the single added check belongs to the
    // new server and the old one is restored without another.
    const int checks = core.reachChecks;
    QJsonObject silent = switchTo;
    silent.insert(u"connection_string"_s, u"vless://id@silent.example.test:443"_s);
    const QJsonObject unreachable = client.request(10, u"message"_s, {{u"data"_s, silent}});
    EXPECT_EQ(unreachable.value(u"ok"_s), false);
    EXPECT_EQ(unreachable.value(u"error"_s).toObject().value(u"domain"_s), u"TavikVPN"_s);
    EXPECT_EQ(unreachable.value(u"error"_s).toObject().value(u"code"_s), serverUnreachable);
    EXPECT_EQ(core.reachChecks, checks + 1);
    EXPECT_EQ(client.request(11, u"status"_s).value(u"status"_s), u"connected"_s);
    EXPECT_TRUE(core.running);
    EXPECT_TRUE(routing.set);
    // The silent server uses vless and the restored one trojan, so the protocol tells which of the
    // two the core was started with last.
    EXPECT_EQ(core.started.last().value(u"outbounds"_s).toArray().first().toObject().value(u"protocol"_s), u"trojan"_s);
}

TEST_F(TunnelSocket, ReportsAFailedStartAndACrashAsTheLastDisconnectError)
{
    Client client(path);
    ASSERT_TRUE(client.connected());
    // Only one start fails, so the second start below succeeds without resetting the fake.
    core.failNextStarts = 1;
    saveAndStart(client);
    QJsonObject status = client.request(3, u"status"_s);
    EXPECT_EQ(status.value(u"status"_s), u"disconnected"_s);
    // The whole object is compared, so an extra or missing member fails too. The description is
    // the core's own text.
    EXPECT_EQ(status.value(u"lastDisconnectError"_s).toObject(),
        (QJsonObject {
            {u"domain"_s, u"TavikVPN"_s}, {u"code"_s, coreDidNotStart}, {u"description"_s, u"did not listen"_s}}));

    EXPECT_EQ(client.request(4, u"start"_s).value(u"ok"_s), true);
    // After a good start the member is absent, not null.
    EXPECT_EQ(client.request(5, u"status"_s).value(u"lastDisconnectError"_s), QJsonValue::Undefined);
    // No client asked for a stop here; the service has to notice the loss by itself and record its
    // own code for it.
    core.crash();
    status = client.request(6, u"status"_s);
    EXPECT_EQ(status.value(u"status"_s), u"disconnected"_s);
    EXPECT_EQ(status.value(u"lastDisconnectError"_s).toObject().value(u"code"_s), coreStopped);
}

// A core comes up for a server that refuses or does not answer: the tunnel never says connected, nothing is routed
// to it, and the last disconnect error says the server is unreachable.
TEST_F(TunnelSocket, ReportsAServerThatCarriesNothingAsUnreachable)
{
    Client client(path);
    ASSERT_TRUE(client.connected());
    core.serverRefuses = true;
    EXPECT_EQ(client.request(1, u"save"_s, {{u"configuration"_s, configuration}}).value(u"ok"_s), true);
    client.send({{u"id"_s, 2}, {u"op"_s, u"start"_s}});
    // The reply is only waited for. The outcome is read from the status, where it remains after
    // the start is over.
    client.reply(2);
    const QJsonObject status = client.request(3, u"status"_s);
    EXPECT_EQ(status.value(u"status"_s), u"disconnected"_s);
    EXPECT_EQ(status.value(u"lastDisconnectError"_s).toObject().value(u"code"_s), serverUnreachable);
    EXPECT_EQ(core.reachChecks, 1);
    EXPECT_FALSE(core.running);
    EXPECT_FALSE(routing.set);
    // The first test shows that the set flag is also false after rules were applied and removed,
    // so the port is checked as well.
    EXPECT_EQ(routing.appliedPort, 0);

    // The configuration saved above is still in place, so a plain start is enough once the server
    // answers.
    core.serverRefuses = false;
    EXPECT_EQ(client.request(4, u"start"_s).value(u"ok"_s), true);
    EXPECT_EQ(client.request(5, u"status"_s).value(u"status"_s), u"connected"_s);
    EXPECT_TRUE(routing.set);
}

TEST_F(TunnelSocket, FailsAnUnusableConfigurationWithItsCodeAndWhatToDo)
{
    struct Case {
        QJsonObject provider;
        TunnelErrorCode code;
        QString advice;
    };
    // A broken link and a broken core configuration lead to the same advice, so only the code
    // tells them apart. A link counts as unusable when its id is missing, and a core configuration
    // when it has no outbounds or is not JSON.
    const Case cases[] = {
        {{{u"connection_string"_s, u""_s}}, missingConfiguration, u"Choose a server"_s},
        {{{u"connection_string"_s, u"vmess://eyJhZGQiOiJ4In0="_s}}, unusableLink, u"Refresh the server list"_s},
        {{{u"connection_string"_s, u"vless://@edge.example.test:443"_s}}, unusableLink, u"Refresh the server list"_s},
        {{{u"connection_string"_s, u"hysteria2://@"_s}}, unusableLink, u"Refresh the server list"_s},
        {{{u"xray_config"_s, u"{\"outbounds\":[]}"_s}}, unusableCoreConfiguration, u"Refresh the server list"_s},
        {{{u"xray_config"_s, u"not json"_s}}, unusableCoreConfiguration, u"Refresh the server list"_s},
    };
    Client client(path);
    ASSERT_TRUE(client.connected());
    // Each case uses three ids, 1 to 3 for the first and 16 to 18 for the sixth, so a reply cannot
    // be taken for that of another case.
    int id = 1;
    for (const Case& item : cases) {
        client.request(
            id++, u"save"_s, {{u"configuration"_s, QJsonObject {{u"providerConfiguration"_s, item.provider}}}});
        // The fault shows when the tunnel starts, so the test looks at the status after the start
        // and not at the reply to save.
        client.request(id++, u"start"_s);
        const QJsonObject status = client.request(id++, u"status"_s);
        const QJsonObject error = status.value(u"lastDisconnectError"_s).toObject();
        EXPECT_EQ(status.value(u"status"_s), u"disconnected"_s) << item.code;
        EXPECT_EQ(error.value(u"domain"_s), u"TavikVPN"_s) << item.code;
        EXPECT_EQ(error.value(u"code"_s), item.code);
        EXPECT_TRUE(error.value(u"description"_s).toString().contains(item.advice))
            << error.value(u"description"_s).toString().toStdString();
    }
    EXPECT_TRUE(core.started.isEmpty()) << "nothing unusable reaches the core";
}

TEST_F(TunnelSocket, TakesTheTunnelDownWhenItsRoutingFailsOrGoesAway)
{
    Client client(path);
    ASSERT_TRUE(client.connected());
    // Fails one attempt only, so the start further down gets its rules. The core is already up
    // when routing fails and has to be stopped again.
    routing.failNext = true;
    saveAndStart(client);
    QJsonObject status = client.request(3, u"status"_s);
    EXPECT_EQ(status.value(u"status"_s), u"disconnected"_s);
    EXPECT_EQ(status.value(u"lastDisconnectError"_s).toObject().value(u"code"_s), routingFailed);
    EXPECT_FALSE(core.running);

    client.request(4, u"start"_s);
    ASSERT_TRUE(routing.set && core.running);
    // The rules vanish under a running tunnel without any request. The core must not go on running
    // once nothing leads to it.
    routing.loseRules();
    status = client.request(5, u"status"_s);
    EXPECT_EQ(status.value(u"status"_s), u"disconnected"_s);
    EXPECT_EQ(status.value(u"lastDisconnectError"_s).toObject().value(u"code"_s), routingFailed);
    EXPECT_FALSE(core.running);
}

TEST_F(TunnelSocket, AnswersMalformedInputWithAnErrorAndKeepsServing)
{
    Client client(path);
    ASSERT_TRUE(client.connected());
    // Covers unfinished JSON, values that are not objects, an unknown op, members of the wrong
    // type and bytes that are not UTF-8.
    for (const QByteArray& line : {QByteArray("{"), QByteArray("[1,2]"), QByteArray("\"save\""),
             QByteArray("{\"id\":7,\"op\":\"launch\"}"), QByteArray("{\"id\":8,\"op\":\"save\",\"configuration\":3}"),
             QByteArray("{\"id\":9,\"op\":\"save\",\"configuration\":{\"isOnDemandEnabled\":\"yes\"}}"),
             QByteArray("{\"id\":10,\"op\":7}"), QByteArray("\xff\xfe{}")}) {
        client.sendLine(line);
        // Takes the next line whatever its id, since input such as a lone brace has no id that a
        // reply could repeat.
        const QJsonObject reply = client.next();
        EXPECT_EQ(reply.value(u"ok"_s), false) << line.toStdString();
        // Errors in a request have their own domain, apart from the one used for tunnel failures.
        EXPECT_EQ(reply.value(u"error"_s).toObject().value(u"domain"_s), requestDomain.toString())
            << line.toStdString();
    }
    // The same connection still answers, and the status is still invalid because none of the
    // broken saves was stored.
    EXPECT_EQ(client.request(11, u"status"_s).value(u"status"_s), u"invalid"_s);
    EXPECT_FALSE(store.value(u"tunnel_configuration"_s));
}

TEST_F(TunnelSocket, EndsAConnectionWhoseLineIsTooLong)
{
    Client client(path);
    Client other(path);
    ASSERT_TRUE(client.connected() && other.connected());
    // Ten bytes past the limit. The text is not JSON either, so the code checked below shows that
    // the length is what counted.
    client.sendLine(QByteArray(TunnelServer::maximumLineLength + 10, 'x'));
    EXPECT_EQ(client.next().value(u"error"_s).toObject().value(u"code"_s), lineTooLong);
    // The error line was read first, so the client learns the reason before the connection ends.
    EXPECT_TRUE(client.closedByService());
    EXPECT_EQ(other.request(1, u"status"_s).value(u"status"_s), u"invalid"_s);
}

TEST_F(TunnelSocket, ServesNoPeerThatTheCheckRefuses)
{
    // Set before the client exists, because the check runs when a peer connects.
    refusedPeers = 1;
    Client client(path);
    // The result is not asserted: the system may complete the connection before the service has
    // looked at the peer.
    client.connected();
    client.sendLine("{\"id\":1,\"op\":\"load\"}");
    EXPECT_TRUE(client.closedByService());
}
