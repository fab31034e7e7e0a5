// The real window in the sandbox, used as a person uses it: clicks and keys on what is on screen, found by the names
// it gives assistive technology. A new user signs up by e-mail with the code from the mail, meets the explainer from
// the menu-bar item's connect, connects with the first press on the server the window starts with, searches for
// another server and moves to it, and disconnects, and the echo site sees each step.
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

TEST(Window, ANewUserSignsUpConnectsAtTheFirstPressSwitchesAndDisconnects)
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
    ASSERT_EQ(sites.echoedAddress(), clientAddress);

    // Signed out, the menu-bar item offers neither a connect nor the server list.
    EXPECT_FALSE(app.menuBar().canConnect());
    EXPECT_FALSE(app.menuBar().canOpenServerList());

    // Signing up: the form, then the code from the mail, and the main window with a server chosen for the new user.
    ASSERT_NO_FATAL_FAILURE(signUpByEmail(ui, app, u"window@tavik.test"_s));
    EXPECT_TRUE(app.menuBar().canOpenServerList());
    // Ctrl+2 and Ctrl+1 move between the sections.
    ui.press(Qt::Key_2, Qt::ControlModifier);
    ASSERT_TRUE(ui.waitFor(localized("profile.sign_out"))) << namesShown(ui);
    ui.press(Qt::Key_1, Qt::ControlModifier);
    ASSERT_TRUE(ui.waitFor(localized("home.power.connect"))) << namesShown(ui);
    // Folded away by its edge, the sidebar comes back from the tab that it leaves at the window's edge.
    ui.drag(QPointF(220, 360), QPointF(-160, 0));
    ASSERT_TRUE(ui.waitFor(localized("tab.show_sidebar"))) << namesShown(ui);
    EXPECT_FALSE(ui.find(localized("tab.sidebar")));
    ASSERT_TRUE(ui.click(localized("tab.show_sidebar"))) << namesShown(ui);
    ASSERT_TRUE(ui.waitFor(localized("tab.sidebar"))) << namesShown(ui);

    // The menu-bar item's connect takes the power button's way: from another section, the window shows the
    // explainer on the connection screen, and nothing connects until it is accepted.
    ui.press(Qt::Key_2, Qt::ControlModifier);
    ASSERT_TRUE(ui.waitFor(localized("profile.sign_out"))) << namesShown(ui);
    app.menuBar().connectAction();
    ASSERT_TRUE(ui.waitFor(localized("vpn.permission.title"))) << namesShown(ui);
    EXPECT_EQ(app.services().state.status(), VPNStatus::disconnected);
    ASSERT_TRUE(ui.click(localized("common.cancel"))) << namesShown(ui);

    // The first press, on the server the window starts with, connects; it explains the system's question first.
    ASSERT_NO_FATAL_FAILURE(connectFirstTime(ui, app));
    EXPECT_EQ(sites.echoedAddress(), u"192.88.99.10"_s);

    // The server list while connected: search, then the city's server over TCP; the connection moves there.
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
