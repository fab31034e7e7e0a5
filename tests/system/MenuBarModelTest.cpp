// The menu-bar item's decisions against the real VPN session over the fakes: what it shows for each status, connect
// through the account's gate and disconnect, the profile instead of a connect without a subscription, what is left
// signed out, the server list and the window; and the item's own menu, which drives the same session where there is
// no bus to show it on.
#include "system/MenuBarModel.h"

#include "base/Localization.h"
#include "support/ConsoleLines.h"
#include "support/MenuActions.h"
#include "system/MacMenuBarManager.h"
#include "vpn/ManagerFixture.h"

#include <QDBusConnection>

namespace tavik::test {
namespace {

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

// Puts the model over the real session manager and counts what it asks of the rest of the
// application: windows, quits, the profile, the server list and presses of the gate. Tests move
// time on with pass().
class MenuBar : public ::testing::Test, protected SessionWorld {
protected:
    MenuBar()
    {
        // The session is started and given a second before the counters are connected, so they
        // begin at zero for the test itself.
        manager.start();
        pass(1s);
        QObject::connect(&notifications, &Notifications::switchToProfile, [this] { ++profiles; });
        QObject::connect(&notifications, &Notifications::showServerList, [this] { ++serverLists; });
    }
    // Leaves the cached subscription status to each test, since connecting depends on that as well
    // as on the gate.
    void signIn()
    {
        signInAs(u"tray@tavik.test"_s);
        state.setConnectedServer(firstServer([](const Server& server) { return server.available; }));
        model.setConnectGate(gate());
    }
    // The account's gate as the power button takes it once its explainer is behind it: a connect, or, while
    // gateShows, something for the window to show instead.
    ConnectGate gate()
    {
        // The answer true means that the window has something to show and no connect was begun.
        // Otherwise the connect is spawned and the gate returns at once, so the session moves on
        // as the test passes time.
        return [this] {
            ++gatePresses;
            if (!gateShows)
                gateTasks.spawn(u"connect"_s,
                    [this](std::stop_token stop) { return manager.connect(Connector::userInitiator, stop); });
            return gateShows;
        };
    }

