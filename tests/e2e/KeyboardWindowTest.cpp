// The real window in the sandbox driven by the keyboard alone, as a person who cannot use a mouse drives it: Tab
// and Shift+Tab to move, Return and Space to act, arrows in lists. A user signs in by e-mail and password, searches
// the server list and picks a city, connects and disconnects, changes a setting, opens the log and sends it to
// support, writes to support and signs out; no step clicks.
#include "RealSession.h"
#include "app/Application.h"
#include "base/Localization.h"
#include "screens/profile/ProfileModel.h"
#include "screens/support/SupportChatModel.h"
#include "window/WindowSteps.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Tavik_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Tavik_SystemPlugin)
Q_IMPORT_QML_PLUGIN(Tavik_AppPlugin)
Q_IMPORT_QML_PLUGIN(Tavik_Screens_ConnectionPlugin)
Q_IMPORT_QML_PLUGIN(Tavik_Screens_SignInPlugin)
Q_IMPORT_QML_PLUGIN(Tavik_Screens_SupportPlugin)
Q_IMPORT_QML_PLUGIN(Tavik_Screens_ProfilePlugin)

using namespace tavik;
using namespace tavik::e2e;
using namespace tavik::test;
using namespace Qt::StringLiterals;

TEST(KeyboardWindow, EveryTaskIsDoneWithTheKeyboardAlone)
{
    if (!runsAsTheUsers())
        return;

    TunnelServiceProgram service;
    ASSERT_TRUE(service.start());
    EnglishWindow opened;
    ASSERT_TRUE(opened.open({980, 720}));
    Application& app = opened.app;
    WindowDriver& ui = opened.ui();
    const QString email = u"demo@tavik.test"_s;

    // The sign-in form: the address, on to the password and its Show button, back, and into the password again;
    // visiting the button on the way does not keep the keyboard from the field.
    ASSERT_TRUE(ui.waitFor(localized("login.email"))) << namesShown(ui);
    ui.settle();
    ASSERT_TRUE(ui.tabTo(localized("login.email"))) << focusOf(ui);
    ui.type(email);
    ui.press(Qt::Key_Tab);
    ASSERT_EQ(ui.focusedName(), localized("login.password")) << focusOf(ui);
    ui.press(Qt::Key_Tab);
    ASSERT_EQ(ui.focusedName(), localized("design.password.show")) << focusOf(ui);
    ui.press(Qt::Key_Backtab, Qt::ShiftModifier);
    ui.press(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(ui.focusedName(), localized("login.email")) << focusOf(ui);
    // Return in the address goes on to the password, as Tab does.
    ui.press(Qt::Key_Return);
    ASSERT_EQ(ui.focusedName(), localized("login.password")) << focusOf(ui);
    ui.type(seededPassword(email));
    ui.press(Qt::Key_Return);
    ASSERT_NO_FATAL_FAILURE(waitForMainWindow(ui, app));
    ui.settle();

    // The server list from the bar of the selected server, by Return: the search has the keyboard; the arrow goes
    // into the list, where each row says what it is, and Shift+Tab goes back to the search.
    SessionState& state = app.services().state;
    const QString selected = app.services().displayNames.displayName(*state.connectedServer()) + u", "_s;
    ASSERT_TRUE(ui.tabToStartingWith(selected)) << focusOf(ui);
    ui.press(Qt::Key_Return);
    ASSERT_TRUE(ui.waitFor(localized("servers.search"))) << namesShown(ui);
    ui.settle();
    ASSERT_EQ(ui.focusedName(), localized("servers.search")) << focusOf(ui);
    ui.type(u"Warsaw"_s);
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return ui.findStartingWith(u"Warsaw, "_s) != nullptr; }))
        << namesShown(ui);
    ui.settle();
    ui.press(Qt::Key_Down);
    ASSERT_TRUE(ui.focusedName().startsWith(u"Warsaw, "_s)) << focusOf(ui);
    ui.press(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(ui.focusedName(), localized("servers.search")) << focusOf(ui);
    ui.press(Qt::Key_Down);
    // The city's row, or where the city has servers side by side, its server over TCP.
    ui.press(Qt::Key_Return);
    for (int row = 0; row < 10 && ui.find(localized("servers.search")) == nullptr && ui.find(localized("servers.back"));
        ++row) {
        ui.settle();
        if (ui.focusedName().contains(u"TCP"_s)) {
            ui.press(Qt::Key_Return);
            break;
        }
        ui.press(Qt::Key_Down);
    }
    ASSERT_TRUE(WindowDriver::waitUntil([&] {
        return !ui.find(localized("servers.search")) && !ui.find(localized("servers.back")) && state.connectedServer()
            && state.connectedServer()->city.value_or(QString()) == u"Warsaw"_s;
    })) << focusOf(ui);

    // The power button by Space, the explanation's Continue by Return, and the tunnel comes up; Return on the
    // power button again disconnects.
    ui.settle();
    ASSERT_TRUE(ui.tabTo(localized("home.power.connect"))) << focusOf(ui);
    ui.press(Qt::Key_Space);
    ASSERT_TRUE(ui.waitFor(localized("vpn.permission.title"))) << namesShown(ui);
    ui.settle();
    ASSERT_TRUE(ui.tabTo(localized("vpn.permission.continue"))) << focusOf(ui);
    ui.press(Qt::Key_Return);
    ASSERT_TRUE(connectedThrough(app, ui)) << namesShown(ui);
    ui.settle();
    ASSERT_TRUE(ui.tabTo(localized("vpn.connected"))) << focusOf(ui);
    ui.press(Qt::Key_Return);
    ASSERT_TRUE(disconnectedBoth(app)) << namesShown(ui);

    // A setting in the profile: Always on, turned on and off again by Space; the page scrolls to it.
    ui.press(Qt::Key_2, Qt::ControlModifier);
    ASSERT_TRUE(ui.waitFor(localized("profile.sign_out"))) << namesShown(ui);
    ui.settle();
    ProfileModel& profile = *app.scopes().account()->profile();
    const bool alwaysOn = profile.alwaysOn();
    ASSERT_TRUE(ui.tabTo(localized("profile.always_on"))) << focusOf(ui);
    ui.press(Qt::Key_Space);
    EXPECT_TRUE(WindowDriver::waitUntil([&] { return profile.alwaysOn() != alwaysOn; })) << focusOf(ui);
    ui.press(Qt::Key_Space);
    EXPECT_TRUE(WindowDriver::waitUntil([&] { return profile.alwaysOn() == alwaysOn; })) << focusOf(ui);

    // The log from the profile's Diagnostics row, by Return, and back.
    app.services().log.log(LogCategory::connect, u"Connected to Warsaw over VLESS"_s);
    ASSERT_TRUE(ui.tabTo(localized("profile.diagnostics"))) << focusOf(ui);
    ui.press(Qt::Key_Return);
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return ui.findStartingWith(u"Connected to Warsaw"_s); }))
        << namesShown(ui);
    ui.settle();
    // The log goes to support from its menu of actions: Return opens the menu on its first entry, the arrow moves
    // to the sending, Return sends; Escape puts the answer away, and the keyboard is back on the menu's button.
    ASSERT_TRUE(ui.tabTo(localized("design.c.log_actions"))) << focusOf(ui);
    ui.press(Qt::Key_Return);
    ASSERT_TRUE(ui.waitFor(localized("logs.send_support"))) << namesShown(ui);
    ui.settle();
    ui.press(Qt::Key_Down);
    ui.press(Qt::Key_Return);
    ASSERT_TRUE(ui.waitFor(localized("logs.sent_support"), 30000)) << namesShown(ui);
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return ui.focusedName() == localized("logs.open_chat"); }))
        << focusOf(ui);
    ui.settle();
    ui.press(Qt::Key_Escape);
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return !ui.find(localized("logs.sent_support")); })) << namesShown(ui);
    EXPECT_TRUE(WindowDriver::waitUntil([&] { return ui.focusedName() == localized("design.c.log_actions"); }))
        << focusOf(ui);
    ASSERT_TRUE(ui.tabTo(localized("common.back"))) << focusOf(ui);
    ui.press(Qt::Key_Return);
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return !ui.findStartingWith(u"Connected to Warsaw"_s); })) << focusOf(ui);

    // Support: the message field is in the Tab order, Enter sends, and Tab leaves the field without typing.
    ui.press(Qt::Key_3, Qt::ControlModifier);
    ASSERT_TRUE(ui.waitFor(localized("support.composer.placeholder"))) << namesShown(ui);
    ui.settle();
    SupportChatModel& chat = *app.scopes().account()->supportChat();
    ASSERT_TRUE(ui.tabTo(localized("support.composer.placeholder"))) << focusOf(ui);
    ui.type(u"Hello from the keyboard"_s);
    ui.press(Qt::Key_Return);
    ASSERT_TRUE(WindowDriver::waitUntil([&] {
        return !ui.namesOnScreen().filter(u"Hello from the keyboard"_s).isEmpty();
    })) << namesShown(ui);
    EXPECT_TRUE(chat.draft().isEmpty());
    ASSERT_TRUE(ui.tabTo(localized("support.composer.placeholder"))) << focusOf(ui);
    ui.press(Qt::Key_Tab);
    EXPECT_NE(ui.focusedName(), localized("support.composer.placeholder")) << focusOf(ui);
    EXPECT_TRUE(chat.draft().isEmpty());

    // Signing out: the question comes up on its safe answer; Tab on to the sign-out, and Return.
    ui.press(Qt::Key_2, Qt::ControlModifier);
    ASSERT_TRUE(ui.waitFor(localized("profile.sign_out"))) << namesShown(ui);
    ui.settle();
    ASSERT_TRUE(ui.tabTo(localized("profile.sign_out"))) << focusOf(ui);
    ui.press(Qt::Key_Return);
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return ui.focusedName() == localized("common.cancel"); })) << focusOf(ui);
    // Once the question has come up whole.
    ui.settle();
    ui.press(Qt::Key_Tab);
    ASSERT_EQ(ui.focusedName(), localized("profile.sign_out")) << focusOf(ui);
    ui.press(Qt::Key_Return);
    ASSERT_TRUE(ui.waitFor(localized("login.email"))) << namesShown(ui);
    EXPECT_TRUE(WindowDriver::waitUntil([&] { return app.scopes().account() == nullptr; }));
}
