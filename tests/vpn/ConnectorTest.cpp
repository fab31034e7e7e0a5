// The connect request, its gates, the attempt and its fallbacks, against the real tunnel controller over the
// scriptable tunnel: what is started, what the user is told, and what a disconnect in the middle leaves behind.
#include "ConnectorFixture.h"
#include "base/Localization.h"
#include "models/SubscriptionAutoEntry.h"

using namespace tavik;
using namespace tavik::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using End = FakeVPNTunnel::Script::End;

// Adds scripting to the fixture: how the next starts end, what the provider answers to a request
// for counters, and how to bring the tunnel down between two rounds of a loop.
class Connecting : public ConnectorTest {
protected:
    // A catalogue without LTE bypass servers, so that a failure on a regular server is reported.
    void withoutBypassServers()
    {
        // The same regular servers as in the fixture, minus the two LTE entries. With those
        // present, a failing regular server would move on to LTE 1 and the failure would not reach
        // the user.
        answerServers({serverJson(u"de-1"_s, {}, u"de-1"_s, nodeHost),
            serverJson(u"de-1-hy"_s, u"hysteria"_s, u"de-1"_s, nodeHost),
            serverJson(u"de-1-grpc"_s, u"grpc"_s, u"de-1"_s, nodeHost),
            serverJson(u"nl-1"_s, {}, {}, u"192.88.99.11"_s)});
        ASSERT_TRUE(drive(catalogue.refresh()));
    }
    void startsWith(QList<End> ends)
    {
        // Each scripted start is a copy of the default script as it is now, with another end.
        // Later changes to system.script do not reach these copies; they apply to the starts that
        // come after the queue is used up.
        for (const End end : ends) {
            FakeVPNTunnel::Script script = system.script;
            script.end = end;
            system.nextStarts.push_back(script);
        }
    }
    // The link the last start wrote into the provider configuration, found by the text only it contains.
    bool lastStartCarries(const QString& fragment) const
    {
        // The whole provider configuration is searched as text, so the check does not depend on
        // the key that holds the link. Nothing saved yet gives false.
        return system.saved && QJsonDocument(system.saved->providerConfiguration).toJson().contains(fragment.toUtf8());
    }
    void disconnect()
    {
        drive(tunnel.disconnect(u"test"_s, {}));
        // Asking for a disconnect does not mean the tunnel is already down. Tests that connect
        // again in a loop need it down first, or the next connect would begin by stopping this
        // one.
        drive(tunnel.waitUntilDisconnected(3s, {}));
    }
    // Counters that grow by the step at every "getStats" after the first; none from the given call on.
    void downloadsBetweenSamples(quint64 step, int missingFrom = 0)
    {
        // The counter sits behind a shared pointer, so copies of the handler go on counting
        // together.
        system.provider = [this, step, missingFrom, calls = std::make_shared<int>(0)](
                              const QByteArray& message) -> std::optional<QByteArray> {
            // Other messages get an empty reply rather than none, so that only the counters can go
            // missing.
            if (message != "getStats")
                return QByteArray();
            ++*calls;
            if (missingFrom > 0 && *calls >= missingFrom)
                return std::nullopt;
            // The first sample is 1000 and the second 1000 + step, so the growth between the two
            // is exactly the step. With missingFrom = 2 the first sample is answered and the
            // second is not, which leaves no difference to work out.
            system.down = 1000 + quint64(*calls - 1) * step;
            return QJsonDocument(QJsonObject {{u"up"_s, 0}, {u"down"_s, qint64(system.down)}}).toJson();
        };
    }
    bool isConnecting() const { return state.session().isConnecting; }
};

// ---- The gates ----

TEST_F(Connecting, ASecondRequestIsRefusedButNamesWhoAskedForTheConnection)
{
    select(node(), hysteriaLink);
    // Without a cached status the connect has to wait for the profile, which takes 1 s here. That
    // holds the first request open while the second arrives.
    preferences.remove(Connector::kCachedSubscriptionStatus);
    profileAnswer = profileWith(u"active"_s, 1s);
    // The task runs up to its first wait as soon as it is created, so the guard is set before
    // anything drives it.
    Task<> first = connector.connect(Connector::userInitiator);
    ASSERT_TRUE(isConnecting());

    // The refused request returns without an error and starts nothing, but its initiator replaces
    // the first one's. The single start is therefore reported under the fallback's name.
    drive(connector.connect(ServerSwitcher::fallbackInitiator));
    EXPECT_TRUE(isConnecting()) << "the first request goes on";
    drive(std::move(first));
    EXPECT_EQ(startedInitiators(), QStringList {ServerSwitcher::fallbackInitiator});
    EXPECT_FALSE(isConnecting());
}

