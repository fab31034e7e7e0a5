// The whole session against the stand-in service under the virtual clock: one press gets through, falls back in
// order, or says exactly why not; drops are repaired, and moves between networks keep the tunnel.
#include "ManagerFixture.h"
#include "access/StoredLink.h"
#include "base/Localization.h"
#include "models/PendingSessionEnd.h"
#include "vpn/SessionErrors.h"

#include <QJsonDocument>
#include <QUrlQuery>

using namespace tavik;
using namespace tavik::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Drives whole connections through the manager, against a tunnel whose starts are scripted, and
// judges them by what a user or the service would see. The constructor starts the manager and
// signs in, so a test begins with a loaded catalogue and picks a server from it. It then connects,
// changes the network or drops the tunnel, and lets virtual time pass before it looks at the
// status, the number of starts, the saved configurations and the alerts. Failures are gathered
// from the notification, so a test can tell one alert from two.
class Scenarios : public ManagerTest {
protected:
    Scenarios()
    {
        manager.start();
        pass(1s);
        signInAs(u"scenario@tavik.test"_s);
        QObject::connect(&notifications, &Notifications::vpnConnectionFailed,
            [this](const QString& cause, const QString&, const QString& detail) {
                failures.append(cause);
                // What the connection screen's alert shows: the detail, else the cause's message.
                alerts.append(detail.isNull() ? localized(displayKey(fromRawValue<ConnectionFailureCause>(
                                                    cause, ConnectionFailureCause::unknown)))
                                              : detail);
            });
    }

    void select(const std::function<bool(const Server&)>& accepts)
    {
        const std::optional<Server> chosen = firstServer(accepts);
        // An ASSERT in a helper leaves only the helper. If no server matches, the test is marked
        // failed but goes on with the selection it had.
        ASSERT_TRUE(chosen);
        state.setConnectedServer(*chosen);
    }
    static bool regularOn(const Server& server, ServerProtocol protocol, const QString& country)
    {
        return !server.isMobileBypass() && server.serverProtocol() == protocol && server.countryCode == country;
    }
    // Connects and lets the session settle; the error the connect ended with, if any.
    std::optional<Error> connect()
    {
        std::optional<Error> failed;
        try {
            // An Error is turned into a value so that a test can check it; any exception of
            // another type passes through and ends the test.
            drive(manager.connect());
        } catch (const Error& error) {
            failed = error;
        }
        // Work that nobody awaits, such as the probe after a connect or a late status report, gets
        // two seconds to finish. A test that measures delays after connect() has to count from
        // here.
        pass(2s);
        return failed;
    }
    QString startedLink(qsizetype start) const
    {
        // An index past the end gives an empty configuration and so an empty link, not a crash.
        // The comparison that uses it then fails with a readable message.
        return tunnel.savedConfigurations.isEmpty()
            ? QString()
            : startedConfigurations().value(start).value(u"connection_string"_s).toString();
    }
    // The provider configurations that went with each start, in order.
    QList<QJsonObject> startedConfigurations() const
    {
        QList<QJsonObject> started;
        // A configuration may be saved several times around one start, so empty ones are skipped
        // and repeats of the last one kept are dropped: saves of A, A, empty, B give A, B. Two
        // starts in a row with the same configuration also count as one here, so use tunnel.starts
        // to count starts.
        for (const TunnelConfiguration& saved : tunnel.savedConfigurations)
            if (!saved.providerConfiguration.isEmpty()
                && (started.isEmpty() || started.last() != saved.providerConfiguration))
                started.append(saved.providerConfiguration);
        return started;
    }
    static FakeVPNTunnel::Script failing(qint64 code)
    {
        FakeVPNTunnel::Script script;
        script.end = FakeVPNTunnel::Script::End::fails;
        script.disconnectError = Error(u"TavikVPN"_s, code, u"The tunnel could not start."_s);
        return script;
    }

    QStringList failures;
    QStringList alerts;
    // The expected alert texts are in English, and the alerts go through localized(), so the
    // language is fixed for the life of the fixture.
    const Localization english {Language::english};
};

