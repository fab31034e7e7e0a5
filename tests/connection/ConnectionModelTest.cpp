// The connection screen's decisions over the real session: what a press means, the alerts and their texts, the
// subscription status it keeps, the servers it picks by itself or by id, and the routing modes.
#include "ConnectionFixture.h"
#include "base/Localization.h"
#include "screens/connection/ServerChoice.h"
#include "support/ConsoleLines.h"

using namespace tavik;
using namespace tavik::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Plays a user's way through the connection screen and checks its alerts, texts and stored status,
// and how often the tunnel starts. Time is virtual: nothing delayed happens until pass moves the
// clock, so a test can look just before and just after a step. Stored values go in before
// makeModel, because the model reads the cached status when it is made. A model hears
// notifications only between appeared and disappeared, so tests that send them call appeared
// first.
class ConnectionScreen : public ::testing::Test, protected ConnectionWorld {
protected:
    // Counts the requests for the server list so far; tests compare it before and after a step.
    int serverFetches() const { return service.requestCount({"GET", u"/servers/available"_s}); }
};

TEST_F(ConnectionScreen, APressWithoutAKnownSubscriptionAsksForOneAndConnectsNothing)
{
    signIn();
    // With a server selected, the subscription is the only thing left that can stop the press.
    state.setConnectedServer(regular(u"DE"_s));
    struct Case {
        std::optional<QString> cached;
        bool speaksOfMissing;
        // An empty badge here means that the text is not checked; whether a badge is shown at all
        // is checked for each case.
        const char* badge;
    };
    // The status is compared exactly, so "Active" with a capital does not count as active. Of
    // these values only "expired" brings the renewal texts; the others are treated as having no
    // subscription.
    for (const auto& [cached, speaksOfMissing, badge] : {Case {std::nullopt, true, ""}, Case {u"expired"_s, false, ""},
             Case {u"none"_s, true, "Free"}, Case {u"Active"_s, true, "Free"}, Case {u"grace"_s, true, "Free"}}) {
        if (cached)
            cacheStatus(*cached);
        else
            preferences.remove(ConnectionModel::kCachedSubscriptionStatus);
        // Made after the status is stored, so that each round starts from its own cached value.
        ConnectionModel& screen = makeModel();
        EXPECT_EQ(screen.badgeShown(), cached.has_value());
        if (*badge)
            EXPECT_EQ(screen.badgeText(), QString::fromLatin1(badge));
        screen.pressPower();
        pass(1s);
        EXPECT_TRUE(screen.subscriptionAlertShown()) << cached.value_or(u"-"_s).toStdString();
        EXPECT_EQ(screen.subPromptIsNew(), speaksOfMissing);
        EXPECT_EQ(screen.alert(), u"subscription");
        EXPECT_EQ(screen.alertTitle(),
            localized(speaksOfMissing ? "connection.sub_required_title" : "connection.sub_expired_title"));
        EXPECT_EQ(screen.alertActionText(), localized(speaksOfMissing ? "connection.get_sub" : "connection.renew_sub"));
    }
    // One check after the loop covers every case, as the tunnel's count is never set back.
    EXPECT_EQ(tunnel.starts, 0);
    EXPECT_EQ(state.status(), VPNStatus::disconnected);
}

