// The VPN service as the application sees it, against the real tunnel service in this process: the service's
// socket, its requests and its events, with a proxy core and routing that run nothing.
#include "platform/linux/SocketVPNTunnel.h"

#include "models/LogStore.h"
#include "platform/linux/TunnelNotifications.h"
#include "support/Fakes.h"
#include "support/RunTask.h"
#include "tunnel/FakeProxyCore.h"
#include "tunnel/FakeRouting.h"
#include "tunnel/TunnelErrors.h"
#include "tunnel/TunnelServer.h"
#include "tunnel/TunnelService.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tavik;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Runs the event loop until the condition holds or five seconds have passed. Client and service
// share this process and are driven by events, so a plain sleep would hold back the change being
// waited for.
bool waitUntil(const std::function<bool()>& condition)
{
    const QDeadlineTimer deadline(5000);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more because the last round of events may have fulfilled the condition just as
    // the deadline ran out.
    return condition();
}

// The service with its socket; what it saved outlives it in the store, as its file does between runs.
struct RunningService {
    // Failing to listen is recorded but does not stop the construction; a test then fails at its
    // first wait for the connection.
    RunningService(const QString& path, KeyValueStore& store)
        : service(store, group, core, routing, log, clock)
    {
        EXPECT_TRUE(server.listen(path));
    }
    // The order of the members matters: the log is built from group, clock and device, the service
    // from those above it, and the server from the service. Destruction runs backwards, so the
    // server goes before the service it refers to.
    test::FakeProxyCore core;
    test::FakeRouting routing;
    test::FakeAppGroup group;
    test::FakeDeviceFacts device;
    SystemClock clock;
    LogStore log {group, clock, device};
    tunnel::TunnelService service;
    // The check handed to the server answers true for whatever descriptor it gets, so no test here
    // depends on who connects.
    tunnel::TunnelServer server {service, [](qintptr) { return true; }};
};

TunnelConfiguration configuration(const QString& link, bool onDemand)
{
    TunnelConfiguration made;
    made.localizedDescription = u"Tavik VPN"_s;
    made.isEnabled = true;
    made.providerBundleIdentifier = u"test.tavik.vpn.tunnel"_s;
    made.serverAddress = u"192.88.99.7"_s;
    made.providerConfiguration = {{u"connection_string"_s, link}, {u"server_ip"_s, u"192.88.99.7"_s}};
    if (onDemand)
        made.onDemandRules = {OnDemandRule::connectOnAnyInterface};
    made.isOnDemandEnabled = onDemand;
    return made;
}

// The members build on one another: path needs the folder, the service listens on the path, the
// client connects to it and the tunnel speaks through the client. Keep that order when adding one.
class AgainstTheService : public testing::Test {
protected:
    AgainstTheService()
    {
        // Connected before the wait below runs any events, so that a status told along with the
        // first connection is recorded too.
        QObject::connect(&tunnel, &VPNTunnel::statusDidChange, [this] { told.append(tunnel.status()); });
        EXPECT_TRUE(waitUntil([this] { return client.isConnected(); }));
    }

    // An ASSERT that fails in here leaves only this helper, not the test that called it; the test
    // goes on and fails at its own checks.
    void saveAndConnect()
    {
        // The save is run to its end first because start() is given no link of its own, only who
        // asked for it.
        test::run(tunnel.save(configuration(u"vless://id@192.88.99.7:443"_s, false), {}));
        test::run(tunnel.start({{u"initiator"_s, u"user"_s}}, {}));
        // The end of the start request is not taken for a connection; the status is waited for
        // separately.
        ASSERT_TRUE(waitUntil([this] { return tunnel.status() == TunnelStatus::connected; }));
    }

    QTemporaryDir folder;
    QString path = folder.filePath(u"tunnel.sock"_s);
    test::MemoryKeyValueStore store;
    std::unique_ptr<RunningService> running = std::make_unique<RunningService>(path, store);
    SystemClock clock;
    TunnelClient client {path, clock, 50ms};
    SocketVPNTunnel tunnel {client};
    QList<TunnelStatus> told;
};