TEST_F(Scenarios, OnePressConnectsThroughTheSelectedServer)
{
    // One country and one protocol without mobile bypass, so the link that was started can be
    // compared with a known server.
    select([](const Server& s) { return regularOn(s, ServerProtocol::xhttp, u"SE"_s); });
    const Server chosen = *state.connectedServer();
    EXPECT_FALSE(connect());
    EXPECT_EQ(state.status(), VPNStatus::connected);
    EXPECT_EQ(tunnel.starts, 1);
    EXPECT_TRUE(linkMatchesServer(startedLink(0), chosen));
    EXPECT_EQ(tunnel.startOptions.first().value(u"initiator"_s).toString(), u"user");
    EXPECT_FALSE(state.session().isConnecting);
    EXPECT_TRUE(failures.isEmpty());
    // The post-connect probe went out, and the clock runs.
    EXPECT_FALSE(http.sentTo(u"probe1.tavik.test"_s).isEmpty());
    pass(3s);
    EXPECT_GE(state.connectionTime(), 3);
}

TEST_F(Scenarios, ACatalogueRefreshAsksForTheCarrierOnlyWhileNoTunnelIsUp)
{
    // Counts over everything the fake client has sent since the fixture was made, so a request
    // made too early would show up in the total as well.
    const auto carrierRequests = [this] {
        qsizetype count = 0;
        for (const HttpRequest& sent : http.sent)
            if (sent.url.path().endsWith(u"/user/network/whoami"_s)
                && QUrlQuery(sent.url).queryItemValue(u"network_type"_s) == u"cellular"_s)
                ++count;
        return count;
    };
    path.update({true, true, false});
    pass(1s);
    // Without a stored carrier the refresh has a reason to ask. The mobile path was set before,
    // because the carrier is asked for with the cellular network type.
    group.store.remove(BypassPlanStore::carrierKey);
    drive(catalogue.refresh());
    pass(1s);
    EXPECT_EQ(carrierRequests(), 1);
    EXPECT_EQ(bypassPlan.storedCarrier(), sandbox::Catalogue::carrier());

    select([](const Server& s) { return s.isMobileBypass() && !s.crimeaOnly.value_or(false); });
    ASSERT_FALSE(connect());
    drive(catalogue.refresh());
    pass(1s);
    // The count is still the one from before the connect, so neither the connect nor the refresh
    // under the tunnel has asked again.
    EXPECT_EQ(carrierRequests(), 1) << "the service would see the tunnel's carrier";
}

TEST_F(Scenarios, FallsBackThroughEveryProtocolAndThenAnLTEServer)
{
    select([](const Server& s) {
        return regularOn(s, ServerProtocol::hysteria2, u"GB"_s) && s.name.contains(u"London"_s);
    });
    // Three failures use up Hysteria2, XHTTP and gRPC of the same server. The fourth start has no
    // failure scripted and must be the one on the LTE server.
    tunnel.nextStarts = {failing(1002), failing(1002), failing(1002)};
    EXPECT_FALSE(connect());
    ASSERT_EQ(tunnel.starts, 4);
    EXPECT_TRUE(isHysteria2Link(startedLink(0)));
    EXPECT_EQ(protocolForLink(startedLink(1)), ServerProtocol::xhttp);
    EXPECT_TRUE(isGrpcLink(startedLink(2)));
    // The fallback replaces the selection itself: the regular server chosen above is no longer the
    // connected one.
    ASSERT_TRUE(state.connectedServer());
    EXPECT_TRUE(state.connectedServer()->isMobileBypass());
    EXPECT_EQ(state.status(), VPNStatus::connected);
    // Failures inside the chain stay silent as long as a later try succeeds; an alert is for a
    // press that got nowhere.
    EXPECT_TRUE(failures.isEmpty());
}