TEST_F(ConnectionScreen, TheBuyButtonIsThereOnlyWhileExternalPurchaseLinksAreOn)
{
    signIn();
    ConnectionModel& screen = makeModel();
    ASSERT_TRUE(remoteConfig.externalPurchaseLinksEnabled());
    screen.pressPower();
    screen.acceptAlert();
    EXPECT_EQ(screen.alert(), u"");
    // The offer follows the closed alert with a delay: it is not there after 300 ms and is there
    // after 400.
    pass(300ms);
    EXPECT_FALSE(purchaseFlow.isPresented());
    pass(100ms);
    EXPECT_TRUE(purchaseFlow.isPresented());
    purchaseFlow.dismiss();

    // A failed refresh switches the purchase links off instead of keeping the last good answer,
    // and the model already made follows it.
    service.fail({"GET", u"/app-config"_s}, 500);
    drive(remoteConfig.refresh());
    screen.pressPower();
    EXPECT_EQ(screen.alertActionText(), u"");
    EXPECT_EQ(screen.alertCloseText(), localized("common.close"));
    // Without an action text there is nothing to accept: the alert stays until it is dismissed,
    // and no offer comes even after a full second.
    screen.acceptAlert();
    EXPECT_EQ(screen.alert(), u"subscription");
    screen.dismissAlert();
    pass(1s);
    EXPECT_FALSE(purchaseFlow.isPresented());
}

TEST_F(ConnectionScreen, WithASubscriptionButNoServerAPressOpensTheServerList)
{
    signIn();
    // A trial is enough to pass the subscription check, so the missing server is what the press
    // runs into.
    cacheStatus(u"trial"_s);
    ConnectionModel& screen = makeModel();
    // The press would work without this, but the open and dismiss notifications below reach only a
    // screen that has appeared.
    screen.appeared();
    screen.pressPower();
    EXPECT_TRUE(screen.serverSheetShown());
    EXPECT_EQ(screen.alert(), u"");
    notifications.dismissServerList();
    EXPECT_FALSE(screen.serverSheetShown());
    notifications.openServerList();
    EXPECT_TRUE(screen.serverSheetShown());
    pass(1s);
    EXPECT_EQ(tunnel.starts, 0);
}

TEST_F(ConnectionScreen, TheFirstConnectExplainsThePermissionOnce)
{
    signIn();
    cacheStatus(u"active"_s);
    state.setConnectedServer(regular(u"DE"_s));
    ConnectionModel& screen = makeModel();
    screen.pressPower();
    EXPECT_TRUE(screen.explainerShown());
    EXPECT_EQ(screen.alertTitle(), localized("vpn.permission.title"));
    screen.dismissAlert();
    // Closing the explainer stores nothing; only accepting it marks it as seen.
    EXPECT_FALSE(preferences.boolean(ConnectionModel::kPermissionExplained).value_or(false));
    screen.pressPower();
    EXPECT_TRUE(screen.explainerShown()) << "a cancelled explainer comes again";
    // Accepting goes straight on to connect, so no second press is needed.
    screen.acceptAlert();
    EXPECT_TRUE(preferences.boolean(ConnectionModel::kPermissionExplained).value_or(false));
    pass(3s);
    EXPECT_EQ(state.status(), VPNStatus::connected);
    EXPECT_EQ(tunnel.startOptions.last().value(u"initiator"_s).toString(), u"user");
    EXPECT_EQ(screen.statusText(),
        localized("vpn.connected") + u" · "_s + displayNames.displayName(*state.connectedServer()));
    EXPECT_EQ(screen.pose(), u"on");
}

TEST_F(ConnectionScreen, WhileConnectedAPressDisconnectsWhateverTheSubscriptionSays)
{
    signIn();
    connectTo(u"DE"_s);
    ASSERT_EQ(state.status(), VPNStatus::connected);
    // This status would stop a connect, which shows that a live connection is looked at before the
    // subscription is.
    cacheStatus(u"expired"_s);
    ConnectionModel& screen = makeModel();
    screen.pressPower();
    pass(2s);
    EXPECT_EQ(state.status(), VPNStatus::disconnected);
    EXPECT_EQ(screen.alert(), u"");
    // The one start is that of connectTo; the press added none.
    EXPECT_EQ(tunnel.starts, 1);
    EXPECT_EQ(screen.statusText(), localized("home.status.off"));
    EXPECT_TRUE(screen.idle());
}

