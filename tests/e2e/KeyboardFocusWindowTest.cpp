// The real window in the sandbox, seen by a keyboard user: every control that Tab reaches on each screen shows a
// focus ring, and a sheet or an alert takes the keyboard as it comes up, keeps it while it is up, closes with
// Escape from wherever the keyboard is inside it, and gives the keyboard back to the control that opened it.
#include "RealSession.h"
#include "app/Application.h"
#include "base/Localization.h"
#include "window/KeyboardFocus.h"
#include "window/WindowSteps.h"

#include <QSet>

#include <functional>

using namespace tavik;
using namespace tavik::e2e;
using namespace tavik::test;
using namespace Qt::StringLiterals;

namespace {

// Tabs once around the screen (or as far as the limit) and names every control that had the keyboard without a
// ring to show it; how many controls were reached comes back too, so that an empty walk cannot pass.
struct Walk {
    QStringList withoutRing;
    int reached = 0;
};

Walk tabAround(KeyboardFocus& keys, int limit = 60)
{
    Walk walk;
    QSet<QQuickItem*> seen;
    for (int step = 0; step < limit; ++step) {
        QQuickItem* control = keys.tab();
        if (!control || seen.contains(control))
            break;
        seen.insert(control);
        ++walk.reached;
        // The rings fade and move with their controls; the window is given a moment to draw.
        WindowDriver::waitUntil([&] { return keys.showsRing(control); }, 500);
        if (!keys.showsRing(control))
            walk.withoutRing.append(KeyboardFocus::describe(control));
    }
    return walk;
}

// Tabs until a control whose name the test accepts has the keyboard; false when a whole round does not reach one.
bool tabTo(KeyboardFocus& keys, const std::function<bool(const QString&)>& accepts, int limit = 80)
{
    for (int step = 0; step < limit; ++step) {
        QQuickItem* control = keys.tab();
        const QQmlProperty given(control, u"Accessible.name"_s, qmlContext(control));
        if (control && given.isValid() && accepts(given.read().toString()))
            return true;
    }
    return false;
}

bool tabTo(KeyboardFocus& keys, const QString& name, int limit = 80)
{
    return tabTo(keys, [&](const QString& given) { return given == name; }, limit);
}

// Tabs round the sheet or alert that has the keyboard: every control reached lies inside it and shows a ring,
// and Tab comes back to the first control it reached. How many controls it holds comes back.
qsizetype tabRoundInside(KeyboardFocus& keys)
{
    QQuickItem* first = nullptr;
    QSet<QQuickItem*> inside;
    for (int step = 0; step < 40; ++step) {
        QQuickItem* control = keys.tab();
        if (!first)
            first = control;
        else if (control == first)
            break;
        EXPECT_TRUE(KeyboardFocus::inModal(control))
            << "the sheet let the keyboard out to " << KeyboardFocus::describe(control).toStdString();
        WindowDriver::waitUntil([&] { return keys.showsRing(control); }, 500);
        EXPECT_TRUE(keys.showsRing(control)) << "no ring on " << KeyboardFocus::describe(control).toStdString();
        inside.insert(control);
    }
    EXPECT_EQ(keys.focused(), first) << "Tab did not come round to the first control again";
    return inside.size();
}

} // namespace

TEST(KeyboardFocusWindow, EveryControlOfTheSignInScreenThatTabReachesShowsARing)
{
    if (!runsAsTheUsers())
        return;

    EnglishWindow opened;
    ASSERT_TRUE(opened.open({780, 640}));
    WindowDriver& ui = opened.ui();
    KeyboardFocus keys(opened.window());
    ASSERT_TRUE(ui.waitFor(localized("login.email"))) << namesShown(ui);
    ui.settle();
    const Walk walk = tabAround(keys);
    EXPECT_GE(walk.reached, 8);
    EXPECT_TRUE(walk.withoutRing.isEmpty()) << walk.withoutRing.join(u", "_s).toStdString();
}