TEST_F(Scenarios, AFailedConnectNamesItsTrueCauseOnceAndTheServicesAdvice)
{
    const QString noCore
        = u"The installed proxy core does not speak XHTTP. Install Xray and restart the tunnel service."_s;
    const QString serviceAdvice = u"Choose a server and connect again."_s;
    const QString serviceMissing = u"The tunnel service is unavailable. Make sure it is installed and enabled."_s;
    const QString notResponding = u"The server is not responding. Try another server."_s;
    enum class How { startThrows, tunnelFails };
    struct Case {
        const char* what;
        How how;
        Error error;
        bool networkUp;
        const char* cause;
        QString alert;
    };
    const auto service = [](qint64 code, const QString& text) { return Error(u"TavikVPN"_s, code, text); };
    // A row gives the error, where it appears and whether the network is up, then the cause and
    // the text the user must see. Errors in the TavikVPN domain keep the service's own wording,
    // while those of the client, the request and the system are replaced by a general message. The
    // last row repeats the error of an earlier one with the network down, which shows that a
    // missing network outranks the reported error.
    const Case cases[] = {
        {"the service is not running", How::startThrows,
            Error(u"TavikTunnelClient"_s, 1, u"The tunnel service is not running."_s), true, "extensionUnavailable",
            serviceMissing},
        {"the service does not answer", How::startThrows,
            Error(u"TavikTunnelClient"_s, 2, u"The tunnel service did not reply."_s), true, "extensionUnavailable",
            serviceMissing},
        {"no configuration saved with the service", How::startThrows,
            Error(u"TavikTunnelRequest"_s, 4, u"No configuration is saved."_s), true, "vpnConfigurationFailed",
            u"The VPN configuration could not be saved or applied. Please try again."_s},
        {"a request the service cannot read", How::startThrows,
            Error(u"TavikTunnelRequest"_s, 1, u"The request is not JSON."_s), true, "tunnelStartFailed",
            u"The tunnel could not be started. Try again or choose another server."_s},
        {"the service's own error, given back by the start", How::startThrows, service(2011, noCore), true,
            "noServerConfig", noCore},
        {"no link", How::tunnelFails, service(1001, serviceAdvice), true, "noServerConfig", serviceAdvice},
        {"an unusable link", How::tunnelFails, service(1010, serviceAdvice), true, "noServerConfig", serviceAdvice},
        {"an unusable core configuration", How::tunnelFails, service(1011, serviceAdvice), true, "noServerConfig",
            serviceAdvice},
        {"a core that cannot speak the link's protocol", How::tunnelFails, service(2011, noCore), true,
            "noServerConfig", noCore},
        {"no core installed", How::tunnelFails, service(1020, u"Install Xray."_s), true, "tunnelStartFailed",
            u"Install Xray."_s},
        {"a core that does not start", How::tunnelFails, service(1021, u"Restart the service."_s), true,
            "tunnelStartFailed", u"Restart the service."_s},
        {"a core that ended", How::tunnelFails, service(1022, u"Connect again."_s), true, "tunnelStartFailed",
            u"Connect again."_s},
        {"routing that cannot be set", How::tunnelFails, service(1023, u"Check nftables."_s), true, "tunnelStartFailed",
            u"Check nftables."_s},
        {"a service without its rights", How::tunnelFails, service(1024, u"Start it through its unit."_s), true,
            "tunnelStartFailed", u"Start it through its unit."_s},
        {"a server that the service found refusing or silent", How::tunnelFails,
            service(1002, u"The VPN server did not answer. Choose another server."_s), true, "serverUnreachable",
            u"The VPN server did not answer. Choose another server."_s},
        {"a server that disconnected", How::tunnelFails,
            Error(u"NEVPNConnectionErrorDomain"_s, 16, u"server disconnected"_s), true, "serverUnreachable",
            notResponding},
        {"a tunnel that went down without a word", How::tunnelFails, Error(), true, "serverUnreachable", notResponding},
        // Only a network that is really down is told as no internet.
        {"the network is down", How::tunnelFails, service(2011, noCore), false, "noInternet",
            u"No internet connection. Check your network and try again."_s},
    };
    for (const Case& each : cases) {
        failures.clear();
        alerts.clear();
        // Set again for each case, and given a second to be noticed, because the cause depends on
        // the network as the session knows it when the connect fails.
        path.update({each.networkUp, false, false});
        pass(1s);
        // A mobile-bypass server has no protocol or LTE fallback of its own: the first failure is the last.
        select([](const Server& s) { return s.isMobileBypass() && !s.crimeaOnly.value_or(false); });
        // Clears the script of the case before. A start error left in place would otherwise end a
        // case that is meant to fail later, in the tunnel.
        tunnel.script = {};
        if (each.how == How::startThrows) {
            tunnel.script.startError = each.error;
        } else {
            tunnel.script.end = FakeVPNTunnel::Script::End::fails;
            // An error without a domain stands for a tunnel that gives no reason. Nothing is
            // scripted then, and the general message about the server is expected.
            if (!each.error.domain().isEmpty())
                tunnel.script.disconnectError = each.error;
        }
        const std::optional<Error> error = connect();
        ASSERT_TRUE(error) << each.what;
        // The whole list is compared, so a second alert for the same press fails the case as
        // surely as a wrong one.
        EXPECT_EQ(failures, QStringList {QString::fromUtf8(each.cause)}) << each.what;
        EXPECT_EQ(alerts, QStringList {each.alert}) << each.what;
        EXPECT_EQ(state.status(), VPNStatus::error) << each.what;
        EXPECT_FALSE(state.session().isConnecting);
        // On-demand must be off after a failed connect, or the system could keep starting a tunnel
        // that the user was told has failed.
        EXPECT_FALSE(tunnel.saved->isOnDemandEnabled);
    }
    path.update({true, false, false});
}