TEST_F(ConnectionScreen, APressWhileTheTunnelIsBusyDoesNothing)
{
    // Everything a connect needs is in place here, so only the busy state can hold the press back.
    ConnectionModel& screen = readyToConnect(u"DE"_s);
    for (const VPNStatus busy : {VPNStatus::connecting, VPNStatus::disconnecting}) {
        // The status is set by hand with no tunnel behind it, so it stays busy for the whole
        // second that passes.
        state.setStatus(busy);
        EXPECT_TRUE(screen.busy());
        screen.pressPower();
        pass(1s);
        EXPECT_EQ(tunnel.starts, 0);
        EXPECT_EQ(screen.alert(), u"");
    }
}

TEST_F(ConnectionScreen, AFailedConnectShowsTheTextsOfItsCause)
{
    signIn();
    cacheStatus(u"trial"_s);
    ConnectionModel& screen = makeModel();
    screen.appeared();
    struct Case {
        QString cause;
        // A null detail means that the cause's own text is shown; any other detail takes its
        // place.
        QString detail;
        // The key the texts are looked up by. A cause that is absent ends up as "unknown".
        const char* shownCause;
        bool offersServerList;
    };
    for (const auto& [cause, detail, shownCause, offersServerList] :
        {Case {u"serverUnreachable"_s, QString(), "serverUnreachable", true},
            Case {u"noInternet"_s, QString(), "noInternet", false},
            Case {u"udpBlocked"_s, QString(), "udpBlocked", true}, Case {u"Unknown"_s, QString(), "unknown", false},
            Case {QString(), QString(), "unknown", false},
            Case {u"tunnelStartFailed"_s, u"The service is not running."_s, "tunnelStartFailed", true},
            Case {u"noInternet"_s, u""_s, "noInternet", false}}) {
        // The description in the middle is never shown: the message is either the detail or the
        // text of the cause.
        notifications.vpnConnectionFailed(cause, u"ignored description"_s, detail);
        ASSERT_EQ(screen.alert(), u"failure") << cause.toStdString();
        const QString key = u"connection.fail."_s + QString::fromLatin1(shownCause);
        EXPECT_EQ(screen.alertTitle(), localized(key + u"_title"_s));
        // If the title were missing from the texts, the check above could compare the bare key
        // with itself and pass; this one would not.
        EXPECT_NE(screen.alertTitle(), key + u"_title"_s) << "a title of its own";
        EXPECT_EQ(screen.alertMessage(), detail.isNull() ? localized(key) : detail);
        EXPECT_EQ(screen.alertActionText().isEmpty(), !offersServerList);
        EXPECT_EQ(screen.alertCloseText(), localized("OK"));
        // Where a server list is offered, accepting closes the alert and opens the list. It is
        // closed again so that the next case starts with neither.
        if (offersServerList) {
            screen.acceptAlert();
            EXPECT_TRUE(screen.serverSheetShown());
            screen.closeServerSheet();
        } else {
            screen.dismissAlert();
        }
        EXPECT_EQ(screen.alert(), u"");
    }
}

TEST_F(ConnectionScreen, ATunnelServiceThatDoesNotRunIsExplainedWithWhatToDo)
{
    ConnectionModel& screen = readyToConnect(u"DE"_s);
    screen.appeared();
    // Set before activate, so that the activation ends in this outcome.
    extension.outcome = ExtensionActivation::Outcome::awaitingApproval;
    manager.extensionActivator().activate();
    pass(1s);

    screen.pressPower();
    pass(1s);
    ASSERT_EQ(screen.alert(), u"failure");
    EXPECT_EQ(screen.failureCause(), ConnectionFailureCause::extensionUnavailable);
    // The message is the reason, an empty line and then the platform's instructions.
    EXPECT_EQ(
        screen.alertMessage(), localized("sysext.error.needs_approval") + u"\n\n"_s + extension.approvalInstructions());
    // The command the instructions name stands apart, to be copied whole.
    EXPECT_EQ(screen.alertCommand(), extension.approvalCommand());
    // The failure is found before the tunnel is asked to start.
    EXPECT_EQ(tunnel.starts, 0);
    screen.dismissAlert();

    // The page belongs to that failure only.
    notifications.vpnConnectionFailed(u"serverUnreachable"_s, QString(), QString());
    EXPECT_EQ(screen.alertMessage(), localized("connection.fail.serverUnreachable"));
    EXPECT_TRUE(screen.alertCommand().isEmpty());
}

