// The application's client against the real service socket, including a restart of the service.
#include "platform/linux/TunnelClient.h"

#include "BuildSettings.h"
#include "FakeProxyCore.h"
#include "FakeRouting.h"
#include "base/Localization.h"
#include "models/LogStore.h"
#include "platform/linux/TunnelExtensionActivation.h"
#include "support/Fakes.h"
#include "support/RunTask.h"
#include "tunnel/TunnelServer.h"
#include "tunnel/TunnelService.h"

#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tavik;
using namespace tavik::tunnel;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The order of the members matters. Each is built from those above it, and they are destroyed from
// the bottom up, so the server goes before the service it serves, and the service before the
// store, core and routing it was given. The constructor's body runs after all of them exist, so
// listening starts on a complete service.
struct Service {
    explicit Service(const QString& path) { EXPECT_TRUE(server.listen(path)); }
    test::MemoryKeyValueStore store;
    test::FakeProxyCore core;
    SystemClock clock;
    test::FakeRouting routing;
    test::FakeAppGroup group;
    test::FakeDeviceFacts device;
    LogStore log {group, clock, device};
    TunnelService service {store, group, core, routing, log, clock};
    TunnelServer server {service, [](qintptr) { return true; }};
};

// A client of a service on a socket in a folder of its own, connecting; the test can take the service away and
// bring it back.
struct ClientOfAService {
    // The service is already listening when this runs, since the members are built before the
    // body. They depend on each other from the top down: the folder gives the path, and the path
    // serves both ends. On destruction the client goes first and the folder last.
    ClientOfAService() { client.open(); }

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("tunnel.sock"));
    SystemClock clock;
    std::unique_ptr<Service> running = std::make_unique<Service>(path);
    TunnelClient client {path, clock, std::chrono::milliseconds(50)};
};

// The client and the service are both made on the test's thread, so a plain sleep would hold up
// the two of them; events have to be processed while waiting. The condition may be asked again
// after it was true, so it must have no side effects.
bool waitUntil(const std::function<bool()>& condition)
{
    const QDeadlineTimer deadline(5000);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more, so that a condition met in the last pass before the deadline still counts.
    return condition();
}

} // namespace

TEST(TunnelClient, MatchesRepliesToRequestsAndReportsStatusEvents)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"tunnel.sock"_s);
    Service running(path);
    SystemClock clock;
    TunnelClient client(path, clock, 50ms);
    // Attached before open(), so that no event can come before the spy listens.
    QSignalSpy events(&client, &TunnelClient::statusEvent);
    client.open();
    ASSERT_TRUE(waitUntil([&] { return client.isConnected(); }));

    const QJsonObject configuration {
        {u"providerConfiguration"_s, QJsonObject {{u"connection_string"_s, u"vless://id@192.88.99.7:443"_s}}}};
    test::run(client.request(u"save"_s, {{u"configuration"_s, configuration}}, {}));
    test::run(client.request(u"start"_s, {{u"options"_s, QJsonObject {{u"initiator"_s, u"user"_s}}}}, {}));
    EXPECT_EQ(test::run(client.request(u"status"_s, {}, {})).value(u"status"_s), u"connected"_s);
    // Events arrive apart from the replies, so having the reply to the status request does not
    // mean that they are all here. At least three are waited for, and only the last is held to a
    // value.
    ASSERT_TRUE(waitUntil([&] { return events.count() >= 3; }));
    EXPECT_EQ(events.last().first().toJsonObject().value(u"status"_s), u"connected"_s);

    // Written out instead of EXPECT_THROW, because the error's domain and code are checked too:
    // both must survive the way over the socket. The failure line is reached only if the request
    // was answered normally.
    try {
        test::run(client.request(u"launch"_s, {}, {}));
        ADD_FAILURE() << "an unknown operation was accepted";
    } catch (const Error& error) {
        EXPECT_EQ(error.domain(), requestDomain.toString());
        EXPECT_EQ(error.code(), unknownOperation);
    }
}

TEST(TunnelClient, ReceivesTheNotificationsThatTheServicePosts)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"tunnel.sock"_s);
    Service running(path);
    SystemClock clock;
    TunnelClient client(path, clock, 50ms);
    QSignalSpy posted(&client, &TunnelClient::notificationPosted);
    client.open();
    ASSERT_TRUE(waitUntil([&] { return client.isConnected(); }));

    const QJsonObject configuration {{u"providerConfiguration"_s,
        QJsonObject {{u"connection_string"_s, u"hysteria2://secret@192.88.99.7:8443?sni=h.example.test"_s}}}};
    test::run(client.request(u"save"_s, {{u"configuration"_s, configuration}}, {}));
    test::run(client.request(u"start"_s, {}, {}));
    // On Hysteria2 a failed check after connecting is taken as blocked UDP.
    test::run(client.request(u"message"_s, {{u"data"_s, u"connectivityProbeFailed"_s}}, {}));
    // The reply to the message may come before the notification, hence the wait before the first
    // entry is read.
    ASSERT_TRUE(waitUntil([&] { return !posted.isEmpty(); }));
    EXPECT_EQ(posted.first().first().toString(), settings::udpBlockedNotification);
    // The service also leaves a number in the app group's store, which the test reads straight
    // from the fake without going through the client.
    EXPECT_TRUE(running.group.store.number(u"vpn_hy2_udp_blocked_at"_s));
}

