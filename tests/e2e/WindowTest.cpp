// The real window in the sandbox, used as a person uses it: clicks and keys on what is on screen, found by the names
// it gives assistive technology. A new user signs up by e-mail with the code from the mail, searches for a server
// and picks it, connects, moves to another server and disconnects, and the echo site sees each step.
#include "RealSession.h"
#include "app/Application.h"
#include "base/Localization.h"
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
    ASSERT_TRUE(ui.click(localized("login.no_account") + u' ' + localized("login.create"))) << namesShown(ui);
    // Registration leads with the other ways in; the e-mail form unfolds below them.
    ASSERT_TRUE(ui.click(localized("login.use_email_password"))) << namesShown(ui);
    ASSERT_TRUE(ui.typeInto(localized("login.email"), email)) << namesShown(ui);
    // From the address to the password as a keyboard user goes.
    ui.press(Qt::Key_Tab);
    ui.type(u"Correct horse 42"_s);
    ui.press(Qt::Key_Return);
    ASSERT_TRUE(ui.waitFor(localized("verify.code_placeholder"))) << namesShown(ui);
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return !mailedCode(email).isEmpty(); }));
    ASSERT_TRUE(ui.typeInto(localized("verify.code_placeholder"), mailedCode(email)));
    ASSERT_TRUE(ui.click(localized("verify.confirm")));

    // The main window, with a server chosen for the new user; Ctrl+2 and Ctrl+1 move between the sections.
    ASSERT_NO_FATAL_FAILURE(waitForMainWindow(ui, app));
    ui.press(Qt::Key_2, Qt::ControlModifier);
    ASSERT_TRUE(ui.waitFor(localized("profile.sign_out"))) << namesShown(ui);
    ui.press(Qt::Key_1, Qt::ControlModifier);
    ASSERT_TRUE(ui.waitFor(localized("home.power.connect"))) << namesShown(ui);

    // The server list: search, then the city's server over TCP.
    ASSERT_NO_FATAL_FAILURE(pickCity(ui, app, u"Stockholm"_s));

    // The first connect explains the system's question first.
    ASSERT_NO_FATAL_FAILURE(connectFirstTime(ui, app));
    EXPECT_EQ(sites.echoedAddress(), u"192.88.99.14"_s);

    // Another server while connected: the connection moves there.
    ASSERT_NO_FATAL_FAILURE(pickCity(ui, app, u"Warsaw"_s));
    ASSERT_TRUE(connectedThrough(app, ui)) << namesShown(ui);
    EXPECT_EQ(sites.echoedAddress(), u"192.88.99.15"_s);

    // The rabbit again: disconnected, and the machine's own address is back.
    ui.settle();
    ASSERT_TRUE(ui.click(localized("vpn.connected"))) << namesShown(ui);
    ASSERT_TRUE(disconnectedBoth(app)) << namesShown(ui);
    ASSERT_TRUE(ui.waitFor(localized("home.power.connect"))) << namesShown(ui);
    EXPECT_EQ(sites.echoedAddress(), clientAddress);
    EXPECT_TRUE(TunnelServiceProgram::corePids().isEmpty());
}
