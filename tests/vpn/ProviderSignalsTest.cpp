// The provider's two signals, each acted on once per fresh stamp and only for the selected server, and the direct
// routing switch.
#include "VariantsFixture.h"
#include "support/FakeSystem.h"
#include "vpn/TunnelController.h"

using namespace tavik;
using namespace tavik::test;
using namespace Qt::StringLiterals;

namespace {

// Plays the tunnel provider, which leaves timestamps and a link in the group store, and checks
// what the application makes of them. The constructor selects a Hysteria server and marks the
// session connected, the state in which both signals count. A test then writes a stamp of a chosen
// age and calls the handler, directly or through a posted notification. The clock stands still
// unless a test moves it, so ages are exact, and the last stamp acted on is kept in the session to
// stop a repeat.
class ProviderSignalsTest : public VariantsTest {
protected:
    ProviderSignalsTest()
    {
        loadCatalogue();
        Server hysteria = visibleUnder(ProtocolPreference::automatic);
        // Upper case as some lists send it: still a Hysteria server.
        hysteria.transport = u"Hysteria"_s;
        state.setConnectedServer(hysteria);
        state.setStatus(VPNStatus::connected);
    }

    // Seconds since the epoch with the milliseconds as a fraction, the unit the stamps are written
    // in. Half-second ages such as 180.5 need the fraction.
    double now() const { return double(clock.now().toMSecsSinceEpoch()) / 1000; }
    void stampUDPBlocked(double age) { group.store.set(ProviderSignals::kUDPBlockedAt, now() - age); }
    void stampFallback(double age, const QString& link)
    {
        group.store.set(TunnelController::kProtocolFallbackAt, now() - age);
        group.store.set(TunnelController::kProtocolFallbackLink, link);
    }
    std::optional<QString> storedLink() const { return preferences.string(StoredLink::kConnectionString); }