TEST_F(Connecting, AnExtensionAwaitingApprovalOpensItsSettingsAndLeavesNoGuard)
{
    select(node(), hysteriaLink);
    extension.outcome = ExtensionActivation::Outcome::awaitingApproval;
    QSignalSpy settings(&activator, &SystemExtensionActivator::settingsPageRequested);

    const Error error = failure(connector.connect(Connector::userInitiator));
    EXPECT_TRUE(error.is(systemExtensionErrorDomain, qint64(SystemExtensionActivationError::awaitingUserApproval)))
        << error.debugText().toStdString();
    EXPECT_EQ(settings.count(), 1);
    ASSERT_EQ(failures.count(), 1);
    // The user gets the kind of failure and the error's description, which fills both remaining
    // arguments.
    EXPECT_EQ(failures.at(0), (QVariantList {u"extensionUnavailable"_s, error.description(), error.description()}));
    EXPECT_TRUE(logged(LogCategory::error).contains(u"System extension not ready: "_s + error.description()));
    EXPECT_EQ(state.status(), VPNStatus::disconnected);
    EXPECT_EQ(system.starts, 0);

    // The same connector is used again, so a guard left set by the failed request would make this
    // connect return with no start.
    extension.outcome = ExtensionActivation::Outcome::activated;
    connect();
    EXPECT_EQ(system.starts, 1) << "the failed gate left nothing that refuses the next request";
}

// Only the user's own connect forgets the fallbacks the session made by itself; it happens before any gate.
TEST_F(Connecting, AUserConnectGoesBackFromTheSessionsOwnFallbacks)
{
    // Every connect here ends at the extension gate, so whatever changed in the state was changed
    // before that gate.
    extension.outcome = ExtensionActivation::Outcome::awaitingApproval;
    // A stand-alone copy under the automatic entry's id; just the id matters for the checks below.
    Server automatic = bypass(2);
    automatic.id = kAutoLteServerId;
    struct Case {
        const char* what;
        QString initiator;
        Server selected;
        QString selectedAfter;
        bool forgotten;
    };
    // A user connect on lte-1 with a remembered automatic entry goes back to auto-lte and clears
    // both marks. On de-1 the marks are cleared too, but the selection stays, because the user has
    // chosen a regular server since. A reconnection by the session keeps lte-1 and both marks.
    for (const auto& [what, initiator, selected, selectedAfter, forgotten] : {
             Case {"on a separate LTE entry", Connector::userInitiator, bypass(1), u"auto-lte"_s, true},
             Case {"on the automatic entry itself", Connector::userInitiator, automatic, u"auto-lte"_s, true},
             Case {"on a regular server", Connector::userInitiator, node(), u"de-1"_s, true},
             Case {"a reconnection by the session", ServerSwitcher::fallbackInitiator, bypass(1), u"lte-1"_s, false},
         }) {
        // All three values are set again in each round, since the round before may have cleared or
        // replaced them.
        state.setConnectedServer(selected);
        state.session().autoLTEFallbackFrom = automatic;
        state.session().protocolFallbackServerId = u"de-1"_s;
        EXPECT_THROW(drive(connector.connect(initiator)), Error) << what;
        EXPECT_EQ(state.connectedServer()->id, selectedAfter) << what;
        EXPECT_EQ(!state.session().autoLTEFallbackFrom, forgotten) << what;
        EXPECT_EQ(!state.session().protocolFallbackServerId, forgotten) << what;
    }
}

TEST_F(Connecting, ARequestWaitingForTheExtensionRefusesASecondOne)
{
    select(node(), hysteriaLink);
    // The first request is held inside the activation, before any tunnel start. The second must
    // already be refused there, so the guard has to be set ahead of this gate and not after it.
    extension.pause = 2s;
    Task<> first = connector.connect(Connector::userInitiator);
    drive(connector.connect(Connector::userInitiator));
    EXPECT_EQ(system.starts, 0) << "the second request returned at the guard";
    drive(std::move(first));
    EXPECT_EQ(system.starts, 1);
    EXPECT_FALSE(isConnecting());
}

// One row of the subscription gate. An empty cached means that no status is stored; cachedAfter is
// what the preferences must hold when the request is over, whether or not a tunnel started.
struct GateCase {
    const char* what;
    std::optional<QString> cached;
    HttpBehaviour profile;
    bool starts;
    std::optional<QString> cachedAfter;
};

// GoogleTest finds this by argument-dependent lookup and prints the description of a failing case
// instead of its bytes.
void PrintTo(const GateCase& gate, std::ostream* out)
{
    *out << gate.what;
}

class SubscriptionGate : public Connecting, public ::testing::WithParamInterface<GateCase> { };

TEST_P(SubscriptionGate, DecidesWhetherATunnelStarts)
{
    const GateCase& gate = GetParam();
    select(node(), hysteriaLink);
    if (gate.cached)
        preferences.set(Connector::kCachedSubscriptionStatus, *gate.cached);
    else
        preferences.remove(Connector::kCachedSubscriptionStatus);
    profileAnswer = gate.profile;

    // A refused subscription does not throw: connect() returns normally in every row, and the
    // refusal shows in the missing start and the expired signal.
    connect();
    EXPECT_EQ(system.starts, gate.starts ? 1 : 0);
    EXPECT_EQ(preferences.string(Connector::kCachedSubscriptionStatus), gate.cachedAfter);
    // The signal must appear exactly when nothing was started, so a connect that goes on may not
    // warn the user either.
    EXPECT_EQ(expired.isEmpty(), gate.starts);
    if (!gate.starts)
        EXPECT_EQ(state.status(), VPNStatus::disconnected);
    EXPECT_FALSE(isConnecting());
}