TEST_F(Scenarios, AnUnexpectedDropIsRepairedByTheApplication)
{
    select([](const Server& s) { return regularOn(s, ServerProtocol::xhttp, u"SE"_s); });
    ASSERT_FALSE(connect());
    tunnel.drop(Error(u"NEVPNConnectionErrorDomain"_s, 16, u"server disconnected"_s));
    // The repair is delayed on purpose: one second after the drop there is still one start, and by
    // four seconds there are two. A short gap leaves room for a report that explains the drop.
    pass(1s);
    EXPECT_EQ(tunnel.starts, 1);
    pass(3s);
    EXPECT_EQ(tunnel.starts, 2);
    // The initiator carries the number of the attempt, here the first of three.
    EXPECT_EQ(tunnel.startOptions.last().value(u"initiator"_s).toString(), u"app auto-reconnect (drop 1/3)");
    pass(2s);
    EXPECT_EQ(state.status(), VPNStatus::connected);
    // The count goes back to zero once the tunnel is up, so a later drop gets its full number of
    // attempts.
    EXPECT_EQ(state.session().autoReconnectAttempts, 0);
}

TEST_F(Scenarios, WithAlwaysOnTheSystemRepairsTheDrop)
{
    select([](const Server& s) { return regularOn(s, ServerProtocol::xhttp, u"SE"_s); });
    // Switched on before the connect, because the on-demand flag is part of the configuration
    // saved for the start.
    state.setAlwaysOnMode(true);
    ASSERT_FALSE(connect());
    EXPECT_TRUE(tunnel.saved->isOnDemandEnabled);
    tunnel.drop();
    // Well beyond the four seconds within which the application repairs a drop without always-on,
    // so a start of its own would have been counted. Two parties repairing one drop would start
    // the tunnel twice.
    pass(10s);
    // The application leaves the repair to the on-demand rule.
    EXPECT_EQ(tunnel.starts, 1);
}

TEST_F(Scenarios, AStopFromOutsideIsNotUndone)
{
    select([](const Server& s) { return regularOn(s, ServerProtocol::xhttp, u"SE"_s); });
    state.setAlwaysOnMode(true);
    ASSERT_FALSE(connect());
    // The stamp has to be there before the drop, since the drop's handling looks for it. It is in
    // whole seconds of the virtual clock.
    group.store.set(TunnelController::kStopFromSystemAt, double(clock.now().toSecsSinceEpoch()));
    tunnel.drop();
    pass(10s);
    EXPECT_EQ(tunnel.starts, 1);
    EXPECT_EQ(state.status(), VPNStatus::disconnected);
    // Always-on was in force, so leaving the rule enabled would let the system bring back a tunnel
    // that was stopped deliberately.
    EXPECT_FALSE(tunnel.saved->isOnDemandEnabled);
    // The mark is used up by the drop it explains. If it stayed, a later drop could be taken for a
    // deliberate stop too.
    EXPECT_FALSE(group.store.value(TunnelController::kStopFromSystemAt));
}