TEST(KeyboardFocusWindow, EveryControlThatTabReachesShowsARingAndSheetsHoldTheKeyboardUntilTheyGiveItBack)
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

    ASSERT_TRUE(ui.waitFor(localized("login.email"))) << namesShown(ui);
    ui.settle();
    const QString email = u"demo@tavik.test"_s;
    const QString password = seededPassword(email);
    ASSERT_FALSE(password.isEmpty());
    ASSERT_NO_FATAL_FAILURE(signInWithPassword(ui, app, email, password));
    ui.settle();

    // Each section of the main window, the sidebar included.
    Walk walk;
    for (const auto& [section, key, minimum] : {std::tuple {"home", Qt::Key_1, 4},
             std::tuple {"profile", Qt::Key_2, 10}, std::tuple {"support", Qt::Key_3, 1}}) {
        // (The support chat's message field still keeps Tab to itself, so its walk may end there.)
        ui.press(key, Qt::ControlModifier);
        ui.settle();
        walk = tabAround(keys);
        EXPECT_GE(walk.reached, minimum) << section;
        EXPECT_TRUE(walk.withoutRing.isEmpty()) << section << ": " << walk.withoutRing.join(u", "_s).toStdString();
    }

    // The server list, a sheet over the home screen: opened from the selected server's bar, it holds the keyboard
    // with a ring on each control, and Escape hands the keyboard back to the bar.
    ui.press(Qt::Key_1, Qt::ControlModifier);
    ui.settle();
    const QString serverName = app.services().displayNames.displayName(*app.services().state.connectedServer());
    ASSERT_TRUE(tabTo(keys, [&](const QString& given) { return given.startsWith(serverName + u", "_s); }))
        << KeyboardFocus::describe(keys.focused()).toStdString();
    QQuickItem* serverBar = keys.focused();
    ui.press(Qt::Key_Space);
    ASSERT_TRUE(ui.waitFor(localized("servers.search"))) << namesShown(ui);
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return KeyboardFocus::inModal(keys.focused()); }))
        << KeyboardFocus::describe(keys.focused()).toStdString();
    ui.settle();
    EXPECT_GE(tabRoundInside(keys), 2);
    ui.press(Qt::Key_Escape);
    EXPECT_TRUE(WindowDriver::waitUntil([&] { return !ui.find(localized("servers.search")); })) << namesShown(ui);
    EXPECT_TRUE(WindowDriver::waitUntil([&] { return keys.focused() == serverBar; }))
        << KeyboardFocus::describe(keys.focused()).toStdString();
    // The sheet has gone from the screen before the window takes a shortcut again.
    ui.settle();

    // The sign-out question: the keyboard on its first answer, which is not the one that signs out; Tab stays
    // among its answers; Escape cancels it and the keyboard is back on the row that asked.
    ui.press(Qt::Key_2, Qt::ControlModifier);
    ui.settle();
    ASSERT_TRUE(tabTo(keys, localized("profile.sign_out"))) << KeyboardFocus::describe(keys.focused()).toStdString();
    QQuickItem* opener = keys.focused();
    ui.press(Qt::Key_Space);
    ASSERT_TRUE(ui.waitFor(localized("common.cancel"))) << namesShown(ui);
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return KeyboardFocus::inModal(keys.focused()); }))
        << KeyboardFocus::describe(keys.focused()).toStdString();
    EXPECT_EQ(KeyboardFocus::describe(keys.focused()).section(u" ("_s, 0, 0), localized("common.cancel"));
    for (int step = 0; step < 5; ++step) {
        QQuickItem* control = keys.tab(step % 2 == 0);
        EXPECT_TRUE(KeyboardFocus::inModal(control))
            << "the alert let the keyboard out to " << KeyboardFocus::describe(control).toStdString();
        EXPECT_TRUE(keys.showsRing(control)) << KeyboardFocus::describe(control).toStdString();
    }
    ui.press(Qt::Key_Escape);
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return !ui.find(localized("common.cancel")); })) << namesShown(ui);
    EXPECT_TRUE(WindowDriver::waitUntil([&] { return keys.focused() == opener; }))
        << KeyboardFocus::describe(keys.focused()).toStdString();
    EXPECT_TRUE(app.services().keychain.read(KeychainManager::kAuthToken)) << "Escape signed out";

    // The sign-in methods sheet, and over it the password sheet: each takes the keyboard, keeps it, closes with
    // Escape from a control deep inside it, and hands the keyboard back to what opened it.
    ASSERT_TRUE(tabTo(keys, localized("profile.signin_methods")))
        << KeyboardFocus::describe(keys.focused()).toStdString();
    QQuickItem* methodsRow = keys.focused();
    ui.press(Qt::Key_Space);
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return KeyboardFocus::inModal(keys.focused()); }))
        << KeyboardFocus::describe(keys.focused()).toStdString();
    EXPECT_GE(tabRoundInside(keys), 3);

    const QString changePassword = ui.find(localized("profile.change_password")) ? localized("profile.change_password")
                                                                                 : localized("profile.set_password");
    ASSERT_TRUE(tabTo(keys, changePassword, 30)) << KeyboardFocus::describe(keys.focused()).toStdString();
    QQuickItem* passwordRow = keys.focused();
    ui.press(Qt::Key_Space);
    ASSERT_TRUE(WindowDriver::waitUntil([&] {
        return KeyboardFocus::inModal(keys.focused())
            && KeyboardFocus::modalOf(keys.focused()) != KeyboardFocus::modalOf(passwordRow);
    })) << KeyboardFocus::describe(keys.focused()).toStdString();
    keys.tab();
    keys.tab();
    ui.press(Qt::Key_Escape);
    EXPECT_TRUE(WindowDriver::waitUntil([&] { return keys.focused() == passwordRow; }))
        << KeyboardFocus::describe(keys.focused()).toStdString();
    // The methods sheet is still up and still holds the keyboard; Escape closes it too.
    EXPECT_TRUE(KeyboardFocus::inModal(keys.focused()));
    ui.press(Qt::Key_Escape);
    EXPECT_TRUE(WindowDriver::waitUntil([&] { return keys.focused() == methodsRow; }))
        << KeyboardFocus::describe(keys.focused()).toStdString();
    EXPECT_FALSE(KeyboardFocus::inModal(keys.focused()));
}