TEST_F(ConnectionScreen, AnExpiredSubscriptionTurnsAFailureIntoTheSubscriptionAlert)
{
    signIn();
    cacheStatus(u"trial"_s);
    ConnectionModel& screen = makeModel();
    screen.appeared();
    // Gives failureCause a known value. The expired subscription that follows opens its own alert
    // and leaves that value alone, as the check for noServerConfig shows.
    notifications.vpnConnectionFailed(u"noServerConfig"_s, QString(), QString());
    screen.dismissAlert();
    notifications.vpnConnectionFailed(u"subscriptionExpired"_s, QString(), QString());
    EXPECT_EQ(screen.alert(), u"subscription");
    EXPECT_FALSE(screen.subPromptIsNew());
    EXPECT_EQ(screen.failureCause(), ConnectionFailureCause::noServerConfig);
    EXPECT_FALSE(screen.failureAlertShown());
    screen.dismissAlert();

    // With an expired status stored, even a failure with another cause, here an unreachable
    // server, leads to the subscription alert.
    cacheStatus(u"expired"_s);
    // makeModel destroys the model before it, so screen must not be used from here on.
    ConnectionModel& expired = makeModel();
    expired.appeared();
    notifications.vpnConnectionFailed(u"serverUnreachable"_s, QString(), QString());
    EXPECT_EQ(expired.alert(), u"subscription");
    EXPECT_EQ(expired.alertMessage(), localized("connection.sub_expired_message"));
}

TEST_F(ConnectionScreen, SubscriptionExpiredStoresTheStatusAndDisconnectsALiveTunnel)
{
    signIn();
    connectTo(u"DE"_s);
    // Without a stored status the press below counts as a missing subscription, not an expired
    // one.
    preferences.remove(ConnectionModel::kCachedSubscriptionStatus);
    ConnectionModel& screen = makeModel();
    // No time passes before the press, so the status that appearing asks for has not arrived and
    // is still unknown.
    screen.appeared();
    // The gate's variant for a missing subscription stays when the expiry arrives.
    state.setStatus(VPNStatus::disconnected);
    screen.pressPower();
    EXPECT_TRUE(screen.subPromptIsNew());
    screen.dismissAlert();
    // Back to the tunnel's real state, so that the expiry finds a live connection to end.
    state.setStatus(VPNStatus::connected);

    notifications.subscriptionExpired();
    // The new status is there at once, in the model and in the preferences; the disconnect needs
    // the time that passes below.
    EXPECT_EQ(screen.subscriptionStatus(), u"expired");
    EXPECT_EQ(preferences.string(ConnectionModel::kCachedSubscriptionStatus), u"expired");
    EXPECT_EQ(screen.badgeTone(), u"critical");
    EXPECT_EQ(screen.alert(), u"subscription");
    EXPECT_TRUE(screen.subPromptIsNew());
    pass(2s);
    EXPECT_EQ(state.status(), VPNStatus::disconnected);
    EXPECT_GE(tunnel.stops, 1);
}