TEST(TunnelClient, ARequestCalledOffOrLeftWithoutItsServiceEndsAndTheOthersGoOn)
{
    ClientOfAService connected;
    ASSERT_TRUE(waitUntil([&] { return connected.client.isConnected(); }));
    TunnelClient& client = connected.client;
    std::unique_ptr<Service>& running = connected.running;

    // Two requests for the same operation are open at once, and only the first carries the token.
    // Calling it off must neither end the second nor hand it the wrong reply.
    std::stop_source calledOff;
    Task<QJsonObject> stopped = client.request(u"status"_s, {}, calledOff.get_token());
    Task<QJsonObject> answered = client.request(u"status"_s, {}, {});
    calledOff.request_stop();
    EXPECT_THROW(test::run(std::move(stopped)), Cancelled);
    // This is the status of a service that has had no configuration saved.
    EXPECT_EQ(test::run(std::move(answered)).value(u"status"_s), u"invalid"_s);

    // Sent, and the service gone before it read the request.
    Task<QJsonObject> orphaned = client.request(u"status"_s, {}, {});
    // No events are processed between the request and this line, so the service is gone before it
    // can answer. The client must then end the request itself, or the run below would wait for a
    // reply that cannot come.
    running.reset();
    try {
        test::run(std::move(orphaned));
        ADD_FAILURE() << "a request whose service went away was answered";
    } catch (const Error& error) {
        // Differs from serviceUnavailable, which the next test expects when there is no connection
        // at the time of the request.
        EXPECT_EQ(error.code(), TunnelClient::noReply);
    }
}

TEST(TunnelClient, FailsWhileTheServiceIsAwayAndConnectsAgainWhenItIsBack)
{
    ClientOfAService connected;
    ASSERT_TRUE(waitUntil([&] { return connected.client.isConnected(); }));
    TunnelClient& client = connected.client;
    std::unique_ptr<Service>& running = connected.running;
    const QString& path = connected.path;

    running.reset();
    // The client learns of the loss only when events are processed. Without this wait the request
    // could still go out on the old connection and end in another error.
    ASSERT_TRUE(waitUntil([&] { return !client.isConnected(); }));
    try {
        test::run(client.request(u"status"_s, {}, {}));
        ADD_FAILURE() << "a request without a service succeeded";
    } catch (const Error& error) {
        EXPECT_EQ(error.code(), TunnelClient::serviceUnavailable);
    }

    // A new service on the same path, with an empty store, which is why the status below is
    // invalid. The test does not call open() again: the client has to find its way back alone.
    running = std::make_unique<Service>(path);
    ASSERT_TRUE(waitUntil([&] { return client.isConnected(); }));
    EXPECT_EQ(test::run(client.request(u"status"_s, {}, {})).value(u"status"_s), u"invalid"_s);
}

TEST(TunnelExtensionActivation, IsActivatedWhenTheServiceAnswersAndAwaitsApprovalWhenItDoesNot)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"tunnel.sock"_s);
    SystemClock clock;
    TunnelClient client(path, clock, 50ms);
    TunnelExtensionActivation activation(client, clock, 300ms);
    // Nothing listens on the path yet, and that must end as an outcome, not as an exception. The
    // test never opens the client itself, so activate() has to see to the connection.
    EXPECT_EQ(test::run(activation.activate({})), ExtensionActivation::Outcome::awaitingApproval);
    // The instructions are words and follow the language, while the command must be the same text
    // in both.
    for (Language language : {Language::english, Language::russian}) {
        Localization texts(language);
        // The command stands apart from the words, which say where it is.
        EXPECT_FALSE(activation.approvalInstructions().contains(u"systemctl"_s));
        EXPECT_EQ(activation.approvalCommand(), u"systemctl --user enable --now tavik-tunnel"_s);
    }

    Service running(path);
    // The same activation object is asked again, so an earlier wait for approval must not be kept
    // as its final answer.
    EXPECT_EQ(test::run(activation.activate({})), ExtensionActivation::Outcome::activated);
}