TEST_F(Scenarios, BackOnWiFiTheTunnelMovesToARegularServerInPlace)
{
    // The first flag says that the network is up, the second that it is mobile. Clearing the
    // second later is the move to Wi-Fi.
    path.update({true, true, false});
    pass(1s);
    select([](const Server& s) { return s.isMobileBypass() && !s.crimeaOnly.value_or(false); });
    ASSERT_FALSE(connect());
    const int starts = tunnel.starts;

    path.update({true, false, false});
    pass(5s);
    ASSERT_TRUE(state.connectedServer());
    EXPECT_FALSE(state.connectedServer()->isMobileBypass());
    EXPECT_EQ(tunnel.starts, starts) << "switched in place";
    QJsonObject message;
    // The tunnel receives other messages as well, so they are told apart by their action. The last
    // switch request wins, and a message that is not JSON parses to an empty object and is passed
    // over.
    for (const QByteArray& sent : tunnel.messages)
        if (QJsonDocument::fromJson(sent).object().value(u"action"_s).toString() == u"switchServer")
            message = QJsonDocument::fromJson(sent).object();
    ASSERT_FALSE(message.isEmpty()) << "no switch was asked of the tunnel";
    // The link sent to the tunnel and the selection shown to the user must name the same server,
    // or the window would show a place the traffic does not go through.
    EXPECT_TRUE(linkMatchesServer(message.value(u"connection_string"_s).toString(), state.connectedServer()));
    EXPECT_FALSE(state.isSwitchingServer());
}

TEST_F(Scenarios, BackOnWiFiWithoutAnInPlaceSwitchTheTunnelReconnects)
{
    path.update({true, true, false});
    pass(1s);
    select([](const Server& s) { return s.isMobileBypass() && !s.crimeaOnly.value_or(false); });
    ASSERT_FALSE(connect());
    const int starts = tunnel.starts;
    // Set only after the first connect. Every message now gets an answer that does not confirm a
    // switch, so the session has to take the slower way of stopping and starting.
    tunnel.provider = [](const QByteArray&) { return std::optional(QByteArrayLiteral("no")); };

    path.update({true, false, false});
    pass(10s);
    EXPECT_FALSE(state.connectedServer()->isMobileBypass());
    // Exactly one start more: the reconnect must not be followed by a repair of the drop it caused
    // itself.
    EXPECT_EQ(tunnel.starts, starts + 1);
    EXPECT_EQ(state.status(), VPNStatus::connected);
    EXPECT_TRUE(linkMatchesServer(startedLink(startedConfigurations().size() - 1), state.connectedServer()));
    EXPECT_FALSE(state.isSwitchingServer());
}

// The service refuses a switch to a server that carries nothing with the error a start gets for it. The switch then
// takes the full reconnect, whose start the service fails the same way, and the user is told once that the server did
// not answer: the window never says connected on that server.
TEST_F(Scenarios, BackOnWiFiASwitchToAServerThatCarriesNothingEndsInTheOneAlert)
{
    path.update({true, true, false});
    pass(1s);
    select([](const Server& s) { return s.isMobileBypass() && !s.crimeaOnly.value_or(false); });
    ASSERT_FALSE(connect());
    const Error unreachable(u"TavikVPN"_s, 1002, u"The VPN server did not answer. Choose another server."_s);
    // The old provider is copied into the lambda before the assignment replaces it, so messages
    // other than the switch are still answered as before. Reading tunnel.provider inside the
    // lambda instead would make it call itself without end.
    tunnel.provider = [unreachable, answer = tunnel.provider](const QByteArray& message) {
        if (QJsonDocument::fromJson(message).object().value(u"action"_s).toString() == u"switchServer")
            throw unreachable;
        return answer(message);
    };
    // Set as the standing script and not as a list of next starts, so however many starts the
    // reconnect tries, they fail alike.
    tunnel.script = failing(1002);
    tunnel.script.disconnectError = unreachable;
    QList<VPNStatus> shown;
    // Records the whole course of the status, since a short "connected" in the middle would be
    // missed by a look at the end.
    QObject::connect(&state, &SessionState::statusChanged, [&] { shown.append(state.status()); });

    path.update({true, false, false});
    // Long enough for the refused switch, the reconnect and its retries to come to an end, so that
    // a second alert would have time to appear.
    pass(2min);
    ASSERT_TRUE(state.connectedServer());
    EXPECT_EQ(failures, QStringList {u"serverUnreachable"_s});
    EXPECT_EQ(alerts, QStringList {unreachable.description()});
    EXPECT_FALSE(shown.contains(VPNStatus::connected));
    EXPECT_EQ(state.status(), VPNStatus::error);
    EXPECT_FALSE(state.isSwitchingServer());
}