TEST_F(ConnectionScreen, OnlyTheShownScreenHearsNotificationsAndWhatItShowedGoesWithIt)
{
    signIn();
    cacheStatus(u"trial"_s);
    const Server selected = *regular(u"DE"_s);
    state.setConnectedServer(selected);
    ConnectionModel& screen = makeModel();
    // Sends one of each kind the screen listens to and then waits, so that a late effect would
    // show as well.
    const auto tell = [&] {
        notifications.openServerList();
        notifications.vpnConnectionFailed(u"serverUnreachable"_s, QString(), QString());
        notifications.selectServer(regular(u"NL"_s)->id);
        notifications.subscriptionExpired();
        pass(2s);
    };
    // Before the screen is shown, and after it has gone, nothing of these reaches it.
    tell();
    EXPECT_FALSE(screen.serverSheetShown());
    EXPECT_EQ(screen.alert(), u"");
    EXPECT_EQ(screen.subscriptionStatus(), u"trial");
    EXPECT_EQ(state.connectedServer()->id, selected.id);

    screen.appeared();
    // Lets the loads that appearing starts finish, so that they do not mix with what follows.
    pass(2s);
    notifications.openServerList();
    notifications.vpnConnectionFailed(u"serverUnreachable"_s, QString(), QString());
    EXPECT_TRUE(screen.serverSheetShown());
    EXPECT_EQ(screen.alert(), u"failure");
    // No region is stored yet, so choosing split routing opens the picker.
    screen.selectSplitMode();
    EXPECT_TRUE(screen.regionPickerShown());

    // Leaving closes the sheet, the picker and the alert together; the same notifications are then
    // sent again to a screen that no longer listens.
    screen.disappeared();
    EXPECT_FALSE(screen.serverSheetShown());
    EXPECT_FALSE(screen.regionPickerShown());
    EXPECT_EQ(screen.alert(), u"");
    tell();
    EXPECT_FALSE(screen.serverSheetShown());
    EXPECT_EQ(screen.alert(), u"");
    EXPECT_EQ(screen.subscriptionStatus(), u"trial");
    EXPECT_EQ(state.connectedServer()->id, selected.id);
    EXPECT_EQ(tunnel.starts, 0);
}

TEST_F(ConnectionScreen, AppearingLoadsTheStatusAndPicksAGermanServer)
{
    signIn();
    ConnectionModel& screen = makeModel();
    // With nothing cached there is no badge until the first answer comes.
    EXPECT_FALSE(screen.badgeShown());
    screen.appeared();
    pass(2s);
    EXPECT_EQ(screen.subscriptionStatus(), u"trial");
    EXPECT_EQ(preferences.string(ConnectionModel::kCachedSubscriptionStatus), u"trial");
    // The status is stored under two keys, the screen's own and that of SubscriptionCache, and
    // both have to agree.
    EXPECT_EQ(preferences.string(SubscriptionCache::kStatus), u"trial");
    ASSERT_TRUE(state.connectedServer());
    EXPECT_EQ(state.connectedServer()->countryCode, u"DE");
    EXPECT_FALSE(state.connectedServer()->isMobileBypass());
    EXPECT_EQ(state.status(), VPNStatus::disconnected) << "the choice only selects";

    // With a selection, the choice asks for nothing.
    const int fetches = serverFetches();
    // Appearing a second time runs the same steps, and the unchanged count shows that a selected
    // server is kept without fetching the list.
    screen.appeared();
    pass(2s);
    EXPECT_EQ(serverFetches(), fetches);
}

TEST_F(ConnectionScreen, OnACellularNetworkTheChoiceIsABypassServer)
{
    signIn();
    // Set before the screen appears, as that is when the server is picked.
    state.setOnCellular(true);
    ConnectionModel& screen = makeModel();
    screen.appeared();
    pass(2s);
    ASSERT_TRUE(state.connectedServer());
    EXPECT_TRUE(state.connectedServer()->isMobileBypass());
    EXPECT_FALSE(screen.showsModeSelector());
    // A bypass server carries the LTE badge, except the entry with the id "auto-lte".
    EXPECT_EQ(screen.serverShowsLteBadge(), state.connectedServer()->id != u"auto-lte");
}