    Localization localization {Language::english};
    ServerListRequest serverListRequest;
    int windowsShown = 0;
    int quits = 0;
    int profiles = 0;
    int serverLists = 0;
    int gatePresses = 0;
    bool gateShows = false;
    // Belongs to the fixture, so it is destroyed before the manager in the SessionWorld base that
    // its tasks use.
    TaskScope gateTasks;
    // Declared last because its initializer takes serverListRequest and its callbacks change the
    // counters above, which must exist first and outlast it.
    MenuBarModel model {{manager, preferences, notifications, serverListRequest, clock, [this] { ++windowsShown; },
        [this] { ++quits; }}};
};

// Follows one whole round, off to connected and back, then presses connect again with a gate that
// holds the connection back.
TEST_F(MenuBar, ConnectsAndDisconnectsTheRealSessionAndShowsEachStatus)
{
    signIn();
    preferences.set(MenuBarModel::kCachedSubscriptionStatus, u"trial"_s);
    EXPECT_EQ(model.pose(), u"TavikRabbitOff"_s);
    EXPECT_EQ(model.statusText(), localized("home.status.off"));
    EXPECT_TRUE(model.canConnect());
    EXPECT_FALSE(model.canDisconnect());

    model.connectAction();
    // Checked before any time passes: the press itself must already show as connecting.
    EXPECT_EQ(model.status(), VPNStatus::connecting);
    EXPECT_EQ(model.tint(), design::ColorToken::pending);
    EXPECT_FALSE(model.canConnect());
    pass(5s);
    EXPECT_EQ(model.status(), VPNStatus::connected);
    EXPECT_EQ(model.pose(), u"TavikRabbitOn"_s);
    EXPECT_EQ(model.tint(), design::ColorToken::positive);
    EXPECT_EQ(model.statusText(), localized("vpn.connected"));
    EXPECT_TRUE(model.canDisconnect());
    EXPECT_EQ(tunnel.starts, 1);
    EXPECT_EQ(gatePresses, 1);
    // The gate answered false, so the connect went ahead without bringing the window forward.
    EXPECT_EQ(windowsShown, 0);

    model.disconnectAction();
    pass(5s);
    EXPECT_EQ(model.status(), VPNStatus::disconnected);
    EXPECT_EQ(tunnel.status(), TunnelStatus::disconnected);
    EXPECT_EQ(profiles, 0);

    // The gate left an alert or the list for the window: the window comes forward, and nothing starts.
    gateShows = true;
    model.connectAction();
    pass(2s);
    EXPECT_EQ(gatePresses, 2);
    EXPECT_EQ(windowsShown, 1);
    // Still the one start from the first round.
    EXPECT_EQ(tunnel.starts, 1);
}

// Sets the status directly instead of driving the session, so that error and disconnecting can be
// checked as easily as the others.
TEST_F(MenuBar, EachStatusHasTheWindowsWordsAndWhatMayBeDone)
{
    signIn();
    // One row for each status: the key of its text, the item status given to the tray, and whether
    // connect and disconnect are offered. While disconnecting neither is offered; after an error
    // connect is offered again.
    struct Case {
        VPNStatus status;
        const char* text;
        const char* itemStatus;
        bool connect;
        bool disconnect;
    };
    for (const Case& each : {Case {VPNStatus::disconnected, "home.status.off", "Active", true, false},
             Case {VPNStatus::connecting, "connection.connecting", "Active", false, true},
             Case {VPNStatus::connected, "vpn.connected", "Active", false, true},
             Case {VPNStatus::disconnecting, "connection.disconnecting", "Active", false, false},
             Case {VPNStatus::error, "connection.error", "NeedsAttention", true, false}}) {
        state.setStatus(each.status);
        EXPECT_EQ(model.statusText(), localized(each.text)) << each.text;
        EXPECT_EQ(model.itemStatus(), QString::fromLatin1(each.itemStatus)) << each.text;
        EXPECT_EQ(model.canConnect(), each.connect) << each.text;
        EXPECT_EQ(model.canDisconnect(), each.disconnect) << each.text;
        EXPECT_TRUE(model.canOpenServerList()) << each.text;
    }
    // The loop compares two lookups of the same key, which would agree whatever the text; this
    // pins the words themselves.
    EXPECT_EQ(localized("connection.error"), u"Connection error"_s);
}

TEST_F(MenuBar, SignedOutOnlyWhatWorksSignedOutIsOfferedAndNothingWaitsForTheNextSignIn)
{
    signIn();
    // An active subscription, so that the missing gate is the one reason left for refusing.
    preferences.set(MenuBarModel::kCachedSubscriptionStatus, u"active"_s);
    // An empty gate is how the model is told that nobody is signed in.
    model.setConnectGate({});
    EXPECT_FALSE(model.canConnect());
    EXPECT_FALSE(model.canOpenServerList());
    model.connectAction();
    model.menuOpenServerList();
    pass(2s);
    EXPECT_EQ(model.status(), VPNStatus::disconnected);
    EXPECT_FALSE(serverListRequest.pending);
    // The counters only go up, so a sum of zero means that each of them is zero.
    EXPECT_EQ(serverLists + profiles + windowsShown + gatePresses, 0);

    // Putting a gate back is enough to offer both again, with the server and subscription
    // unchanged.
    model.setConnectGate(gate());
    EXPECT_TRUE(model.canConnect());
    EXPECT_TRUE(model.canOpenServerList());
}

TEST_F(MenuBar, WithoutAnActiveOrTrialSubscriptionConnectShowsTheProfileInstead)
{
    signIn();
    // The empty string stands for no cached status at all: the key is removed instead of being
    // set.
    for (const QString& status : {QString(), u"expired"_s, u"none"_s}) {
        if (status.isEmpty())
            preferences.remove(MenuBarModel::kCachedSubscriptionStatus);
        else
            preferences.set(MenuBarModel::kCachedSubscriptionStatus, status);
        // Compared with the count before the press, so each status must lead to exactly one
        // request for the profile.
        const int before = profiles;
        model.connectAction();
        pass(2s);
        EXPECT_EQ(profiles, before + 1) << status.toStdString();
        EXPECT_EQ(model.status(), VPNStatus::disconnected) << status.toStdString();
    }
    // One window for each of the three statuses. The gate was not pressed, so the subscription is
    // checked before it.
    EXPECT_EQ(windowsShown, 3);
    EXPECT_EQ(tunnel.starts, 0);
    EXPECT_EQ(gatePresses, 0);
    // The same model connects once the status is active: the status is read afresh, and the
    // refusals leave nothing behind.
    preferences.set(MenuBarModel::kCachedSubscriptionStatus, u"active"_s);
    model.connectAction();
    pass(5s);
    EXPECT_EQ(model.status(), VPNStatus::connected);
}

TEST_F(MenuBar, TheRabbitBlinksWhileTheTunnelComesUpAndStopsOnceItIsUp)
{
    signIn();
    preferences.set(MenuBarModel::kCachedSubscriptionStatus, u"trial"_s);
    // Holds the next start in connecting, since a tunnel that came up normally would end the
    // blinking before it could be sampled.
    FakeVPNTunnel::Script slow;
    slow.end = FakeVPNTunnel::Script::End::staysConnecting;
    tunnel.nextStarts.push_back(slow);
    model.connectAction();
    pass(100ms, 10ms);
    ASSERT_EQ(model.status(), VPNStatus::connecting);
    QStringList poses;
    // Samples one blink interval apart must alternate, so four of them cover two full rounds of
    // the connecting and off poses.
    for (int i = 0; i < 4; ++i) {
        poses.append(model.pose());
        pass(MenuBarModel::blinkInterval, 10ms);
    }
    EXPECT_EQ(poses,
        (QStringList {
            u"TavikRabbitConnecting"_s, u"TavikRabbitOff"_s, u"TavikRabbitConnecting"_s, u"TavikRabbitOff"_s}));
    model.disconnectAction();
    pass(5s);
    EXPECT_EQ(model.status(), VPNStatus::disconnected);
    int changes = 0;
    // Connected after the disconnect has settled, so that its own changes are not counted.
    // Blinking that went on would show up here during the three quiet seconds.
    QObject::connect(&model, &MenuBarModel::changed, [&] { ++changes; });
    pass(3s);
    EXPECT_EQ(changes, 0);
}

TEST_F(MenuBar, TheServerListWaitsForTheWindowAndTheOtherItemsDoWhatTheySay)
{
    // Sets a gate without a server or a subscription status: opening the list needs neither.
    model.setConnectGate(gate());
    model.menuOpenServerList();
    // The request is both left pending and announced, and the window is brought forward, so the
    // list is not lost if the window is not yet there to hear the announcement.
    EXPECT_TRUE(serverListRequest.pending);
    EXPECT_EQ(serverLists, 1);
    EXPECT_EQ(windowsShown, 1);
    model.showWindowAction();
    EXPECT_EQ(windowsShown, 2);
    model.quitAction();
    EXPECT_EQ(quits, 1);
}

TEST_F(MenuBar, WithoutABusEachSetUpSaysSoAndTheMenuStillDrivesTheSession)
{
    signIn();
    preferences.set(MenuBarModel::kCachedSubscriptionStatus, u"active"_s);
    const ConsoleLines console;
    // The socket path does not exist, so there is no bus here even on a machine with a running
    // desktop.
    MacMenuBarManager item(model, QDBusConnection::connectToBus(u"unix:path=/nonexistent/bus"_s, u"no bus"_s));
    item.setUp();
    // The second call must try and report again instead of keeping quiet, which makes two console
    // lines.
    item.setUp();
    EXPECT_FALSE(item.isInstalled());
    ASSERT_EQ(console.lines.size(), 2);
    for (const QString& line : console.lines)
        EXPECT_TRUE(line.startsWith(u"⚠️ MacMenuBarManager: "_s)) << line.toStdString();

    // Finds an item by its shown text. When it is missing the expectation fails and the first
    // action stands in, so the test reports the key instead of dereferencing null.
    const auto action = [&](const char* key) -> QAction& {
        QAction* found = menuAction(item.menu(), localized(key));
        EXPECT_TRUE(found) << key;
        return found ? *found : *item.menu().actions().first();
    };
    // Held by reference through the whole test, so the menu must change this action's text in
    // place; rebuilding its actions would leave the reference dangling.
    QAction& status = *item.menu().actions().first();
    EXPECT_EQ(status.text(), localized("home.status.off"));
    EXPECT_TRUE(action("menubar.connect").isEnabled());
    EXPECT_FALSE(action("menubar.disconnect").isEnabled());

    action("menubar.connect").trigger();
    pass(5s);
    EXPECT_EQ(state.status(), VPNStatus::connected);
    EXPECT_EQ(status.text(), localized("vpn.connected"));
    EXPECT_FALSE(action("menubar.connect").isEnabled());
    EXPECT_TRUE(action("menubar.disconnect").isEnabled());

    action("menubar.servers").trigger();
    EXPECT_TRUE(serverListRequest.pending);
    EXPECT_EQ(serverLists, 1);
    action("menubar.show_window").trigger();
    // One window from the server list and one from this item; connecting brought none forward.
    EXPECT_EQ(windowsShown, 2);

    action("menubar.disconnect").trigger();
    pass(5s);
    EXPECT_EQ(state.status(), VPNStatus::disconnected);
    EXPECT_EQ(tunnel.status(), TunnelStatus::disconnected);
    EXPECT_EQ(status.text(), localized("home.status.off"));
    // Signing out must disable the items of a menu that already exists, while quitting still
    // works.
    model.setConnectGate({});
    EXPECT_FALSE(action("menubar.connect").isEnabled());
    EXPECT_FALSE(action("menubar.servers").isEnabled());
    action("menubar.quit").trigger();
    EXPECT_EQ(quits, 1);
}

} // namespace
} // namespace tavik::test
