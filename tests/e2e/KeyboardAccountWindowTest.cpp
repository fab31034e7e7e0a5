// The account's tasks in the real window in the sandbox, by the keyboard alone: an account whose subscription has
// run out buys a plan on the stand-in's payment page and connects; an account picks the country whose traffic goes
// around the tunnel; and the offer of a newer build takes the keyboard and gives it back. Every sheet and question
// holds the keyboard while it is up and hands it back to the control that opened it; no step clicks.
#include "OpenedLinks.h"
#include "RealSession.h"
#include "app/Application.h"
#include "base/Localization.h"
#include "screens/connection/ConnectionModel.h"
#include "screens/profile/PlanPickerModel.h"
#include "screens/profile/ProfileModel.h"
#include "screens/signin/LoginModel.h"
#include "support/BrowserForms.h"
#include "window/KeyboardFocus.h"
#include "window/WindowSteps.h"

#include <QDesktopServices>
#include <QTemporaryDir>

using namespace tavik;
using namespace tavik::e2e;
using namespace tavik::test;
using namespace Qt::StringLiterals;

namespace {

// Signs in on the sign-in screen by the keyboard: the address, Tab, the password, Return.
void signInByKeyboard(WindowDriver& ui, Application& app, const QString& email)
{
    ASSERT_TRUE(ui.waitFor(localized("login.email"))) << namesShown(ui);
    ui.settle();
    ASSERT_TRUE(ui.tabTo(localized("login.email"))) << focusOf(ui);
    ui.type(email);
    ui.press(Qt::Key_Tab);
    ui.type(seededPassword(email));
    ui.press(Qt::Key_Return);
    ASSERT_NO_FATAL_FAILURE(waitForMainWindow(ui, app));
    ui.settle();
}

// Tabs round the sheet or question that has the keyboard, both ways: every control reached lies inside it, and
// Tab comes back to where it started. How many controls it holds comes back.
int tabsRoundInside(KeyboardFocus& keys)
{
    QQuickItem* start = keys.focused();
    QList<QQuickItem*> reached;
    for (bool forward : {true, false}) {
        for (int step = 0; step < 30; ++step) {
            QQuickItem* control = keys.tab(forward);
            EXPECT_TRUE(KeyboardFocus::inModal(control))
                << "the keyboard got out to " << KeyboardFocus::describe(control).toStdString();
            if (control == start)
                break;
            if (!reached.contains(control))
                reached.append(control);
        }
        EXPECT_EQ(keys.focused(), start) << KeyboardFocus::describe(keys.focused()).toStdString();
    }
    return int(reached.size()) + 1;
}

} // namespace

TEST(KeyboardAccount, AnAccountWhoseSubscriptionRanOutBuysAPlanAndConnects)
{
    if (!runsAsTheUsers())
        return;

    TunnelServiceProgram service;
    ASSERT_TRUE(service.start());
    OpenedLinks browser {{u"https"_s}};
    EnglishWindow opened;
    ASSERT_TRUE(opened.open({980, 720}));
    Application& app = opened.app;
    WindowDriver& ui = opened.ui();
    KeyboardFocus keys(opened.window());
    ASSERT_NO_FATAL_FAILURE(signInByKeyboard(ui, app, u"expired@tavik.test"_s));
    ConnectionModel& connection = *app.scopes().account()->connection();
    PlanPickerModel& plans = *app.scopes().account()->planPicker();

    // The question of the ended subscription, which the service may have raised already, else the power button
    // raises it; it comes up on its main answer, which leads to the plans.
    const QString renew = localized("connection.renew_sub");
    const auto asked = [&] { return ui.find(renew) != nullptr; };
    if (!WindowDriver::waitUntil(asked, 5000)) {
        ASSERT_TRUE(ui.tabTo(connection.powerAccessibleName())) << focusOf(ui);
        ui.press(Qt::Key_Space);
        ASSERT_TRUE(WindowDriver::waitUntil(asked)) << namesShown(ui);
    }
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return ui.focusedName() == renew; })) << focusOf(ui);
    ui.settle();
    ui.press(Qt::Key_Return);

    // The plans sheet: the keyboard on the first plan once they have loaded, Tab round its plans and its way out
    // without leaving it, and Return on the plan orders it and opens its payment page.
    ASSERT_TRUE(ui.waitFor(localized("purchase.title"))) << namesShown(ui);
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return plans.phase() == u"plans"_s; })) << namesShown(ui);
    const QString month = plans.plans().first().toMap().value(u"name"_s).toString();
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return ui.focusedName().startsWith(month + u", "_s); })) << focusOf(ui);
    ui.settle();
    EXPECT_GE(tabsRoundInside(keys), int(plans.plans().size()) + 1);
    ASSERT_TRUE(ui.focusedName().startsWith(month + u", "_s)) << focusOf(ui);
    ui.press(Qt::Key_Return);
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return !browser.opened.isEmpty(); })) << namesShown(ui);
    const QUrl page = browser.opened.last();
    ASSERT_TRUE(page.toString().startsWith(u"https://tavik.test/pay/"_s)) << page.toString().toStdString();
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return !ui.find(localized("purchase.title")); })) << namesShown(ui);
    EXPECT_TRUE(WindowDriver::waitUntil([&] { return keys.focused() && !KeyboardFocus::inModal(keys.focused()); }))
        << focusOf(ui);

    // The browser pays the order; the desktop brings the window to the front again, and it learns of the plan.
    EXPECT_EQ(visit(page).status, 200);
    Q_EMIT app.services().activity.didBecomeActive();
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return connection.subscriptionStatus() == u"active"_s; }, 30000))
        << connection.subscriptionStatus().value_or(u"(none)"_s).toStdString();

    // The tunnel comes up from the power button, past the explanation of the system's question.
    ui.settle();
    ASSERT_TRUE(ui.tabTo(localized("home.power.connect"))) << focusOf(ui);
    ui.press(Qt::Key_Space);
    ASSERT_TRUE(ui.waitFor(localized("vpn.permission.title"))) << namesShown(ui);
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return ui.focusedName() == localized("vpn.permission.continue"); }))
        << focusOf(ui);
    ui.settle();
    ui.press(Qt::Key_Return);
    ASSERT_TRUE(connectedThrough(app, ui)) << namesShown(ui);
    test::run(app.services().manager.disconnect(u"test"_s), {}, 30000);
    ASSERT_TRUE(disconnectedBoth(app));
}