TEST_F(AgainstTheService, LoadsNothingUntilSavedAndThenTheWholeConfiguration)
{
    EXPECT_TRUE(test::run(tunnel.loadAll({})).isEmpty());
    // The two differ in link, rules and flag, so comparing the whole configuration shows up
    // anything left over from the first save. The list also has to hold one entry after the second
    // save, not two.
    for (const TunnelConfiguration& saved : {configuration(u"vless://id@192.88.99.7:443"_s, true),
             configuration(u"trojan://secret@192.88.99.8:443"_s, false)}) {
        test::run(tunnel.save(saved, {}));
        EXPECT_EQ(test::run(tunnel.loadAll({})), QList<TunnelConfiguration> {saved});
    }

    // A configuration that holds only what the service needs, as an earlier version saved it.
    const QJsonObject provider {{u"connection_string"_s, u"vless://id@192.88.99.9:443"_s}};
    // Sent through the client rather than tunnel.save(), so that the JSON can leave keys out.
    // Those are expected back with the values of a default TunnelConfiguration.
    test::run(client.request(u"save"_s,
        {{u"configuration"_s, QJsonObject {{u"providerConfiguration"_s, provider}, {u"isOnDemandEnabled"_s, true}}}},
        {}));
    TunnelConfiguration expected;
    expected.providerConfiguration = provider;
    expected.isOnDemandEnabled = true;
    EXPECT_EQ(test::run(tunnel.loadAll({})), QList<TunnelConfiguration> {expected});

    // One that holds a rule this version does not know is not taken for a configuration without rules.
    test::run(client.request(u"save"_s,
        {{u"configuration"_s,
            QJsonObject {{u"providerConfiguration"_s, provider}, {u"onDemandRules"_s, QJsonArray {u"sometimes"_s}}}}},
        {}));
    // The save above went through, since an error there would have been thrown outside this try.
    // It is reading the reply that fails, with an error in the client's own domain.
    try {
        test::run(tunnel.loadAll({}));
        // ADD_FAILURE records and carries on without throwing, so the handler below cannot swallow
        // it.
        ADD_FAILURE() << "an unknown rule was read";
    } catch (const Error& error) {
        EXPECT_TRUE(error.is(TunnelClient::errorDomain.toString(), TunnelClient::unreadableReply))
            << error.debugText().toStdString();
    }
}

TEST_F(AgainstTheService, TellsEveryStatusFromSaveToStopAndStopsWithoutWaiting)
{
    EXPECT_EQ(tunnel.status(), TunnelStatus::invalid);
    saveAndConnect();
    tunnel.stop();
    // stop() returns before anything has changed: no events have run since, so the old status must
    // still stand. This is the check that it does not wait.
    EXPECT_EQ(tunnel.status(), TunnelStatus::connected);
    ASSERT_TRUE(waitUntil([this] { return tunnel.status() == TunnelStatus::disconnected; }));
    // The starting status, invalid, is not in the list because only changes are recorded. Saving
    // accounts for the first disconnected; equality of the lists rules out skipped, repeated and
    // reordered moves.
    EXPECT_EQ(told,
        (QList<TunnelStatus> {TunnelStatus::disconnected, TunnelStatus::connecting, TunnelStatus::connected,
            TunnelStatus::disconnecting, TunnelStatus::disconnected}));
    EXPECT_FALSE(running->core.running);
}

TEST_F(AgainstTheService, GivesTheErrorOfTheLastDisconnection)
{
    saveAndConnect();
    EXPECT_EQ(test::run(tunnel.lastDisconnectError({})), std::nullopt);
    // The core ends without a stop() from the application, so the service has to notice it and
    // report both the move down and the reason.
    running->core.crash();
    ASSERT_TRUE(waitUntil([this] { return tunnel.status() == TunnelStatus::disconnected; }));
    const std::optional<Error> error = test::run(tunnel.lastDisconnectError({}));
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, tunnel::tunnelError(tunnel::coreStopped, u"ended"_s));
}