TEST_F(Scenarios, ADisconnectDuringAConnectEndsTheChain)
{
    select([](const Server& s) {
        return regularOn(s, ServerProtocol::hysteria2, u"GB"_s) && s.name.contains(u"London"_s);
    });
    FakeVPNTunnel::Script slow = failing(1002);
    // The first start is still undecided when the user disconnects two seconds in.
    slow.endAfter = 5s;
    tunnel.nextStarts = {slow};
    bool ended = false;
    // The manager and the flag are passed as arguments because a coroutine copies its parameters
    // into its own frame, whereas captures stay in the lambda object and have to outlive the
    // coroutine.
    auto pressed = [](VPNManager* session, bool* done) -> Task<> {
        try {
            co_await session->connect();
        } catch (const std::exception&) {
            // Whatever the connect ended with, it ended.
        }
        *done = true;
    };
    // The connect is not driven to its end here, so the test can act while it is still under way.
    auto connecting = pressed(&manager, &ended);
    pass(2s);
    ASSERT_EQ(tunnel.starts, 1);
    drive(manager.disconnect(u"disconnect button"_s));
    // Far longer than the five seconds of the scripted start. Only that one start has a script, so
    // a fallback would show up as a second start.
    pass(30s);
    EXPECT_TRUE(ended);
    EXPECT_EQ(tunnel.starts, 1) << "no fallback after the user's disconnect";
    EXPECT_TRUE(failures.isEmpty());
    EXPECT_EQ(state.status(), VPNStatus::disconnected);
    EXPECT_FALSE(state.session().isConnecting);
}

// While a connect fell back from one protocol to the next, the status said "disconnected" between the tries: the
// window said "Not protected", the tray offered Connect, and nothing could stop the attempt. A disconnect showed
// nothing until the service had answered.
TEST_F(Scenarios, TheStatusStaysConnectingThroughTheWholeChainUntilItEndsOrIsStopped)
{
    struct Case {
        const char* what;
        // The start during which the user disconnects; none lets the chain run to its end.
        int disconnectDuringStart;
        int starts;
        // The full sequence of published statuses. "Connecting" appears once however many
        // protocols are tried, because a chain that falls back must not publish anything in
        // between.
        QList<VPNStatus> shown;
    };
    using enum VPNStatus;
    for (const auto& [what, disconnectDuringStart, starts, shown] : {
             Case {"every try failing", 0, 4, {connecting, error}},
             Case {"a disconnect during the second protocol", 2, 2, {connecting, disconnecting, disconnected}},
             Case {"a disconnect during the LTE server", 4, 4, {connecting, disconnecting, disconnected}},
         }) {
        // Cases follow each other in one world, so the status left by the last one is reset, and
        // this is done before the recording starts so that the reset is not recorded.
        state.setStatus(disconnected);
        tunnel.starts = 0;
        failures.clear();
        select([](const Server& s) {
            return regularOn(s, ServerProtocol::hysteria2, u"NL"_s) && s.name.contains(u"Amsterdam"_s);
        });
        // Hysteria2, XHTTP, gRPC, then the first LTE server: each fails after a while.
        FakeVPNTunnel::Script slow = failing(1002);
        slow.endAfter = 3s;
        // Assigned anew for each case, which also discards the scripts left over when the case
        // before was stopped early: a disconnect in the second start leaves two unused.
        tunnel.nextStarts = {slow, slow, slow, slow};
        QList<VPNStatus> published;
        const QMetaObject::Connection recording
            = QObject::connect(&state, &SessionState::statusChanged, [&] { published.append(state.status()); });

        bool ended = false;
        auto pressed = [](VPNManager* session, bool* done) -> Task<> {
            try {
                co_await session->connect();
            } catch (const std::exception&) {
                // Whatever the connect ended with, it ended.
            }
            *done = true;
        };
        Task<> press = pressed(&manager, &ended);
        // Steps of 50 ms catch a start soon after it begins. The limit of 2000 turns is 100
        // virtual seconds, against about 12 for four starts of 3 seconds, so a chain that hangs
        // ends as a failed check and not as an endless loop.
        for (int waited = 0; !ended && waited < 2000; ++waited) {
            pass(50ms);
            if (disconnectDuringStart > 0 && tunnel.starts == disconnectDuringStart) {
                // Half a second into a start that takes three, so the disconnect meets a try in
                // progress and not the gap between two.
                pass(500ms);
                drive(manager.disconnect(VPNManager::disconnectButtonInitiator));
                break;
            }
        }
        // Lets the rest of the chain unwind, and gives a forbidden further start the time to show
        // itself.
        pass(30s);
        // The recorder refers to a list that lives for one turn of the loop, so it has to be
        // disconnected before the list is gone.
        QObject::disconnect(recording);
        EXPECT_TRUE(ended) << what;
        EXPECT_EQ(tunnel.starts, starts) << what;
        EXPECT_EQ(published, shown) << what;
        // The whole chain gives one alert when it runs out of tries, and none when the user ended
        // it.
        EXPECT_EQ(failures.size(), disconnectDuringStart > 0 ? 0 : 1) << what;
        EXPECT_FALSE(state.session().isConnecting) << what;
    }
}