TEST_F(ConnectionScreen, AProfileWithoutASubscriptionIsStoredAsNone)
{
    signIn();
    cacheStatus(u"trial"_s);
    // The account has an expired subscription with no end date, and the screen stores that as
    // "none", replacing the cached trial.
    service.accounts().setSubscription(u"screen@tavik.test"_s, u"expired"_s, std::nullopt);
    ConnectionModel& screen = makeModel();
    screen.appeared();
    pass(1s);
    EXPECT_EQ(screen.subscriptionStatus(), u"none");
    EXPECT_EQ(screen.badgeText(), u"Free");

    // Told that the profile changed, the screen asks again.
    service.accounts().setSubscription(u"screen@tavik.test"_s, u"active"_s, clock.now().addDays(30));
    notifications.refreshProfile();
    pass(1s);
    EXPECT_EQ(screen.subscriptionStatus(), u"active");

    // A failed load keeps what was known.
    service.fail({"GET", u"/user/profile"_s}, 500);
    // Makes the known status differ from nothing, so that a failed load which cleared it would be
    // noticed.
    cacheStatus(u"active"_s);
    ConnectionModel& kept = makeModel();
    // Calls the load directly and waits for it, without the other work that appearing starts.
    drive(kept.loadSubscriptionStatus());
    EXPECT_EQ(kept.subscriptionStatus(), u"active");
    EXPECT_EQ(kept.badgeText(), u"Premium");
}

// Builds a server with only the fields the choice looks at. Premium has three states: yes, no and
// not told.
Server server(
    QString id, QString country, bool available = true, std::optional<bool> premium = std::nullopt, bool bypass = false)
{
    Server made;
    made.id = std::move(id);
    made.name = made.id;
    made.countryCode = std::move(country);
    made.available = available;
    made.premium = premium;
    made.mobileBypass = bypass;
    return made;
}

// On Wi-Fi the order is Germany, then premium, then the first usable one; bypass servers are left
// out there, even when nothing else remains.
TEST(AutomaticChoice, PrefersGermanyThenPremiumOnWifiAndABypassServerOnCellular)
{
    struct Case {
        QList<Server> usable;
        bool cellular;
        std::optional<QString> chosen;
    };
    // The first case finds "de" in lower case and in the middle of the list. In the third, a
    // premium mark that is not told does not count as yes, so the first server wins over the
    // second. An unavailable server is passed over even if it is German.
    const Case cases[] {
        {{server(u"fr"_s, u"FR"_s), server(u"de"_s, u"de"_s), server(u"nl"_s, u"NL"_s)}, false, u"de"_s},
        {{server(u"fr"_s, u"FR"_s), server(u"nl"_s, u"NL"_s, true, true)}, false, u"nl"_s},
        {{server(u"fr"_s, u"FR"_s, true, false), server(u"nl"_s, u"NL"_s)}, false, u"fr"_s},
        {{server(u"de"_s, u"DE"_s), server(u"lte"_s, u"RU"_s, true, {}, true)}, true, u"lte"_s},
        {{server(u"lte"_s, u"RU"_s, true, {}, true)}, false, std::nullopt},
        {{server(u"de"_s, u"DE"_s, false), server(u"fr"_s, u"FR"_s)}, false, u"fr"_s},
        {{server(u"de"_s, u"DE"_s, false)}, false, std::nullopt},
    };
    for (const Case& each : cases) {
        const std::optional<Server> chosen = ServerChoice::automaticChoice(each.usable, each.cellular);
        // Ids are compared as optionals, so "no server chosen" is a result that can be expected
        // like any other.
        EXPECT_EQ(chosen ? std::optional(chosen->id) : std::nullopt, each.chosen);
    }
}

TEST_F(ConnectionScreen, SelectServerWhileDisconnectedOnlySelects)
{
    signIn();
    ConnectionModel& screen = makeModel();
    screen.appeared();
    pass(2s);
    const Server wanted = *regular(u"NL"_s);
    notifications.selectServer(wanted.id);
    pass(2s);
    ASSERT_TRUE(state.connectedServer());
    EXPECT_EQ(state.connectedServer()->id, wanted.id);
    EXPECT_EQ(tunnel.starts, 0);
    EXPECT_FALSE(screen.switching());

    // An id the service does not list, and an empty one, change nothing.
    const int fetches = serverFetches();
    notifications.selectServer(u"no-such-server"_s);
    notifications.selectServer(QString());
    pass(2s);
    EXPECT_EQ(state.connectedServer()->id, wanted.id);
    // The unknown id costs one fetch, needed to find out that it is not listed; the empty one is
    // dropped before that.
    EXPECT_EQ(serverFetches(), fetches + 1);
}

