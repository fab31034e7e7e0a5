// One account after another in the real window in the sandbox: the first registers through the code step, connects,
// and has its session ended elsewhere while the server list and an alert are open on the home screen; the second
// signs in on a sign-in screen that starts empty and finds nothing of the first anywhere, and its own subscription,
// not the first one's, decides what the power button does.
#include "RealSession.h"
#include "app/Application.h"
#include "base/Localization.h"
#include "models/KeychainManager.h"
#include "screens/connection/ConnectionModel.h"
#include "window/WindowSteps.h"

#include <QPointer>

using namespace tavik;
using namespace tavik::e2e;
using namespace tavik::test;
using namespace Qt::StringLiterals;

TEST(AccountChange, TheNextAccountFindsNothingOfTheLastOne)
{
    if (!runsAsTheUsers())
        return;

    TunnelServiceProgram service;
    ASSERT_TRUE(service.start());
    EnglishWindow opened;
    ASSERT_TRUE(opened.open({980, 720}));
    Application& app = opened.app;
    WindowDriver& ui = opened.ui();
    Sites sites;
    SessionState& state = app.services().state;

    // The first account: registered with the code from the mail, on a trial, connected through Stockholm.
    const QString first = u"lifetimes@tavik.test"_s;
    QPointer<LoginModel> firstSignIn = app.scopes().signIn();
    ASSERT_NO_FATAL_FAILURE(signUpByEmail(ui, app, first));
    QPointer<AccountScope> firstAccount = app.scopes().account();
    ASSERT_TRUE(firstAccount);
    ASSERT_TRUE(ui.waitFor(u"Trial"_s)) << namesShown(ui);
    ASSERT_NO_FATAL_FAILURE(pickCity(ui, app, u"Stockholm"_s));
    ASSERT_NO_FATAL_FAILURE(connectFirstTime(ui, app));
    const QString firstServer = app.services().displayNames.displayName(*state.connectedServer());

    // The list open, and over it the alert of a failure, as the session tells one.
    ui.settle();
    ASSERT_TRUE(ui.click(ui.findStartingWith(firstServer + u", "_s))) << namesShown(ui);
    ASSERT_TRUE(ui.waitFor(localized("servers.search"))) << namesShown(ui);
    Q_EMIT app.services().notifications.vpnConnectionFailed(u"serverUnreachable"_s, QString(), QString());
    const QString alertTitle = localized("connection.fail.serverUnreachable_title");
    ASSERT_TRUE(ui.waitFor(alertTitle)) << namesShown(ui);

    // The account is deleted on the web site; the window's next request finds its session gone.
    const QByteArray token = app.services().keychain.read(KeychainManager::kAuthToken).value_or(QString()).toLatin1();
    ASSERT_FALSE(token.isEmpty());
    ASSERT_EQ(sites.send(u"https://api.tavik.test/api/v2/auth/delete"_s, "DELETE", {}, token).status, 200);
    Q_EMIT app.services().notifications.refreshProfile();
    ASSERT_TRUE(ui.waitFor(localized("login.email"), 60000)) << namesShown(ui);
    ASSERT_TRUE(disconnectedBoth(app));
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return !firstAccount && !firstSignIn; }))
        << "the first account's objects and its sign-in screen's model are gone";

    // The new sign-in screen starts empty: the form, not the code step of the first registration.
    LoginModel* signIn = app.scopes().signIn();
    ASSERT_TRUE(signIn);
    EXPECT_FALSE(signIn->showVerification());
    EXPECT_FALSE(signIn->isRegistering());
    EXPECT_TRUE(signIn->email().isEmpty());
    EXPECT_TRUE(signIn->verificationCode().isEmpty());
    EXPECT_FALSE(ui.find(localized("verify.code_placeholder"))) << namesShown(ui);

    // The second account, whose subscription has ended.
    const QString second = u"expired@tavik.test"_s;
    ASSERT_NO_FATAL_FAILURE(signInWithPassword(ui, app, second, seededPassword(second)));
    ConnectionModel& connection = *app.scopes().account()->connection();
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return connection.badgeShown(); })) << namesShown(ui);
    ui.settle();
    const QStringList shown = ui.namesOnScreen();
    for (const QString& last :
        {first, u"Trial"_s, firstServer, alertTitle, localized("servers.search"), localized("vpn.connected")})
        EXPECT_FALSE(shown.contains(last)) << last.toStdString() << ": " << namesShown(ui);
    EXPECT_NE(connection.subscriptionStatus().value_or(QString()), u"trial"_s);
    EXPECT_NE(
        app.services().preferences.string(ConnectionModel::kCachedSubscriptionStatus).value_or(QString()), u"trial"_s);
    EXPECT_FALSE(connection.serverSheetShown());
    // The selected server is the session's, which outlives accounts, and stays.

    // Its own subscription decides the gate: the alert of an ended or missing subscription, and no tunnel. The
    // service may have said so already, in its answer to the window's first requests.
    const QString missing = localized("connection.sub_required_title");
    const QString ended = localized("connection.sub_expired_title");
    const auto subscriptionAlert = [&] { return ui.find(missing) || ui.find(ended); };
    if (subscriptionAlert()) {
        ASSERT_TRUE(ui.click(localized("common.close"))) << namesShown(ui);
        ASSERT_TRUE(WindowDriver::waitUntil([&] { return !subscriptionAlert(); })) << namesShown(ui);
        ui.settle();
    }
    ASSERT_TRUE(ui.click(connection.powerAccessibleName())) << namesShown(ui);
    ASSERT_TRUE(WindowDriver::waitUntil(subscriptionAlert)) << namesShown(ui);
    EXPECT_NE(state.status(), VPNStatus::connected);
    EXPECT_NE(app.services().tunnel.status(), TunnelStatus::connected);
    EXPECT_TRUE(TunnelServiceProgram::corePids().isEmpty());
}
