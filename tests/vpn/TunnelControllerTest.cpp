// The tunnel configuration the session keeps in the system, what a start writes into it, the waits and the stops.
#include "models/PendingSessionEnd.h"
#include "support/ConsoleLines.h"
#include "vpn/SessionErrors.h"
#include "vpn/SessionFixture.h"

#include <QJsonArray>

using namespace tavik;
using namespace tavik::test;
using namespace Qt::StringLiterals;

namespace {

// In these tests tunnel.saved stands for the copy the system holds, apart from what the controller
// keeps, and errors queued in the fake are met by later calls.
class TunnelControllerTest : public SessionTest {
protected:
    // A saved configuration is there and adopted.
    void loadSaved()
    {
        // A start needs an adopted configuration, so tests of a start call this first. A failed
        // ASSERT leaves this helper, not the test that called it.
        tunnel.saved = TunnelConfiguration {};
        drive(tunnelController.loadOrCreateTunnelManager({}));
        ASSERT_TRUE(tunnelController.hasConfiguration());
    }
    QJsonObject startWith(const QString& link)
    {
        // The result is read from the saved copy, so the checks also cover the save. Without a
        // saved configuration there is nothing to dereference; loadSaved() has to come first.
        drive(tunnelController.startTunnel(link, {}));
        return tunnel.saved->providerConfiguration;
    }
    Error failureOf(Task<> task)
    {
        try {
            drive(std::move(task));
        } catch (const Error& error) {
            return error;
        }
        // Ending without an error fails the test, but it runs on with an empty Error so that the
        // caller's next check has something to read.
        ADD_FAILURE() << "no error";
        return {};
    }