TEST_F(ConnectionScreen, SelectServerWhileConnectedMovesTheConnection)
{
    signIn();
    connectTo(u"DE"_s);
    ConnectionModel& screen = makeModel();
    screen.appeared();
    pass(1s);
    const Server wanted = *regular(u"NL"_s);
    notifications.selectServer(wanted.id);
    // Long enough for the list to be fetched and the move to begin, but not for it to end.
    pass(100ms);
    EXPECT_TRUE(screen.switching());
    EXPECT_EQ(screen.statusText(), localized("connection.switching"));
    EXPECT_EQ(screen.pose(), u"connecting");
    EXPECT_TRUE(screen.busy());
    pass(1s);
    // About 1.1 seconds in, the only start is still the one from connectTo. The second has to come
    // within the next three seconds.
    EXPECT_EQ(tunnel.starts, 1) << "the pause comes before the new start";
    pass(3s);
    EXPECT_FALSE(screen.switching());
    EXPECT_EQ(tunnel.starts, 2);
    EXPECT_EQ(state.status(), VPNStatus::connected);
    EXPECT_EQ(state.connectedServer()->id, wanted.id);

    // A failed fetch leaves everything, the switching mark of a move under way too.
    service.fail({"GET", u"/servers/available"_s}, 500);
    // Puts a move for another reason under way first. The failed fetch of the linked server must
    // not clear its mark, which goes only when that move ends.
    manager.moveLiveConnection(VPNManager::MoveReason::routingChanged);
    notifications.selectServer(regular(u"DE"_s)->id);
    pass(200ms);
    EXPECT_TRUE(screen.switching());
    EXPECT_EQ(state.connectedServer()->id, wanted.id);
    pass(4s);
    EXPECT_FALSE(screen.switching());
}

TEST_F(ConnectionScreen, AFailedMoveToALinkedServerIsToldInItsOwnLineAndARoutingMoveSaysNothing)
{
    signIn();
    connectTo(u"DE"_s);
    ConnectionModel& screen = makeModel();
    screen.appeared();
    pass(1s);
    FakeVPNTunnel::Script refused;
    refused.startError = Error(u"NEVPNErrorDomain"_s, 1, u"refused"_s);
    // Counts both lines that can report a failed move, while linkFailures counts only the one for
    // linked servers. One of each below means that the general line was not printed as well.
    const auto failures = [](const ConsoleLines& console) {
        return std::ranges::count_if(console.lines, [](const QString& line) {
            return line.startsWith(u"❌ Error processing server switch: "_s)
                || line.startsWith(u"❌ Ошибка переключения сервера из виджета: "_s);
        });
    };
    const auto linkFailures = [](const ConsoleLines& console) {
        return std::ranges::count_if(console.lines,
            [](const QString& line) { return line.startsWith(u"❌ Ошибка переключения сервера из виджета: "_s); });
    };

    ConsoleLines console;
    // Enough refusals to outlast the attempts made within the minute, so that no start succeeds by
    // accident.
    tunnel.nextStarts = std::deque<FakeVPNTunnel::Script>(40, refused);
    notifications.selectServer(regular(u"NL"_s)->id);
    pass(60s);
    EXPECT_FALSE(screen.switching());
    EXPECT_EQ(linkFailures(console), 1) << console.lines.join(u'\n').toStdString();
    EXPECT_EQ(failures(console), 1);

    // Takes away the refusals left over, as connectTo needs a start that works.
    tunnel.nextStarts.clear();
    connectTo(u"DE"_s);
    ASSERT_EQ(state.status(), VPNStatus::connected);
    // The line from the first half must not count in the second.
    console.lines.clear();
    tunnel.nextStarts = std::deque<FakeVPNTunnel::Script>(40, refused);
    screen.selectSplitMode();
    screen.pickRegion(1);
    // The region is picked while connected, so the move starts at once. It fails like the one
    // before, but this time without a line.
    EXPECT_TRUE(screen.switching());
    pass(60s);
    EXPECT_FALSE(screen.switching());
    EXPECT_EQ(failures(console), 0) << console.lines.join(u'\n').toStdString();
}

