// The real window in the sandbox, used as a person uses it: clicks and keys on what is on screen, found by the names
// it gives assistive technology. A new user signs up by e-mail with the code from the mail, searches for a server
// and picks it, connects, moves to another server and disconnects, and the echo site sees each step.
#include "RealSession.h"
#include "app/Application.h"
#include "base/Localization.h"
#include "window/WindowDriver.h"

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

namespace {

// The code the service mailed to the address, from the sandbox's mailbox.
QString mailedCode(const QString& email)
{
    QFile letter(
        qEnvironmentVariable("TAVIK_SANDBOX") + u"/mail/"_s + QString::fromLatin1(QUrl::toPercentEncoding(email)));
    return letter.open(QIODevice::ReadOnly) ? QString::fromLatin1(letter.readAll()).trimmed() : QString();
}

std::string onScreen(const WindowDriver& ui)
{
    return ui.namesOnScreen().join(u" | "_s).toStdString();
}

// Opens the server list from the bar of the selected server, searches for the city and clicks its server's row
// over TCP, where the transport's badge lies; the list closes and the city is selected.
void pick(WindowDriver& ui, Application& app, const QString& city)
{
    VPNManager& manager = app.services().manager;
    const std::optional<Server> selected = manager.state().connectedServer();
    ASSERT_TRUE(selected);
    ASSERT_TRUE(ui.click(ui.findStartingWith(app.services().displayNames.displayName(*selected) + u", "_s)))
        << onScreen(ui);
    ASSERT_TRUE(ui.waitFor(localized("servers.search"))) << onScreen(ui);
    ui.settle();
    ASSERT_TRUE(ui.typeInto(localized("servers.search"), city)) << onScreen(ui);
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return ui.findStartingWith(city + u", "_s) != nullptr; }))
        << onScreen(ui);
    ui.settle();
    // The city's servers side by side, by their transports; or the city alone, which picks its server at once.
    if (ui.find(u"TCP"_s))
        ASSERT_TRUE(ui.click(u"TCP"_s)) << onScreen(ui);
    else
        ASSERT_TRUE(ui.click(ui.findStartingWith(city + u", "_s))) << onScreen(ui);
    ASSERT_TRUE(WindowDriver::waitUntil([&] {
        return !ui.find(localized("servers.search")) && manager.state().connectedServer()
            && manager.state().connectedServer()->city.value_or(QString()) == city;
    })) << onScreen(ui);
}

// Waits until the session and the tunnel are both up, nothing is moving, and the rabbit says so.
bool connected(Application& app, const WindowDriver& ui)
{
    return WindowDriver::waitUntil(
        [&] {
            return app.services().state.status() == VPNStatus::connected && !app.services().state.isSwitchingServer()
                && app.services().tunnel.status() == TunnelStatus::connected && ui.find(localized("vpn.connected"));
        },
        90000);
}

} // namespace

TEST(Window, ANewUserSignsUpPicksAServerConnectsSwitchesAndDisconnects)
{
    if (!inSandbox())
        return runInSandbox(300000);
    if (runFromApplicationsFolder())
        return;

    TunnelServiceProgram service;
    ASSERT_TRUE(service.start());
    const Localization localization(Language::english);
    Application app(*qGuiApp, openUserPreferences());
    ASSERT_TRUE(app.start({}));
    QQuickWindow& window = *app.window();
    window.resize(980, 720);
    WindowDriver ui(window);
    Sites sites;
    ASSERT_EQ(sites.echoedAddress(), clientAddress);

    // Signing up: the form, then the code from the mail.
    const QString email = u"window@tavik.test"_s;
    ASSERT_TRUE(ui.click(localized("login.no_account") + u' ' + localized("login.create"))) << onScreen(ui);
    // Registration leads with the other ways in; the e-mail form unfolds below them.
    ASSERT_TRUE(ui.click(localized("login.use_email_password"))) << onScreen(ui);
    ASSERT_TRUE(ui.typeInto(localized("login.email"), email)) << onScreen(ui);
    // From the address to the password as a keyboard user goes.
    ui.press(Qt::Key_Tab);
    ui.type(u"Correct horse 42"_s);
    ui.press(Qt::Key_Return);
    ASSERT_TRUE(ui.waitFor(localized("verify.code_placeholder"))) << onScreen(ui);
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return !mailedCode(email).isEmpty(); }));
    ASSERT_TRUE(ui.typeInto(localized("verify.code_placeholder"), mailedCode(email)));
    ASSERT_TRUE(ui.click(localized("verify.confirm")));

    // The main window, with a server chosen for the new user; Ctrl+2 and Ctrl+1 move between the sections.
    VPNManager& manager = app.services().manager;
    ASSERT_TRUE(ui.waitFor(localized("home.power.connect"))) << onScreen(ui);
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return manager.state().connectedServer().has_value(); }));
    ui.press(Qt::Key_2, Qt::ControlModifier);
    ASSERT_TRUE(ui.waitFor(localized("profile.sign_out"))) << onScreen(ui);
    ui.press(Qt::Key_1, Qt::ControlModifier);
    ASSERT_TRUE(ui.waitFor(localized("home.power.connect"))) << onScreen(ui);

    // The server list: search, then the city's server over TCP (the sandbox's servers speak TCP and WebSocket).
    pick(ui, app, u"Stockholm"_s);

    // The first connect explains the system's question first.
    ui.settle();
    ASSERT_TRUE(ui.click(localized("home.power.connect"))) << onScreen(ui);
    ASSERT_TRUE(ui.waitFor(localized("vpn.permission.title"))) << onScreen(ui);
    ASSERT_TRUE(ui.click(localized("vpn.permission.continue"))) << onScreen(ui);
    ASSERT_TRUE(connected(app, ui)) << onScreen(ui);
    EXPECT_EQ(sites.echoedAddress(), u"192.88.99.14"_s);

    // Another server while connected: the connection moves there.
    pick(ui, app, u"Warsaw"_s);
    ASSERT_TRUE(connected(app, ui)) << onScreen(ui);
    EXPECT_EQ(sites.echoedAddress(), u"192.88.99.15"_s);

    // The rabbit again: disconnected, and the machine's own address is back.
    ui.settle();
    ASSERT_TRUE(ui.click(localized("vpn.connected"))) << onScreen(ui);
    ASSERT_TRUE(WindowDriver::waitUntil([&] {
        return manager.state().status() == VPNStatus::disconnected
            && app.services().tunnel.status() == TunnelStatus::disconnected;
    })) << onScreen(ui);
    ASSERT_TRUE(ui.waitFor(localized("home.power.connect"))) << onScreen(ui);
    EXPECT_EQ(sites.echoedAddress(), clientAddress);
    EXPECT_TRUE(TunnelServiceProgram::corePids().isEmpty());
}