// The profile's status is written to the cache, with "expired" stored as "none". The 403 carries
// no profile, so "active-soon" stays as it was, and so does "expired" when there is no network.
// The hanging profile shows that a cached trial does not wait for an answer. The descriptions
// contain spaces and punctuation, which test names may not, so the cases are named by index.
INSTANTIATE_TEST_SUITE_P(Cases, SubscriptionGate,
    ::testing::Values(
        GateCase {"a trusted trial does not wait for the profile", u"trial"_s, HttpBehaviour::hang(), true, u"trial"_s},
        GateCase {"no profile without a network: the cache is not trusted, but the connect goes on", u"expired"_s,
            HttpBehaviour::fail(URLError::notConnectedToInternet), true, u"expired"_s},
        GateCase {
            "no subscription at all is not an expired one", std::nullopt, profileWith(u"none"_s), true, u"none"_s},
        GateCase {"an expired profile stops the connect, and counts as no subscription", std::nullopt,
            profileWith(u"expired"_s), false, u"none"_s},
        GateCase {"so does the service's refusal", u"active-soon"_s,
            HttpBehaviour::answer(403, R"({"message":"expired","error":{"code":"SUBSCRIPTION_EXPIRED"}})"), false,
            u"active-soon"_s}),
    [](const auto& info) { return std::to_string(info.index); });

TEST_F(Connecting, TheStoredLinkIsUsedAsItIsOnlyWhenItBelongsToTheSelection)
{
    // Differs from the subscription's Hysteria2 link in its sni alone, so the sni in the saved
    // configuration shows whether the stored link or a fresh one was started.
    const QString storedEarlier = u"hysteria2://secret@192.88.99.10:443?sni=earlier.tavik.test#DE"_s;
    struct Case {
        const char* what;
        std::optional<QString> owner;
        std::optional<QString> lastConfigured;
        bool usedAsItIs;
    };
    // The stored link is taken as it is in the first row alone, where owner and last configured
    // server both equal the selected de-1. One mismatch, or no recorded owner, is enough to have
    // it replaced by the subscription's link.
    for (const auto& [what, owner, lastConfigured, usedAsItIs] : {
             Case {"stored and configured for it", u"de-1"_s, u"de-1"_s, true},
             Case {"configured for another server since", u"de-1"_s, u"lte-1"_s, false},
             Case {"stored for another server", u"lte-1"_s, u"de-1"_s, false},
             Case {"no owner recorded while a server is selected", std::nullopt, u"de-1"_s, false},
         }) {
        state.setConnectedServer(node());
        // Written key by key and not through select(), which would make owner and last configured
        // server agree.
        preferences.set(StoredLink::kConnectionString, storedEarlier);
        if (owner)
            preferences.set(StoredLink::kConnectionStringServerId, *owner);
        else
            preferences.remove(StoredLink::kConnectionStringServerId);
        state.bookkeeping().lastConfiguredServerId = lastConfigured;
        connect();
        EXPECT_EQ(lastStartCarries(u"sni=earlier.tavik.test"_s), usedAsItIs) << what;
        EXPECT_EQ(lastStartCarries(u"sni=de.tavik.test"_s), !usedAsItIs) << what;
        disconnect();
    }
}

TEST_F(Connecting, NoStoredLinkIsRefreshedFirst)
{
    // Selected without a link, so the connect has to fetch one before it can start. It takes the
    // node's Hysteria2 link, the protocol under which the list shows de-1.
    state.setConnectedServer(node());
    connect();
    EXPECT_EQ(system.starts, 1);
    EXPECT_TRUE(lastStartCarries(u"sni=de.tavik.test"_s));
    EXPECT_EQ(state.activeTransport(), u"Hysteria2"_s);
}

TEST(TransportLabel, NamesTheTransportOfALink)
{
    struct Case {
        QString link;
        QString label;
    };
    // The scheme is decided first: a Hysteria2 link stays Hysteria2 even with type=grpc, and an
    // automatic link is "Auto" unless it names a type. Upper case is accepted in HY2 and GRPC but
    // not in XHTTP, which ends up as TCP, the label for whatever matches nothing else.
    for (const auto& [link, label] : {
             Case {u"tavik-auto://lte"_s, u"Auto"_s},
             Case {u"tavik-auto://wifi"_s, u"Auto"_s},
             Case {u"tavik-auto://lte2?type=xhttp"_s, u"XHTTP"_s},
             Case {u"HY2://secret@h:443"_s, u"Hysteria2"_s},
             Case {u"hysteria2://secret@h:443?type=grpc"_s, u"Hysteria2"_s},
             Case {u"vless://u@h:443?type=GRPC&serviceName=g"_s, u"gRPC"_s},
             Case {u"vless://u@h:443?type=splithttp"_s, u"XHTTP"_s},
             Case {u"vless://u@h:443?type=XHTTP"_s, u"TCP"_s},
             Case {u"vless://u@h:443?security=reality&flow=xtls-rprx-vision"_s, u"TCP"_s},
         })
        EXPECT_EQ(transportLabel(link), label) << link.toStdString();
}

