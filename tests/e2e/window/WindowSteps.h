// What a person does in the real window on the way to a tunnel, taken the same way by every window test that needs
// it: sign in, pick a city's server from the list, connect for the first time and wait until the tunnel is up.
// Each step asserts; a caller wraps it in ASSERT_NO_FATAL_FAILURE where it goes on only after the step.
#pragma once

#include "WindowDriver.h"
#include "app/Application.h"
#include "base/Localization.h"
#include "e2e/RealSession.h"
#include "platform/linux/UserPreferences.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace tavik::e2e {

// The user's application in English, its window open at a size of the test's and driven as a person drives it.
class EnglishWindow {
public:
    // False when the application did not start.
    bool open(QSize size)
    {
        if (!app.start({}))
            return false;
        window().resize(size);
        m_ui.emplace(window());
        return true;
    }

    QQuickWindow& window() { return *app.window(); }
    test::WindowDriver& ui() { return *m_ui; }

    const Localization localization {Language::english};
    Application app {*qGuiApp, openUserPreferences()};

private:
    std::optional<test::WindowDriver> m_ui;
};

// The names on screen, for a failed expectation's message.
inline std::string namesShown(const test::WindowDriver& ui)
{
    return ui.namesOnScreen().join(QStringLiteral(" | ")).toStdString();
}

// Where the keyboard is, and the names on screen, for a failed expectation's message.
inline std::string focusOf(const test::WindowDriver& ui)
{
    return "focus on \"" + ui.focusedName().toStdString() + "\"; on screen: " + namesShown(ui);
}

// The main window is up, with a server chosen for the account.
inline void waitForMainWindow(test::WindowDriver& ui, Application& app)
{
    ASSERT_TRUE(ui.waitFor(localized("home.power.connect"))) << namesShown(ui);
    ASSERT_TRUE(test::WindowDriver::waitUntil([&] { return app.services().state.connectedServer().has_value(); }));
}

// Signs in on the sign-in screen with the address and the password, as a keyboard user does.
inline void signInWithPassword(test::WindowDriver& ui, Application& app, const QString& email, const QString& password)
{
    ASSERT_TRUE(ui.typeInto(localized("login.email"), email)) << namesShown(ui);
    ui.press(Qt::Key_Tab);
    ui.type(password);
    ui.press(Qt::Key_Return);
    waitForMainWindow(ui, app);
}

// Signs up a new account by e-mail on the sign-in screen, as a keyboard user does, and confirms it with the code
// from the mail; the main window follows.
inline void signUpByEmail(test::WindowDriver& ui, Application& app, const QString& email)
{
    ASSERT_TRUE(ui.waitFor(localized("login.email"))) << namesShown(ui);
    ui.settle();
    ASSERT_TRUE(ui.click(localized("login.no_account") + u' ' + localized("login.create"))) << namesShown(ui);
    // Registration leads with the other ways in; the e-mail form unfolds below them.
    ASSERT_TRUE(ui.click(localized("login.use_email_password"))) << namesShown(ui);
    ASSERT_TRUE(ui.typeInto(localized("login.email"), email)) << namesShown(ui);
    // From the address to the password as a keyboard user goes.
    ui.press(Qt::Key_Tab);
    ui.type(QStringLiteral("Correct horse 42"));
    ui.press(Qt::Key_Return);
    ASSERT_TRUE(ui.waitFor(localized("verify.code_placeholder"))) << namesShown(ui);
    ASSERT_TRUE(test::WindowDriver::waitUntil([&] { return !mailedCode(email).isEmpty(); }));
    ASSERT_TRUE(ui.typeInto(localized("verify.code_placeholder"), mailedCode(email)));
    ASSERT_TRUE(ui.click(localized("verify.confirm")));
    waitForMainWindow(ui, app);
}

// Opens the server list from the bar of the selected server, searches for the city and picks its server: the one
// with the badge where the city has servers side by side, else the city's row, which picks its server at once. The
// list closes and the city is selected. The sandbox's servers speak TCP and WebSocket.
inline void pickCity(
    test::WindowDriver& ui, Application& app, const QString& city, const QString& badge = QStringLiteral("TCP"))
{
    SessionState& state = app.services().state;
    ASSERT_TRUE(state.connectedServer());
    ASSERT_TRUE(ui.click(
        ui.findStartingWith(app.services().displayNames.displayName(*state.connectedServer()) + QStringLiteral(", "))))
        << namesShown(ui);
    ASSERT_TRUE(ui.waitFor(localized("servers.search"))) << namesShown(ui);
    ui.settle();
    ASSERT_TRUE(ui.typeInto(localized("servers.search"), city)) << namesShown(ui);
    ASSERT_TRUE(test::WindowDriver::waitUntil([&] {
        return ui.findStartingWith(city + QStringLiteral(", ")) != nullptr;
    })) << namesShown(ui);
    ui.settle();
    if (ui.find(badge))
        ASSERT_TRUE(ui.click(badge)) << namesShown(ui);
    else
        ASSERT_TRUE(ui.click(ui.findStartingWith(city + QStringLiteral(", ")))) << namesShown(ui);
    ASSERT_TRUE(test::WindowDriver::waitUntil([&] {
        return !ui.find(localized("servers.search")) && state.connectedServer()
            && state.connectedServer()->city.value_or(QString()) == city;
    })) << namesShown(ui);
}

// Waits until the session and the tunnel are both up, nothing is moving, and the rabbit says so.
inline bool connectedThrough(Application& app, const test::WindowDriver& ui)
{
    return test::WindowDriver::waitUntil(
        [&] {
            return app.services().state.status() == VPNStatus::connected && !app.services().state.isSwitchingServer()
                && app.services().tunnel.status() == TunnelStatus::connected && ui.find(localized("vpn.connected"));
        },
        90000);
}

// The first connect of the machine: the power button, the explanation of the system's question, and the tunnel up.
inline void connectFirstTime(test::WindowDriver& ui, Application& app)
{
    ui.settle();
    ASSERT_TRUE(ui.click(localized("home.power.connect"))) << namesShown(ui);
    ASSERT_TRUE(ui.waitFor(localized("vpn.permission.title"))) << namesShown(ui);
    ASSERT_TRUE(ui.click(localized("vpn.permission.continue"))) << namesShown(ui);
    ASSERT_TRUE(connectedThrough(app, ui)) << namesShown(ui);
}

// Waits until the session and the tunnel are both down.
inline bool disconnectedBoth(Application& app)
{
    return test::WindowDriver::waitUntil([&] {
        return app.services().state.status() == VPNStatus::disconnected
            && app.services().tunnel.status() == TunnelStatus::disconnected;
    });
}

} // namespace tavik::e2e