TEST_F(Scenarios, ATunnelThatNeverComesUpIsStoppedAndReported)
{
    select([](const Server& s) { return s.isMobileBypass() && !s.crimeaOnly.value_or(false); });
    FakeVPNTunnel::Script stuck;
    // The tunnel neither comes up nor fails, so the connect can end only if the manager itself
    // gives up waiting. The virtual clock makes that wait cost no real time.
    stuck.end = FakeVPNTunnel::Script::End::staysConnecting;
    tunnel.script = stuck;
    const std::optional<Error> error = connect();
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->is(vpnManagerErrorDomain, disconnectedWhileStarting));
    pass(5s);
    // Giving up must also take the tunnel down; otherwise it could come up later behind a window
    // that shows an error.
    EXPECT_TRUE(tunnel.status() == TunnelStatus::disconnected || tunnel.status() == TunnelStatus::invalid);
    EXPECT_EQ(failures.size(), 1);
    EXPECT_EQ(state.status(), VPNStatus::error);
}

TEST_F(Scenarios, AConnectOverARunningTunnelWaitsForItsOwnTunnel)
{
    select([](const Server& s) { return s.isMobileBypass() && !s.crimeaOnly.value_or(false); });
    ASSERT_FALSE(connect());
    // The new start never comes up: the old tunnel's "connected" must not count for it.
    FakeVPNTunnel::Script stuck;
    // Given to the next start only, so it does not touch the tunnel that is already up.
    stuck.end = FakeVPNTunnel::Script::End::staysConnecting;
    tunnel.nextStarts = {stuck};
    const int stops = tunnel.stops;
    const std::optional<Error> error = connect();
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->is(vpnManagerErrorDomain, disconnectedWhileStarting));
    // Comparing with the count from before the second connect proves that the stop belongs to it.
    EXPECT_GT(tunnel.stops, stops) << "the running tunnel went down before the new start";
    EXPECT_EQ(failures.size(), 1);
    EXPECT_EQ(state.status(), VPNStatus::error);
}