TEST_F(ConnectionScreen, TheRoutingModesPickARegionAndMoveALiveConnection)
{
    signIn();
    ConnectionModel& screen = makeModel();
    ASSERT_FALSE(state.directRoutingRegion());
    // Full routing is already on, so this changes nothing and opens nothing.
    screen.selectFullMode();
    EXPECT_FALSE(screen.regionPickerShown());
    screen.selectSplitMode();
    EXPECT_TRUE(screen.regionPickerShown());
    // The reference is used again after the picker has closed, so its rows can be read while it is
    // not shown.
    RegionPickerModel& picker = *screen.regionPicker();
    ASSERT_EQ(picker.rowCount(), 10);
    QStringList codes;
    for (int row = 0; row < picker.rowCount(); ++row) {
        codes.append(picker.data(picker.index(row), RegionPickerModel::codeRole).toString());
        EXPECT_FALSE(picker.data(picker.index(row), RegionPickerModel::selectedRole).toBool());
    }
    // The order matters, since pickRegion takes a row number: row 1 is KZ.
    EXPECT_EQ(codes.join(u' '), u"RU KZ BY UZ GE AZ AM KG MD RO");
    screen.closeRegionPicker();
    EXPECT_FALSE(state.domainSplitEnabled()) << "cancel picks nothing";

    // Disconnected: the choice is stored and nothing starts.
    screen.selectSplitMode();
    screen.pickRegion(1);
    EXPECT_FALSE(screen.regionPickerShown());
    EXPECT_TRUE(screen.splitSelected());
    EXPECT_EQ(screen.splitFlag(), u"KZ");
    EXPECT_TRUE(picker.data(picker.index(1), RegionPickerModel::selectedRole).toBool());
    EXPECT_EQ(picker.data(picker.index(1), RegionPickerModel::accessibleNameRole).toString(),
        localized("routing.picker.selected_accessibility")
            .arg(localized(regionNameKey(DirectRoutingRegion::kazakhstan))));
    pass(2s);
    EXPECT_EQ(tunnel.starts, 0);

    // Connected: full routing moves the connection, and a press meanwhile changes nothing.
    connectTo(u"DE"_s);
    screen.selectFullMode();
    EXPECT_TRUE(screen.switching());
    EXPECT_FALSE(screen.splitSelected());
    // During a move the choice is ignored and not kept for later, so split is still off when the
    // move ends.
    screen.selectSplitMode();
    EXPECT_FALSE(screen.splitSelected());
    pass(4s);
    EXPECT_FALSE(screen.switching());
    // One start from connectTo and one from the move to full routing.
    EXPECT_EQ(tunnel.starts, 2);
    EXPECT_EQ(state.status(), VPNStatus::connected);

    // With a stored region and split off, split turns on at once; picking the same region again moves nothing.
    screen.selectSplitMode();
    EXPECT_TRUE(screen.splitSelected());
    pass(4s);
    EXPECT_EQ(tunnel.starts, 3);
    // With split already on, the same press opens the picker, so that the region can be changed.
    screen.selectSplitMode();
    EXPECT_TRUE(screen.regionPickerShown());
    screen.pickRegion(1);
    pass(4s);
    EXPECT_EQ(tunnel.starts, 3);
}

} // namespace