    ProviderSignals providerSignals {state, variants, log, clock};
};

TEST_F(ProviderSignalsTest, ABlockedUDPStampIsShownOnlyWhileFresh)
{
    struct Case {
        double age;
        bool shown;
    };
    // The limit of 180 seconds is inclusive: 180 is shown and 180.5 is not. An age of -1 puts the
    // stamp one second in the future, which does not count as fresh, while a stamp of this very
    // moment does.
    for (const auto& [age, shown] : {Case {180, true}, Case {180.5, false}, Case {-1, false}, Case {0, true}}) {
        // Both the remembered stamp and the notice are cleared, so that a case is judged by its
        // own age and not by what the case before it left behind.
        state.session().lastShownUDPBlockAt = 0;
        state.setHysteriaUDPBlockedNotice(false);
        stampUDPBlocked(age);
        providerSignals.handleUDPBlockedSignal();
        EXPECT_EQ(state.hysteriaUDPBlockedNotice(), shown) << age;
        // Comparing doubles exactly works because the clock has not moved and the same subtraction
        // made the stamp. A stamp that was not shown must leave the zero, or it would count as
        // already used.
        EXPECT_EQ(state.session().lastShownUDPBlockAt, shown ? now() - age : 0) << age;
    }
    EXPECT_TRUE(logged().contains(u"net: This network seems to block UDP — suggested switching to an LTE server"_s));
}

TEST_F(ProviderSignalsTest, ABlockedUDPStampIsShownOnceAndWaitsForAConnection)
{
    stampUDPBlocked(10);
    state.setStatus(VPNStatus::disconnected);
    providerSignals.handleUDPBlockedSignal();
    EXPECT_FALSE(state.hysteriaUDPBlockedNotice());
    EXPECT_EQ(state.session().lastShownUDPBlockAt, 0) << "the same stamp is still shown once a connect starts";

    // No new stamp is written here. The one refused while disconnected must still be usable, and
    // connecting is enough to show it.
    state.setStatus(VPNStatus::connecting);
    providerSignals.handleUDPBlockedSignal();
    EXPECT_TRUE(state.hysteriaUDPBlockedNotice());

    // Dismissing the notice leaves the remembered stamp alone, so handling the signal again must
    // not bring the notice back.
    state.setHysteriaUDPBlockedNotice(false);
    providerSignals.handleUDPBlockedSignal();
    EXPECT_FALSE(state.hysteriaUDPBlockedNotice()) << "a stamp already shown";

    Server xhttp = baseRecord();
    state.setConnectedServer(xhttp);
    // A newer stamp, 5 seconds old instead of 10, so that the check against repeats cannot be what
    // keeps the notice away. Only the selected server's protocol can.
    stampUDPBlocked(5);
    providerSignals.handleUDPBlockedSignal();
    EXPECT_FALSE(state.hysteriaUDPBlockedNotice()) << "only a Hysteria server needs UDP";
}

TEST_F(ProviderSignalsTest, AProviderThatAlreadyLeftHysteriaIsAdoptedInsteadOfASuggestion)
{
    stampUDPBlocked(10);
    // Both stamps are fresh. The switch has to be looked at first: suggesting another server would
    // be pointless once the tunnel has moved to a protocol that does not need UDP.
    stampFallback(5, xhttpLink);
    providerSignals.handleUDPBlockedSignal();
    EXPECT_FALSE(state.hysteriaUDPBlockedNotice());
    EXPECT_EQ(state.connectedServer()->transport, std::nullopt) << "the node's XHTTP record is selected";
    EXPECT_EQ(storedLink(), xhttpLink);
}

TEST_F(ProviderSignalsTest, TheProvidersSwitchBecomesTheStoredLinkAndTheSelection)
{
    preferences.set(StoredLink::kConnectionString, hysteriaLink);
    preferences.set(StoredLink::kConnectionStringXhttp, xhttpLink);
    // Exactly two minutes, the oldest age still accepted; the test of stale switches uses 120.5
    // for the other side of the limit.
    stampFallback(120, xhttpLink);
    EXPECT_TRUE(providerSignals.applyTunnelProtocolFallback());

    EXPECT_EQ(transportsOf(state.connectedServer()), (QStringList {u"de-1"_s, u"-"_s}));
    EXPECT_EQ(state.session().protocolFallbackServerId, u"de-1"_s);
    EXPECT_EQ(state.session().lastAppliedProtocolFallbackAt, now() - 120);
    EXPECT_EQ(storedLink(), xhttpLink);
    EXPECT_EQ(preferences.string(StoredLink::kConnectionStringServerId), u"de-1"_s);
    // The XHTTP link has moved into the main slot, so the separate copy must go.
    EXPECT_FALSE(preferences.value(StoredLink::kConnectionStringXhttp));
    EXPECT_EQ(state.activeTransport(), u"XHTTP"_s);
    EXPECT_TRUE(logged().contains(u"switch: The tunnel switched itself to XHTTP for de-1"_s));

    // The same stamp again: in force, and nothing is written a second time.
    preferences.set(StoredLink::kConnectionString, u"changed since"_s);
    // The result says that the switch is in force, not that something was written. The changed
    // link serves as a marker: a second write would replace it with the XHTTP link.
    EXPECT_TRUE(providerSignals.applyTunnelProtocolFallback());
    EXPECT_EQ(storedLink(), u"changed since"_s);
}

TEST_F(ProviderSignalsTest, ASwitchWithinTheServersOwnProtocolKeepsTheSelection)
{
    QSignalSpy selections(&state, &SessionState::connectedServerChanged);
    // A transport that differs from the expected one, so that the last check can only pass if the
    // switch really updated it.
    state.setActiveTransport(u"TCP"_s);
    stampFallback(3, hysteriaLink);
    EXPECT_TRUE(providerSignals.applyTunnelProtocolFallback());
    EXPECT_EQ(selections.count(), 0);
    EXPECT_EQ(storedLink(), hysteriaLink);
    EXPECT_EQ(state.activeTransport(), u"Hysteria2"_s);
}

TEST_F(ProviderSignalsTest, AStaleOrForeignSwitchChangesNothing)
{
    preferences.set(StoredLink::kConnectionString, hysteriaLink);
    struct Case {
        const char* what;
        double age;
        QString link;
    };
    // The cases can share one session because a refused switch must leave no trace. The gRPC link
    // is fresh and well formed, but XHTTP is the variant that follows Hysteria2, so the link
    // matches neither the server nor its next protocol.
    for (const auto& [what, age, link] : {Case {"older than two minutes", 120.5, xhttpLink},
             Case {"no link beside the stamp", 3, QString()}, Case {"gRPC is not the next protocol", 3, grpcLink}}) {
        stampFallback(age, link);
        EXPECT_FALSE(providerSignals.applyTunnelProtocolFallback()) << what;
        EXPECT_EQ(storedLink(), hysteriaLink) << what;
        EXPECT_FALSE(state.session().protocolFallbackServerId) << what;
    }
    group.suiteAvailable = false;
    EXPECT_FALSE(providerSignals.applyTunnelProtocolFallback());
}

TEST_F(ProviderSignalsTest, TheNotificationsAreHandledLaterOnTheMainThread)
{
    FakeCrossProcessNotifications notifications;
    providerSignals.observe(notifications, u"tavik.udp-blocked"_s, u"tavik.protocol-fallback"_s);
    stampUDPBlocked(1);
    notifications.post(u"tavik.udp-blocked"_s);
    EXPECT_FALSE(state.hysteriaUDPBlockedNotice()) << "queued, not run inside the poster's call";
    // The handler was queued on the event loop, so it runs only here. Code that posts a
    // notification must not count on its effect when the post returns.
    QCoreApplication::processEvents();
    EXPECT_TRUE(state.hysteriaUDPBlockedNotice());

    // The stamp and the link are written before the unrelated name is posted. The link could be
    // adopted at once, so the check that follows proves that only the observed name sets it off.
    stampFallback(1, xhttpLink);
    notifications.post(u"tavik.something-else"_s);
    QCoreApplication::processEvents();
    EXPECT_NE(storedLink(), xhttpLink);
    notifications.post(u"tavik.protocol-fallback"_s);
    QCoreApplication::processEvents();
    EXPECT_EQ(storedLink(), xhttpLink);
}

TEST_F(ProviderSignalsTest, DirectRoutingChangesOnlyWhenTheSettingDoes)
{
    ASSERT_TRUE(group.suite());
    // Reads the store anew at each call, so the same helper can be used before and after a change.
    const auto storedRegion = [this] { return group.store.string(u"vpn_direct_country"_s); };
    EXPECT_TRUE(providerSignals.enableDirectRouting(DirectRoutingRegion::russia));
    EXPECT_EQ(group.store.boolean(u"vpn_geosite_split"_s), true);
    EXPECT_EQ(preferences.boolean(u"vpn_geosite_split"_s), true);
    EXPECT_EQ(storedRegion(), u"RU"_s);

    // With the key gone, a needless write would put it back and be seen. The region is still held
    // in the state, which is what the next call compares with.
    group.store.remove(u"vpn_direct_country"_s);
    EXPECT_FALSE(providerSignals.enableDirectRouting(DirectRoutingRegion::russia));
    EXPECT_FALSE(storedRegion()) << "nothing saved for the region already on";

    EXPECT_TRUE(providerSignals.enableDirectRouting(DirectRoutingRegion::belarus));
    EXPECT_EQ(storedRegion(), u"BY"_s);

    EXPECT_TRUE(providerSignals.disableDirectRouting());
    // The result tells whether the setting changed, so the second call in a row gives false.
    EXPECT_FALSE(providerSignals.disableDirectRouting());
    EXPECT_FALSE(state.domainSplitEnabled());
    EXPECT_EQ(state.directRoutingRegion(), DirectRoutingRegion::belarus);
    EXPECT_EQ(group.store.boolean(u"vpn_geosite_split"_s), false);
    EXPECT_EQ(storedRegion(), u"BY"_s) << "the region is kept for the next time";
}

} // namespace