TEST_F(Scenarios, SignOutWhileConnectedLeavesNoCredentialInTheSavedConfiguration)
{
    select([](const Server& s) { return regularOn(s, ServerProtocol::xhttp, u"SE"_s); });
    // With always-on the saved configuration also carries an on-demand rule, so there is more for
    // the sign-out to clear than the link.
    state.setAlwaysOnMode(true);
    ASSERT_FALSE(connect());
    drive(manager.signOut());
    pass(5s);
    EXPECT_EQ(state.status(), VPNStatus::disconnected);
    // The system's copy of the configuration outlives the session, so it has to be emptied along
    // with the link in the preferences.
    EXPECT_TRUE(tunnel.saved->providerConfiguration.isEmpty());
    EXPECT_FALSE(tunnel.saved->isOnDemandEnabled);
    EXPECT_FALSE(preferences.value(StoredLink::kConnectionString));
    EXPECT_EQ(tunnel.starts, 1);
}

TEST_F(Scenarios, SignOutTakesDownOnlyATunnelThatIsUpOrComingUp)
{
    select([](const Server& s) { return regularOn(s, ServerProtocol::xhttp, u"SE"_s); });
    ASSERT_FALSE(connect());
    // Removed so that the mark found after the sign-out can only have been written by it.
    group.store.remove(kStopMarkedByAppReason);
    drive(manager.signOut());
    EXPECT_EQ(tunnel.stops, 1);
    // The sign-out marks its stop as the application's own, with the reason a press of the
    // disconnect button gives, so the drop is not taken for an outside event and repaired.
    EXPECT_EQ(group.store.string(kStopMarkedByAppReason), u"disconnect button");

    // A failed connect leaves nothing to take down.
    FakeVPNTunnel::Script failing;
    failing.end = FakeVPNTunnel::Script::End::fails;
    // The selected server has fallbacks, and a single success among them would spoil the setup, so
    // there are failures enough for the whole chain.
    tunnel.nextStarts = {failing, failing, failing, failing, failing, failing};
    select([](const Server& s) { return regularOn(s, ServerProtocol::xhttp, u"SE"_s); });
    ASSERT_TRUE(connect());
    ASSERT_EQ(state.status(), VPNStatus::error);
    const int stops = tunnel.stops;
    group.store.remove(kStopMarkedByAppReason);
    drive(manager.signOut());
    pass(10s);
    // No stop and no mark: a stop reason written for a tunnel that is already down would be left
    // lying there to explain some later drop wrongly.
    EXPECT_EQ(tunnel.stops, stops);
    EXPECT_FALSE(group.store.value(kStopMarkedByAppReason));
    EXPECT_EQ(state.status(), VPNStatus::error);
}

TEST_F(Scenarios, ARestartOverARunningTunnelKeepsItsClockAndCounters)
{
    select([](const Server& s) { return regularOn(s, ServerProtocol::xhttp, u"SE"_s); });
    ASSERT_FALSE(connect());
    // The counts come from the tunnel itself, which keeps running while the application is
    // replaced.
    tunnel.up = 1000;
    tunnel.down = 5000;
    pass(11s);
    const double before = state.connectionTime();

    // A new run of the application finds the tunnel up.
    SessionState restarted {preferences, group, log};
    VPNManager again {platform(), stores(restarted), settings()};
    again.start();
    pass(2s);
    EXPECT_EQ(restarted.status(), VPNStatus::connected);
    // The connection time must carry on from the start of the tunnel. If it were counted from the
    // new start, it would be about 2 seconds, less than the value taken after the 11 seconds
    // above.
    EXPECT_GE(restarted.connectionTime(), before);
    // The provider's counts start again from zero in a new tunnel only; here they carry on under the saved base.
    EXPECT_GE(restarted.bytesDown(), 5000);
}

TEST_F(Scenarios, QueuedSessionEndsAreDeliveredAfterStart)
{
    // Queued after the fixture's own manager has started, as if an earlier run had ended before it
    // could deliver the record.
    savePendingSessionEnds({{42, 1.5, 2.5}}, group.suite());
    SessionState restarted {preferences, group, log};
    VPNManager again {platform(), stores(restarted), settings()};
    again.start();
    pass(5s);
    EXPECT_EQ(service.requestCount({"POST", u"/sessions/end"_s}), 1);
    // A delivered record has to leave the queue, or the next start would report the same end
    // again.
    EXPECT_TRUE(loadPendingSessionEnds(group.suite()).isEmpty());
}

} // namespace