    const QString vless = u"vless://id@192.88.99.10:443?type=ws&security=tls&sni=nl.tavik.test#NL"_s;
};

TEST_F(TunnelControllerTest, MakesAConfigurationWhenTheSystemHasNone)
{
    state.setConnectedServer(server(u"nl-1"_s, u"192.88.99.10"_s));
    drive(tunnelController.loadOrCreateTunnelManager({}));
    pass(std::chrono::milliseconds(100));
    ASSERT_TRUE(tunnel.saved);
    EXPECT_EQ(tunnel.saved->localizedDescription, u"Tavik VPN");
    EXPECT_EQ(tunnel.saved->providerBundleIdentifier, u"test.tavik.vpn.PacketTunnel");
    EXPECT_EQ(tunnel.saved->serverAddress, u"192.88.99.10");
    EXPECT_TRUE(tunnel.saved->isEnabled);
    // The link is written by a start, so a configuration that was just made carries none.
    EXPECT_TRUE(tunnel.saved->providerConfiguration.isEmpty());
}

TEST_F(TunnelControllerTest, WithoutAConfigurationNothingStarts)
{
    tunnel.loadErrors.push_back(Error(u"NEVPNErrorDomain"_s, 5, u"unavailable"_s));
    // The load error must stay inside the controller, because drive() would throw it and end the
    // test here. What is left is a controller without a configuration.
    drive(tunnelController.loadOrCreateTunnelManager({}));
    EXPECT_FALSE(tunnelController.hasConfiguration());
    const Error error = failureOf(tunnelController.startTunnel(vless, {}));
    EXPECT_TRUE(error.is(vpnErrorDomain, -1));
    EXPECT_EQ(tunnel.starts, 0);
    // And the stops and waits have nothing to do.
    drive(tunnelController.disconnect(u"disconnect button"_s, {}));
    EXPECT_EQ(tunnel.stops, 0);
    drive(tunnelController.waitForStatus(TunnelStatus::connected, std::chrono::seconds(1), {}));
}

TEST_F(TunnelControllerTest, AStartWritesTheProviderConfigurationForTheLink)
{
    loadSaved();
    Server selected = server(u"nl-1"_s, u"192.88.99.10"_s);
    selected.name = u"Amsterdam"_s;
    state.setConnectedServer(selected);
    preferences.set(StoredLink::kCurrentKeyId, qint64(7));
    // Marks of an earlier fallback. A new start has to remove both from the store, as checked
    // below.
    group.store.set(TunnelController::kProtocolFallbackAt, 1.0);
    group.store.set(TunnelController::kProtocolFallbackLink, u"hy2://old"_s);
    resolver.answers.insert(u"api.tavik.test"_s, {QHostAddress(u"192.88.99.2"_s)});
    state.session().pendingConnectInitiator = u"user"_s;
    state.setAlwaysOnMode(true);

    const QJsonObject provider = startWith(vless);
    EXPECT_EQ(provider.value(u"connection_string"_s).toString(), vless);
    EXPECT_EQ(provider.value(u"transport"_s).toString(), u"vless");
    EXPECT_EQ(provider.value(u"server_ip"_s).toString(), u"192.88.99.10");
    EXPECT_EQ(provider.value(u"api_server_ip"_s).toString(), u"192.88.99.2");
    // Compared as a JSON value on purpose of strictness: toBool() would give false for a missing
    // key too, while this check needs the key to be there.
    EXPECT_EQ(provider.value(u"is_bypass"_s), QJsonValue(false));
    EXPECT_EQ(provider.value(u"session_key_id"_s).toInteger(), 7);
    EXPECT_EQ(provider.value(u"session_server_name"_s).toString(), u"Amsterdam");
    EXPECT_FALSE(provider.value(u"session_device_id"_s).toString().isEmpty());
    EXPECT_FALSE(provider.contains(u"fallback_connection_string"_s));
    EXPECT_FALSE(group.store.value(TunnelController::kProtocolFallbackAt));
    EXPECT_FALSE(group.store.value(TunnelController::kProtocolFallbackLink));
    EXPECT_EQ(tunnel.saved->serverAddress, u"192.88.99.10");
    // The rule comes from the always-on mode set above; a start writes it in the same
    // configuration as the link.
    EXPECT_TRUE(tunnel.saved->isOnDemandEnabled);
    EXPECT_EQ(tunnel.saved->onDemandRules, QList {OnDemandRule::connectOnAnyInterface});
    EXPECT_EQ(tunnel.startOptions.last().value(u"initiator"_s).toString(), u"user");
}

TEST_F(TunnelControllerTest, WithoutASelectionTheAddressIsTheAnyAddress)
{
    loadSaved();
    // A key id of 0 counts as none, so session_key_id is left out and not written as 0.
    preferences.set(StoredLink::kCurrentKeyId, qint64(0));
    const QJsonObject provider = startWith(vless);
    EXPECT_EQ(provider.value(u"server_ip"_s).toString(), u"0.0.0.0");
    EXPECT_EQ(provider.value(u"api_server_ip"_s).toString(), QString());
    EXPECT_FALSE(provider.contains(u"session_server_name"_s));
    EXPECT_FALSE(provider.contains(u"session_key_id"_s));
}

TEST_F(TunnelControllerTest, AStaleConfigurationIsReloadedAndSavedOnceMore)
{
    loadSaved();
    tunnel.saveErrors.push_back(Error(u"NEConfigurationErrorDomain"_s, 4, u"configuration is stale"_s));
    // The baseline is taken after loadSaved(), which loads as well. The start then loads twice,
    // the second time after the refused save, and reaches the tunnel once.
    const int loads = tunnel.loads;
    startWith(vless);
    EXPECT_EQ(tunnel.loads - loads, 2);
    EXPECT_EQ(tunnel.starts, 1);

    // A second refusal is not retried.
    tunnel.saveErrors = {
        Error(u"NEConfigurationErrorDomain"_s, 4, u"stale"_s), Error(u"NEConfigurationErrorDomain"_s, 4, u"stale"_s)};
    // Both saves are refused now, so the save's own error reaches the caller and starts keeps its
    // value of 1.
    EXPECT_TRUE(failureOf(tunnelController.startTunnel(vless, {})).is(u"NEConfigurationErrorDomain"_s, 4));
    EXPECT_EQ(tunnel.starts, 1);
}

TEST_F(TunnelControllerTest, AFailedStartSwitchesOnDemandOff)
{
    loadSaved();
    state.setAlwaysOnMode(true);
    FakeVPNTunnel::Script refused;
    refused.startError = Error(u"NEVPNErrorDomain"_s, 1, u"refused"_s);
    tunnel.nextStarts.push_back(refused);
    // The start is refused after always-on has asked for the rule. Left in the saved
    // configuration, the rule would let the system try to connect again by itself.
    EXPECT_TRUE(failureOf(tunnelController.startTunnel(vless, {})).is(u"NEVPNErrorDomain"_s, 1));
    EXPECT_FALSE(tunnel.saved->isOnDemandEnabled);
    EXPECT_TRUE(tunnel.saved->onDemandRules.isEmpty());
}

TEST_F(TunnelControllerTest, TheWaitForConnectedTellsADropFromASlowStart)
{
    loadSaved();
    using End = FakeVPNTunnel::Script::End;
    struct Case {
        End end;
        Duration endAfter;
        bool fails;
    };
    // The wait is given 15 seconds. Connecting at 2 s is in time and failing at 2 s is an error;
    // connecting at 20 s is late but falls within the grace that ends at 25 s.
    for (const auto& [end, endAfter, fails] : {
             Case {End::connects, std::chrono::seconds(2), false},
             Case {End::fails, std::chrono::seconds(2), true},
             // Still connecting when the time is up: ten more seconds of grace, then no error.
             Case {End::staysConnecting, Duration(0), false},
             Case {End::connects, std::chrono::seconds(20), false},
         }) {
        FakeVPNTunnel::Script script;
        script.end = end;
        script.endAfter = endAfter;
        tunnel.nextStarts.push_back(script);
        // Started on the fake directly, so the script alone decides the course and the controller
        // does nothing but wait.
        drive(tunnel.start({}, {}));
        bool failed = false;
        try {
            drive(tunnelController.waitForStatus(TunnelStatus::connected, std::chrono::seconds(15), {}));
        } catch (const Error& error) {
            EXPECT_TRUE(error.is(vpnManagerErrorDomain, disconnectedWhileStarting));
            failed = true;
        }
        EXPECT_EQ(failed, fails) << int(end);
        // Brings the tunnel down so that the next case does not find it connected or still
        // connecting.
        tunnel.drop();
    }
}

TEST_F(TunnelControllerTest, ADownTunnelBeforeItWasSeenComingUpKeepsTheWaitGoing)
{
    loadSaved();
    FakeVPNTunnel::Script late;
    // For the first three seconds the status is still disconnected. The wait may take that for a
    // drop only after it has seen the tunnel coming up, or it would fail at once.
    late.connectingAfter = std::chrono::seconds(3);
    tunnel.nextStarts.push_back(late);
    drive(tunnel.start({}, {}));
    EXPECT_EQ(tunnel.status(), TunnelStatus::disconnected);
    drive(tunnelController.waitForStatus(TunnelStatus::connected, std::chrono::seconds(15), {}));
    EXPECT_EQ(tunnel.status(), TunnelStatus::connected);
}

TEST_F(TunnelControllerTest, ADisconnectEndsTheSessionEvenWhenTheSaveFails)
{
    loadSaved();
    drive(tunnel.start({}, {}));
    pass(std::chrono::seconds(1));
    // Every value set here differs from what the disconnect should leave, so the zeros and empty
    // fields below show a real reset.
    state.setStatus(VPNStatus::connected);
    state.setBytes(10, 20);
    state.setConnectionTime(42);
    state.session().startTime = clock.now();
    state.session().autoReconnectAttempts = 2;
    tunnel.saveErrors.push_back(Error(u"NEVPNErrorDomain"_s, 5, u"no"_s));

    ConsoleLines console;
    // A refused save must not surface here: drive() would throw the error, and a console line
    // would fail the check that follows.
    drive(tunnelController.disconnect(u"disconnect button"_s, {}));
    EXPECT_TRUE(console.lines.isEmpty()) << console.lines.join(u'\n').toStdString();
    EXPECT_EQ(state.status(), VPNStatus::disconnected);
    EXPECT_EQ(state.bytesTransferred(), 0);
    EXPECT_EQ(state.connectionTime(), 0);
    EXPECT_FALSE(state.session().startTime);
    // Marks the coming drop as wanted by the app.
    EXPECT_TRUE(state.session().expectedDisconnect);
    EXPECT_EQ(state.session().autoReconnectAttempts, 0);
    EXPECT_EQ(tunnel.stops, 1);
    EXPECT_EQ(group.store.string(kStopMarkedByAppReason), u"disconnect button");
    // The stop has been asked for, but the tunnel may take time to go down; the status is checked
    // after this wait.
    drive(tunnelController.waitUntilDisconnected(std::chrono::seconds(3), {}));
    EXPECT_EQ(tunnel.status(), TunnelStatus::disconnected);

    // Switching the rule off says the one line it always says, whatever became of the save.
    tunnel.saveErrors.push_back(Error(u"NEVPNErrorDomain"_s, 5, u"no"_s));
    drive(tunnelController.disableOnDemand({}));
    EXPECT_EQ(console.lines, QStringList {u"🔕 On-demand отключён (предотвращение зацикливания)"_s});
}

TEST_F(TunnelControllerTest, AStopFromTheSystemIsCleanedUp)
{
    loadSaved();
    drive(tunnel.start({}, {}));
    pass(std::chrono::seconds(1));
    group.store.set(TunnelController::kStopFromSystemAt, 1.0e9);
    const int saves = tunnel.saves;
    // The stamp makes the controller treat the stop like one of its own: it stops the tunnel,
    // resets the session and stores the reason app, then removes the stamp.
    drive(tunnelController.handleStopFromSystemIfNeeded({}));
    // On-demand was off already: nothing to save.
    EXPECT_EQ(tunnel.saves, saves);
    EXPECT_FALSE(group.store.value(TunnelController::kStopFromSystemAt));
    EXPECT_EQ(tunnel.stops, 1);
    EXPECT_EQ(group.store.string(kStopMarkedByAppReason), u"app");
    EXPECT_TRUE(state.session().expectedDisconnect);
    EXPECT_EQ(state.status(), VPNStatus::disconnected);

    // A stamp of 0 is no stamp.
    group.store.set(TunnelController::kStopFromSystemAt, 0.0);
    drive(tunnelController.handleStopFromSystemIfNeeded({}));
    // This tests whether a value is present, not its number, so the stored 0.0 passes. It shows
    // that the handler returned without removing it.
    EXPECT_TRUE(group.store.value(TunnelController::kStopFromSystemAt));
}

TEST_F(TunnelControllerTest, AlwaysOnReachesTheSavedRuleWithRetries)
{
    loadSaved();
    state.setAlwaysOnMode(true);
    // Two loads are refused, so the rule can reach the saved configuration on the third try at the
    // earliest.
    tunnel.loadErrors = {Error(u"NEVPNErrorDomain"_s, 5, u"busy"_s), Error(u"NEVPNErrorDomain"_s, 5, u"busy"_s)};
    drive(tunnelController.applyOnDemandPreference({}));
    EXPECT_TRUE(tunnel.saved->isOnDemandEnabled);
    // Already in force: no save.
    const int saves = tunnel.saves;
    drive(tunnelController.applyOnDemandPreference({}));
    EXPECT_EQ(tunnel.saves, saves);
}

TEST_F(TunnelControllerTest, SignOutLeavesNoLinkOrRuleInTheSavedConfiguration)
{
    loadSaved();
    state.setAlwaysOnMode(true);
    startWith(vless);
    // Without a link in place first, the empty configuration after signing out would prove
    // nothing.
    ASSERT_FALSE(tunnel.saved->providerConfiguration.isEmpty());
    drive(tunnelController.forgetAccount({}));
    EXPECT_TRUE(tunnel.saved->providerConfiguration.isEmpty());
    EXPECT_FALSE(tunnel.saved->isOnDemandEnabled);
}

TEST_F(TunnelControllerTest, ProviderMessagesNeedATunnelAndAnAnswer)
{
    // With no configuration loaded there is no one to ask, and the result is empty instead of an
    // error.
    EXPECT_FALSE(drive(tunnelController.sendProviderMessage("getStats", {})));
    loadSaved();
    tunnel.up = 5;
    // The loaded configuration is enough for an answer, though no start was made. The bytes come
    // back as the provider sent them.
    EXPECT_EQ(drive(tunnelController.sendProviderMessage("getStats", {})), QByteArray(R"({"down":0,"up":5})"));
    tunnel.refuseMessages = true;
    // A refused message looks the same to the caller as a missing tunnel: an empty result and no
    // exception.
    EXPECT_FALSE(drive(tunnelController.sendProviderMessage("getStats", {})));
}

} // namespace