TEST_F(AgainstTheService, CarriesProviderMessagesAndTheirRepliesAndThrowsARefusal)
{
    saveAndConnect();
    running->core.traffic = {1200, 34000};
    // A missing reply becomes the text "absent", which is no JSON: it parses to an empty object,
    // fails the comparison and is printed.
    const QByteArray stats = test::run(tunnel.sendProviderMessage("getStats", {})).value_or("absent");
    EXPECT_EQ(QJsonDocument::fromJson(stats).object(), (QJsonObject {{u"up"_s, 1200}, {u"down"_s, 34000}}))
        << stats.toStdString();
    // An empty reply is still a reply: nullopt would not compare equal to an empty QByteArray.
    EXPECT_EQ(test::run(tunnel.sendProviderMessage("connectivityProbeFailed", {})), QByteArray(""));
    const QByteArray switchServer
        = R"({"action":"switchServer","connection_string":"vless://id@192.88.99.8:443","server_ip":"192.88.99.8"})";
    EXPECT_EQ(test::run(tunnel.sendProviderMessage(switchServer, {})), QByteArray("ok"));
    // One start for the connection and one for the switch, so the switch reached the core and was
    // not merely answered with "ok".
    EXPECT_EQ(running->core.started.size(), 2);

    struct Case {
        const char* what;
        QByteArray message;
        qint64 code;
    };
    // One message is a bare word and the other a JSON object with an unknown action; both must
    // come back over the socket as the same code in the service's request domain.
    for (const auto& [what, message, code] : {
             Case {"a message the service does not know", "launch", tunnel::unknownOperation},
             Case {"an object that is no switch", R"({"action":"reboot"})", tunnel::unknownOperation},
         }) {
        SCOPED_TRACE(what);
        try {
            test::run(tunnel.sendProviderMessage(message, {}));
            ADD_FAILURE() << "the message was taken";
        } catch (const Error& error) {
            EXPECT_TRUE(error.is(tunnel::requestDomain.toString(), code)) << error.debugText().toStdString();
        }
    }
    tunnel.stop();
    ASSERT_TRUE(waitUntil([this] { return tunnel.status() == TunnelStatus::disconnected; }));
    // The same getStats was answered while connected, so it is the stopped tunnel that makes it
    // throw.
    EXPECT_THROW(test::run(tunnel.sendProviderMessage("getStats", {})), Error);
}

// A service that goes away after saying that its tunnel was down, as a stopped one does, leaves it down; one that
// vanishes with a tunnel up leaves nothing known. Either way nothing can be asked meanwhile, both moves are told,
// and the status is asked again when it is back.
TEST_F(AgainstTheService, FollowsTheServiceAwayAndBack)
{
    QList<bool> available;
    QObject::connect(&tunnel, &VPNTunnel::serviceAvailabilityChanged, [&](bool now) { available.append(now); });
    struct Case {
        const char* what;
        bool up;
        TunnelStatus whileAway;
    };
    // The second case runs against the service that the first one brought back, with its
    // configuration still in the store.
    for (const auto& [what, up, whileAway] : {Case {"a tunnel down", false, TunnelStatus::disconnected},
             Case {"a tunnel up", true, TunnelStatus::invalid}}) {
        if (up) {
            saveAndConnect();
        } else {
            test::run(tunnel.save(configuration(u"vless://id@192.88.99.7:443"_s, false), {}));
            ASSERT_TRUE(waitUntil([this] { return tunnel.status() == TunnelStatus::disconnected; })) << what;
        }
        // Emptied here so that only the moves of this round count, which the comparison with
        // false, true below relies on.
        available.clear();
        running.reset();
        ASSERT_TRUE(waitUntil([&] { return !available.isEmpty(); })) << what;
        EXPECT_EQ(tunnel.status(), whileAway) << what;
        EXPECT_THROW(test::run(tunnel.loadAll({})), Error) << what;
        EXPECT_THROW(test::run(tunnel.start({}, {})), Error) << what;

        // The new service gets the same path, where the client looks for it, and the same store.
        // With the configuration still there the status comes back as disconnected, not invalid.
        running = std::make_unique<RunningService>(path, store);
        ASSERT_TRUE(waitUntil([&] { return available.size() == 2; })) << what;
        EXPECT_EQ(available, (QList<bool> {false, true})) << what;
        // In the second case the status has to move from invalid to disconnected: the new service
        // starts with a new core, and the old connection is not resumed.
        EXPECT_TRUE(waitUntil([this] { return tunnel.status() == TunnelStatus::disconnected; }))
            << what << int(tunnel.status());
    }
}

TEST(TunnelNotifications, HandsOnWhatTheServicePosts)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"tunnel.sock"_s);
    QLocalServer service;
    ASSERT_TRUE(service.listen(path));
    SystemClock clock;
    TunnelClient client(path, clock, 50ms);
    TunnelNotifications notifications(client);
    // The spy is in place before the client opens, so no notification can slip by unrecorded.
    QSignalSpy posted(&notifications, &CrossProcessNotifications::posted);
    client.open();
    ASSERT_TRUE(waitUntil([&] { return service.hasPendingConnections(); }));
    QLocalSocket* peer = service.nextPendingConnection();
    // The bare QLocalServer plays the service here, so the event is written as it travels on the
    // socket: one JSON object ended by a newline.
    peer->write(R"({"event":"notification","name":"test.tavik.tunnel.udp-blocked"})"
                "\n");
    ASSERT_TRUE(waitUntil([&] { return posted.count() == 1; }));
    EXPECT_EQ(posted.first().first().toString(), u"test.tavik.tunnel.udp-blocked"_s);
}

} // namespace