// ---- The post-connect check ----

TEST_F(Connecting, TcpModeTakesATunnelThatIsUpUnlessAFallbackCouldDoBetter)
{
    struct Case {
        VPNConnectionMode mode;
        bool probed;
    };
    for (const auto& [mode, probed] :
        {Case {VPNConnectionMode::tcp, false}, Case {VPNConnectionMode::automatic, true}}) {
        // Both records grow over the whole test, so the second round would otherwise see the first
        // round's requests.
        http.sent.clear();
        system.messages.clear();
        state.setConnectionMode(mode);
        // The server has a single protocol, so the fallback that could do better in automatic mode
        // is the move to an LTE server.
        select(plain(), plainLink);
        connect();
        EXPECT_EQ(probeRequests() > 0, probed) << rawValue(mode).toStdString();
        // The traffic counters are read just to judge a failed probe, so they must not be asked
        // for when no probe runs.
        EXPECT_EQ(providerMessages("getStats") > 0, probed) << rawValue(mode).toStdString();
        EXPECT_EQ(system.status(), TunnelStatus::connected);
        disconnect();
    }
}

TEST_F(Connecting, AFailedProbeIsForgivenWhenEnoughCameThroughMeanwhile)
{
    select(plain(), plainLink);
    internetThroughTunnel = false;
    // With these flags a probe that is not forgiven comes back as an error instead of leading to a
    // fallback or a message, so the outcome of attempt() shows the verdict directly.
    const Connector::Flags strict {
        .allowProtocolFallback = false, .requireWorkingTunnel = true, .passFailureToCaller = true};

    // Exactly 64 KB: the samples are 1000 and 66,536, and their difference of 65,536 just reaches
    // the limit.
    downloadsBetweenSamples(65'536);
    drive(attempt(strict));
    EXPECT_TRUE(logged(LogCategory::net)
            .contains(u"Post-connect check failed, but 64 KB came through the tunnel meanwhile — it works, "
                      u"staying on XHTTP"_s));

    struct Case {
        const char* what;
        quint64 step;
        int missingFrom;
    };
    // A growth of 65,535 bytes misses the limit by one. In the other row the growth would be
    // ample, but the second sample is not answered, and an unknown amount must not count as
    // traffic.
    for (const auto& [what, step, missingFrom] :
        {Case {"a byte short", 65'535, 0}, Case {"no second sample", 1'000'000, 2}}) {
        // Brings down the tunnel that the forgiven attempt kept up, and ends whatever the previous
        // row left.
        disconnect();
        downloadsBetweenSamples(step, missingFrom);
        EXPECT_EQ(failure(attempt(strict)).code(), noInternetThroughTunnel) << what;
    }
}

TEST_F(Connecting, AFailedProbeIsForgivenWhenTheAppLeftTheForeground)
{
    select(plain(), plainLink);
    internetThroughTunnel = false;
    appActive = false;
    // The same flags turn a failed probe into an error while the app is active. Here drive() must
    // return without one, because a probe cut short in the background says nothing about the
    // tunnel.
    drive(attempt({.allowProtocolFallback = false, .requireWorkingTunnel = true, .passFailureToCaller = true}));
    EXPECT_TRUE(logged(LogCategory::net)
            .contains(u"Post-connect check was interrupted: the app went to the background — staying on XHTTP"_s));
}

TEST_F(Connecting, WithNothingToFallBackToATunnelThatIsUpIsKeptAndWatched)
{
    select(plain(), plainLink);
    internetThroughTunnel = false;
    connect();
    EXPECT_EQ(system.starts, 1);
    EXPECT_EQ(system.status(), TunnelStatus::connected);
    // The request ends as a success for the user, but the provider is told once that the probe
    // failed.
    EXPECT_EQ(providerMessages("connectivityProbeFailed"), 1);
    EXPECT_TRUE(failures.isEmpty());
}

TEST_F(Connecting, AFailedProbeMovesToTheNextProtocolUnlessTheTunnelAlreadyDid)
{
    internetThroughTunnel = false;
    // The provider moves itself to XHTTP as soon as it is up: after the start, which clears the old stamp.
    bool providerSwitches = true;
    // Plays the provider's part from outside: once the tunnel is connected, it leaves a time stamp
    // and the new link in the shared store, where the controller looks for them.
    QObject::connect(&system, &VPNTunnel::statusDidChange, &system, [&] {
        if (providerSwitches && system.status() == TunnelStatus::connected) {
            // Seconds with a fraction, taken from the virtual clock so that the stamp fits the
            // times the code under test sees.
            group.store.set(TunnelController::kProtocolFallbackAt, double(clock.now().toMSecsSinceEpoch()) / 1000);
            group.store.set(TunnelController::kProtocolFallbackLink, xhttpLink);
        }
    });
    select(node(), hysteriaLink);
    connect();
    EXPECT_EQ(system.starts, 1);
    // XHTTP is the node's plain entry, so an empty transport stands for it, while Hysteria2 and
    // gRPC are named.
    EXPECT_EQ(state.connectedServer()->transport, std::nullopt) << "the provider's switch was adopted";
    EXPECT_EQ(state.activeTransport(), u"XHTTP"_s);

    disconnect();
    // The first half's stamp is still in the store. The new start clears it, so this time the
    // connector finds no switch to adopt and has to make the move itself.
    providerSwitches = false;
    select(node(), hysteriaLink);
    connect();
    // One start from the first half and two from this one. The chain ends at XHTTP although its
    // probe fails as well: gRPC is not offered here, and a tunnel that is up is kept when nothing
    // is left to try.
    EXPECT_EQ(system.starts, 3) << "Hysteria2, then XHTTP";
    EXPECT_EQ(state.session().protocolFallbackServerId, u"de-1"_s);
    EXPECT_EQ(state.connectedServer()->transport, std::nullopt);
    EXPECT_TRUE(failures.isEmpty());
}

// ---- The fallback chain ----

TEST_F(Connecting, EveryProtocolFailingIsReportedOnceWithTheLastError)
{
    // Leaves the three protocols as the whole chain, so the last failure has to be reported.
    withoutBypassServers();
    offerGrpc();
    startsWith({End::fails, End::fails});
    const Error refused(vpnErrorDomain, 2, u"The tunnel could not be started"_s);
    // Set after startsWith() has copied the script, so it reaches the third start alone. The first
    // two fail with the controller's own -3 and the last with this error, which makes it visible
    // which of them is reported.
    system.script.startError = refused;
    select(node(), hysteriaLink);

    const Error error = failure(connector.connect(Connector::userInitiator));
    EXPECT_EQ(system.starts, 3);
    // The caller gets the same error as the user, so the last failure is both shown and thrown.
    EXPECT_EQ(error, refused) << error.debugText().toStdString();
    ASSERT_EQ(failures.count(), 1);
    EXPECT_EQ(failures.at(0), (QVariantList {u"vpnConfigurationFailed"_s, refused.description(), QString()}));
    // One line for each move and none for the final failure, which goes to the error log instead.
    EXPECT_EQ(logged(LogCategory::switching),
        (QStringList {u"Hysteria2 did not work (VPNManager -3) → trying XHTTP for de-1"_s,
            u"XHTTP did not work (VPNManager -3) → trying gRPC for de-1"_s}));
    EXPECT_EQ(logged(LogCategory::error),
        QStringList {u"Connection failed: vpnConfigurationFailed (error VPN 2, disconnect none)"_s});
    // The fallback's marks stay after the failure: the selection remains on gRPC, the last
    // protocol tried, until a connect by the user forgets them.
    EXPECT_EQ(state.session().protocolFallbackServerId, u"de-1"_s);
    EXPECT_EQ(state.connectedServer()->transport, u"grpc"_s);
    EXPECT_EQ(state.session().pendingConnectInitiator, u"protocol fallback (XHTTP → gRPC)"_s);
    EXPECT_EQ(state.status(), VPNStatus::error);
    EXPECT_FALSE(isConnecting());
}

TEST_F(Connecting, ARegularServerThatFailsMovesToTheFirstLTEServer)
{
    for (const bool cellular : {false, true}) {
        state.setOnCellular(cellular);
        // Reset in each round, because the check below expects the mark to be set on a cellular
        // network and left alone on any other.
        state.setCellularDegraded(false);
        // In each round the regular server fails and LTE 1 connects, which makes two starts a
        // round and four in all.
        startsWith({End::fails, End::connects});
        select(plain(), plainLink);
        connect();
        EXPECT_EQ(state.connectedServer()->id, u"lte-1"_s) << cellular;
        EXPECT_EQ(state.session().pendingConnectInitiator, u"fallback to the LTE server"_s) << cellular;
        EXPECT_TRUE(logged(LogCategory::switching)
                .contains(u"Regular server is not coping → switching to the LTE server: LTE 1"_s));
        EXPECT_EQ(state.cellularDegraded(), cellular);
        EXPECT_TRUE(failures.isEmpty());
        disconnect();
    }
    EXPECT_EQ(system.starts, 4);
    // The observations are not yet among the sent requests when the connect returns; time and the
    // event loop have to move on first.
    clock.advance(5s);
    QCoreApplication::processEvents();
    // One entry per round, both from LTE 1. The failed starts of the regular server add none, as
    // observations are about LTE servers.
    EXPECT_EQ(observations(), (QList<bool> {true, true})) << "each LTE server that connected is observed";
}

TEST_F(Connecting, AnLTEServerThatFailsIsReportedWithoutFallback)
{
    // Changes the default script, so every start would fail and a fallback would show up as a
    // second start.
    system.script.end = End::fails;
    select(bypass(1), lteLink(1));
    EXPECT_EQ(failure(connector.connect(Connector::userInitiator)).code(), disconnectedWhileStarting);
    EXPECT_EQ(system.starts, 1);
    EXPECT_EQ(failures.count(), 1);
    EXPECT_EQ(state.connectedServer()->id, u"lte-1"_s);
    clock.advance(5s);
    QCoreApplication::processEvents();
    // A failed LTE server is observed as well, with "ok" false.
    EXPECT_EQ(observations(), QList<bool> {false});
}

TEST_F(Connecting, AFailureForTheCallerGoesStraightBack)
{
    system.script.end = End::fails;
    select(node(), hysteriaLink);
    // Protocol fallback is allowed and XHTTP is available, yet there is a single start: passing
    // the failure to the caller takes precedence over the chain.
    const Error error
        = failure(attempt({.allowProtocolFallback = true, .requireWorkingTunnel = false, .passFailureToCaller = true}));
    EXPECT_EQ(error.code(), disconnectedWhileStarting);
    EXPECT_EQ(system.starts, 1);
    EXPECT_TRUE(failures.isEmpty());
    // Neither the status, the log nor the user hears of this failure, since it is for the caller
    // to decide what it means.
    EXPECT_NE(state.status(), VPNStatus::error);
    EXPECT_TRUE(logged(LogCategory::error).isEmpty());
}

// Starts each test with the automatic LTE entry selected. The base constructor has already filled
// the catalogue, so the two separate LTE entries are there to fall back to.
class AutoLTE : public Connecting {
protected:
    AutoLTE()
    {
        const QJsonObject config {{u"remarks"_s, u"Auto LTE"_s}};
        const SubscriptionAutoEntry::Entry entry {.kind = SubscriptionAutoEntry::Kind::lte,
            .remark = u"Auto LTE"_s,
            .xrayJson = QString::fromUtf8(QJsonDocument(config).toJson(QJsonDocument::Compact)),
            .hosts = {u"192.88.99.30"_s},
            .firstPort = 443};
        // The entry is needed in two places: encoded in the preferences with its configuration,
        // and as a server in the session's state. The selection made below refers to both by the
        // same id.
        preferences.set(SubscriptionAutoEntry::kAutoEntries, json::compact(json::encode(QList {entry})));
        preferences.set(AccessConfiguration::kSubscriptionUrl, u"https://sub.tavik.test/feed/abc"_s);
        automatic = SubscriptionAutoEntry::server(entry);
        state.setAutoServers({automatic});
        select(automatic, kAutoLinkScheme + u"lte"_s);
    }
    Server automatic;
};

TEST_F(AutoLTE, TheSeparateEntriesAreTriedBeforeAnythingElse)
{
    // The automatic entry fails, then lte-1, and lte-2 connects. No regular server is tried in
    // between.
    startsWith({End::fails, End::fails, End::connects});
    connect();
    EXPECT_EQ(system.starts, 3);
    EXPECT_EQ(state.connectedServer()->id, u"lte-2"_s);
    // Remembers where the session came from, so that a later connect by the user can go back
    // there.
    EXPECT_EQ(state.session().autoLTEFallbackFrom->id, u"auto-lte"_s);
    EXPECT_EQ(logged(LogCategory::switching),
        (QStringList {u"Auto LTE did not work (VPNManager -3) → trying 2 separate LTE entries"_s,
            u"Auto LTE: separate entry 1/2 did not work (VPNManager -3)"_s,
            u"Auto LTE: connected through a separate LTE entry (2/2)"_s}));
    // The first start was the user's own, so it is skipped; the other two number the separate
    // entries as tried out of the total.
    EXPECT_EQ(startedInitiators().mid(1), (QStringList {u"Auto LTE fallback (1/2)"_s, u"Auto LTE fallback (2/2)"_s}));
    EXPECT_TRUE(failures.isEmpty());

    // The user's next connect goes back to the automatic entry.
    disconnect();
    // The queue of scripted ends is used up, so this start follows the default script and
    // connects.
    connect();
    EXPECT_EQ(state.connectedServer()->id, u"auto-lte"_s);
    EXPECT_FALSE(state.session().autoLTEFallbackFrom);
}

TEST_F(AutoLTE, WhenEveryEntryFailsTheAutomaticEntryIsSelectedAgain)
{
    system.script.end = End::fails;
    EXPECT_EQ(failure(connector.connect(Connector::userInitiator)).code(), disconnectedWhileStarting);
    // The automatic entry and both separate ones, each tried once.
    EXPECT_EQ(system.starts, 3);
    EXPECT_EQ(failures.count(), 1) << "reported by the last entry's own attempt, and only there";
    // After a complete failure the selection does not stay on the last entry tried, and the mark
    // is cleared, as there is no fallback left to come back from. This differs from a success,
    // where lte-2 stays selected and the mark is kept.
    EXPECT_EQ(state.connectedServer()->id, u"auto-lte"_s);
    EXPECT_FALSE(state.session().autoLTEFallbackFrom);
    EXPECT_EQ(state.status(), VPNStatus::error);
}

// ---- Before a connect ----

TEST_F(Connecting, TheSelectionFollowsTheRefreshedCatalogue)
{
    Server movedAutomatic = SubscriptionAutoEntry::server({.kind = SubscriptionAutoEntry::Kind::lte,
        .remark = {},
        .xrayJson = u"{}"_s,
        .hosts = {u"192.88.99.31"_s},
        .firstPort = 443});
    // Same id, old address: this is what a selection looks like after the subscription has moved
    // the entry to another host.
    Server staleAutomatic = movedAutomatic;
    staleAutomatic.ipAddress = u"192.88.99.30"_s;
    state.setAutoServers({movedAutomatic});
    state.setConnectedServer(staleAutomatic);
    connector.resyncSelectedServer();
    EXPECT_EQ(state.connectedServer()->ipAddress, u"192.88.99.31"_s);
    // A new address is taken over silently; a line in the switching log is for a change of
    // protocol.
    EXPECT_TRUE(logged(LogCategory::switching).isEmpty());

    // The subscription now offers gRPC and the user prefers it: the list shows the node over gRPC.
    offerGrpc();
    saveProtocolPreference(ProtocolPreference::grpc, group.suite());
    // Taken before the rebuild, while the list still shows the node over Hysteria2. After the
    // rebuild node() would return the gRPC entry and there would be nothing to bring up to date.
    const Server overHysteria = node();
    catalogue.rebuildServers();
    // A transport that the session chose as a fallback for this server must survive the resync, or
    // the preferred protocol that had just failed would come back. Without the mark the selection
    // follows the list to gRPC.
    for (const bool afterFallback : {true, false}) {
        state.setConnectedServer(overHysteria);
        state.session().protocolFallbackServerId
            = afterFallback ? std::optional(overHysteria.id) : std::optional<QString>();
        connector.resyncSelectedServer();
        EXPECT_EQ(state.connectedServer()->transport, afterFallback ? u"hysteria"_s : u"grpc"_s);
    }
    // A single line although resync ran twice more: the round after a fallback changed nothing and
    // logged nothing.
    EXPECT_EQ(logged(LogCategory::switching), QStringList {u"Selected server now connects via gRPC"_s});
}

TEST_F(Connecting, ASlowConnectSaysSoAfterFiveSeconds)
{
    // Longer than the five seconds after which the hint appears, so the hint is due while the
    // tunnel is still starting.
    system.script.endAfter = 6s;
    select(plain(), plainLink);
    Task<> running = connector.connect(Connector::userInitiator);
    // 52 steps of 100 ms make 5.2 s, past the hint and before the start ends at 6 s. Events are
    // handled before each step, so that a wait is registered before time moves on.
    for (int step = 0; step < 52; ++step) {
        QCoreApplication::processEvents();
        clock.advance(100ms);
    }
    EXPECT_EQ(state.connectionHint(), localized("connect.slow"));
    drive(std::move(running));

    disconnect();
    system.script.endAfter = 300ms;
    connect();
    // Well past five seconds since the connect began, so a hint timer left running by the finished
    // connect would have fired by now.
    clock.advance(10s);
    EXPECT_EQ(state.connectionHint(), std::nullopt) << "a quick connect shows no hint";
}

// ---- Mended faults ----

// The wait for "connected" ends without an error when its time runs out on a tunnel still connecting; the probe
// would then pass over the open network and report a success.
TEST_F(Connecting, ATunnelThatNeverComesUpFailsAndIsStopped)
{
    withoutBypassServers();
    // The start neither succeeds nor fails, so the connector's own time limit has to end the
    // attempt. LTE servers are left out, or the failure would move on to one of them.
    system.script.end = End::staysConnecting;
    select(plain(), plainLink);

    const Error error = failure(connector.connect(Connector::userInitiator));
    EXPECT_TRUE(error.is(vpnManagerErrorDomain, disconnectedWhileStarting)) << error.debugText().toStdString();
    // The probe may run only over a tunnel that is up.
    EXPECT_EQ(probeRequests(), 0);
    EXPECT_EQ(failures.count(), 1);
    EXPECT_EQ(system.status(), TunnelStatus::disconnected) << "no tunnel is left starting";
    // Stopping the tunnel reports a disconnected status of its own, which must not replace the
    // error the user has to see.
    EXPECT_EQ(state.status(), VPNStatus::error) << "the stop does not hide the failure";
    EXPECT_FALSE(isConnecting());
}

// A disconnect in the middle of a connect looked like a failed attempt, and the fallback brought the tunnel up again.
TEST_F(Connecting, ADisconnectDuringAConnectEndsTheChain)
{
    // With gRPC offered there is still a protocol to try after either stop, so a chain that went
    // on would show up as another start.
    offerGrpc();
    system.script.end = End::staysConnecting;
    struct Case {
        const char* what;
        int startsBeforeStop;
    };
    for (const auto& [what, startsBeforeStop] : {Case {"the first attempt", 1}, Case {"a fallback's attempt", 2}}) {
        // A connect can be ended from two sides, by the caller's stop token and by cancel(); both
        // must leave the same state.
        for (const bool callersStop : {false, true}) {
            select(node(), hysteriaLink);
            // The rounds share one tunnel, so the count and the queue begin anew. The failure spy
            // and the error log are not cleared and must stay empty over all four rounds.
            system.starts = 0;
            system.nextStarts.clear();
            // The first start fails and the chain moves on to XHTTP, whose start stays connecting.
            // The stop then meets a fallback's attempt and not the first one.
            if (startsBeforeStop == 2)
                startsWith({End::fails});
            std::stop_source caller;
            Task<> running = connector.connect(Connector::userInitiator, caller.get_token());
            // Stepped by hand, since drive() would run the connect to its end. The count alone is
            // not enough: the stop has to come while the tunnel is really connecting.
            while (system.starts < startsBeforeStop || system.status() != TunnelStatus::connecting) {
                QCoreApplication::processEvents();
                clock.advance(100ms);
            }
            if (callersStop)
                caller.request_stop();
            else
                connector.cancel();
            // Comes after the stop, as the chain must already know that it is over when the tunnel
            // goes down; otherwise this would look like a failed attempt.
            drive(tunnel.disconnect(u"user"_s, {}));
            EXPECT_THROW(drive(std::move(running)), Cancelled) << what << callersStop;
            // Gives any wait left behind the time to run out and start a tunnel, before the counts
            // are checked.
            clock.advance(30s);
            EXPECT_EQ(system.starts, startsBeforeStop) << what << callersStop;
            EXPECT_TRUE(failures.isEmpty()) << what << callersStop;
            EXPECT_TRUE(logged(LogCategory::error).isEmpty()) << what << callersStop;
            EXPECT_EQ(state.status(), VPNStatus::disconnected) << what << callersStop;
            EXPECT_FALSE(isConnecting()) << what << callersStop;
        }
    }
}

// A server picked while a connect took the earlier tunnel down ended that connect, which left "connecting" shown
// with no attempt running and no tunnel.
TEST_F(Connecting, AServerPickedWhileTheEarlierTunnelGoesDownLeavesTheStatusAsTheTunnelIs)
{
    select(plain(), plainLink);
    drive(connector.connect(Connector::userInitiator));
    ASSERT_EQ(system.status(), TunnelStatus::connected);
    Task<> again = connector.connect(Connector::userInitiator);
    // The second connect first stops the tunnel of the first. Steps of 10 ms end the loop while
    // that tunnel is still going down.
    while (system.stops == 0) {
        QCoreApplication::processEvents();
        clock.advance(10ms);
    }
    ASSERT_EQ(state.status(), VPNStatus::connecting);
    // The connect under way was made for nl-1, and its link belongs to that server. Going on would
    // start a tunnel to a server that is no longer selected, so it ends as cancelled.
    state.setConnectedServer(node());
    EXPECT_THROW(drive(std::move(again)), Cancelled);
    // The one start is that of the first connect.
    EXPECT_EQ(system.starts, 1) << "the link of the server picked before was started";
    EXPECT_EQ(system.status(), TunnelStatus::disconnected);
    // Nothing else would correct the "connecting" set at the beginning of the request, so ending
    // it has to bring the status back in line with the tunnel.
    EXPECT_EQ(state.status(), VPNStatus::disconnected);
    EXPECT_FALSE(isConnecting());
}

// The wait for the old tunnel to go down before a fallback does not end early; what follows it must not go on.
TEST_F(Connecting, ADisconnectWhileAFallbackStopsTheOldTunnelEndsTheChain)
{
    // Hysteria2 comes up but its probe fails, so the connector stops a working tunnel to move to
    // XHTTP. That stop is the moment this test needs.
    internetThroughTunnel = false;
    select(node(), hysteriaLink);
    Task<> running = connector.connect(Connector::userInitiator);
    while (system.stops == 0) {
        QCoreApplication::processEvents();
        clock.advance(10ms);
    }
    // Makes sure that the loop ended in the middle of the stop and not after it, where the next
    // start might already be under way.
    ASSERT_EQ(system.status(), TunnelStatus::disconnecting) << "the protocol fallback is stopping the first tunnel";
    connector.cancel();
    drive(tunnel.disconnect(u"user"_s, {}));
    EXPECT_THROW(drive(std::move(running)), Cancelled);
    clock.advance(30s);
    // Just the Hysteria2 start: after its wait the chain has to look at the cancellation again
    // before it starts XHTTP.
    EXPECT_EQ(system.starts, 1);
    EXPECT_EQ(system.status(), TunnelStatus::disconnected);
    EXPECT_EQ(state.status(), VPNStatus::disconnected);
}

} // namespace