TEST(KeyboardAccount, TheRegionSheetIsLeftByEscapeAndPicksACountryByTheArrows)
{
    if (!runsAsTheUsers())
        return;

    TunnelServiceProgram service;
    ASSERT_TRUE(service.start());
    EnglishWindow opened;
    ASSERT_TRUE(opened.open({980, 720}));
    Application& app = opened.app;
    WindowDriver& ui = opened.ui();
    KeyboardFocus keys(opened.window());
    ASSERT_NO_FATAL_FAILURE(signInByKeyboard(ui, app, u"demo@tavik.test"_s));
    ConnectionModel& connection = *app.scopes().account()->connection();
    SessionState& state = app.services().state;

    // The routing mode's Split asks which country goes around the tunnel: the sheet holds the keyboard in its
    // list, Escape leaves it, and a second time the arrow and Return pick a country.
    ASSERT_TRUE(ui.tabTo(localized("mode.split"))) << focusOf(ui);
    QQuickItem* split = keys.focused();
    ui.press(Qt::Key_Space);
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return connection.regionPickerShown(); })) << focusOf(ui);
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return KeyboardFocus::inModal(keys.focused()); })) << focusOf(ui);
    ui.settle();
    EXPECT_GE(tabsRoundInside(keys), 2);
    ui.press(Qt::Key_Escape);
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return !connection.regionPickerShown(); })) << focusOf(ui);
    EXPECT_TRUE(WindowDriver::waitUntil([&] { return keys.focused() == split; })) << focusOf(ui);
    ui.settle();
    ui.press(Qt::Key_Return);
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return connection.regionPickerShown(); })) << focusOf(ui);
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return KeyboardFocus::inModal(keys.focused()); })) << focusOf(ui);
    ui.settle();
    ui.press(Qt::Key_Down);
    ui.press(Qt::Key_Return);
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return !connection.regionPickerShown(); })) << focusOf(ui);
    EXPECT_TRUE(state.directRoutingRegion().has_value());
    EXPECT_TRUE(WindowDriver::waitUntil([&] { return keys.focused() == split; })) << focusOf(ui);
}

TEST(KeyboardPrompts, TheOfferOfANewerBuildHoldsTheKeyboardAndGivesItBack)
{
    if (!inSandbox()) {
        // A newer build that is not required, for the sandbox to offer; nothing here installs it.
        QTemporaryDir folder;
        QFile package(folder.filePath(u"TavikVPN-9.0.0.package"_s));
        ASSERT_TRUE(package.open(QIODevice::WriteOnly));
        package.write("offered, never installed");
        package.close();
        QFile release(folder.filePath(u"release.json"_s));
        ASSERT_TRUE(release.open(QIODevice::WriteOnly));
        release.write(QJsonDocument(QJsonObject {{u"version"_s, u"9.0.0"_s}, {u"build"_s, 900000},
                                        {u"required"_s, false}, {u"package"_s, package.fileName()}})
                .toJson());
        release.close();
        qputenv("TAVIK_SANDBOX_RELEASE", QFile::encodeName(release.fileName()));
        runInSandbox();
        qunsetenv("TAVIK_SANDBOX_RELEASE");
        return;
    }
    if (runFromApplicationsFolder())
        return;

    EnglishWindow opened;
    ASSERT_TRUE(opened.open({980, 720}));
    WindowDriver& ui = opened.ui();
    KeyboardFocus keys(opened.window());

    // The offer comes up over the sign-in screen with the keyboard inside it, keeps it, and Later puts it away with
    // the keyboard back in the address, where typing starts.
    ASSERT_TRUE(ui.waitFor(localized("update.title"), 30000)) << namesShown(ui);
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return KeyboardFocus::inModal(keys.focused()); })) << focusOf(ui);
    ui.settle();
    EXPECT_GE(tabsRoundInside(keys), 2);
    ASSERT_TRUE(ui.tabTo(localized("common.later"))) << focusOf(ui);
    ui.press(Qt::Key_Return);
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return !ui.find(localized("update.title")); })) << namesShown(ui);
    EXPECT_TRUE(WindowDriver::waitUntil([&] { return ui.focusedName() == localized("login.email"); })) << focusOf(ui);
    ui.type(u"demo@tavik.test"_s);
    EXPECT_EQ(opened.app.scopes().signIn()->email(), u"demo@tavik.test"_s);
}
