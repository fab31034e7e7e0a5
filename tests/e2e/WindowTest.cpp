// The real window in the sandbox, used as a person uses it: clicks and keys on what is on screen, found by the names
// it gives assistive technology. A new user signs up by e-mail with the code from the mail and reaches the main
// window with a server chosen for them.
#include "RealSession.h"
#include "app/Application.h"
#include "base/Localization.h"
#include "window/WindowDriver.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Tavik_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Tavik_AppPlugin)
Q_IMPORT_QML_PLUGIN(Tavik_Screens_ConnectionPlugin)
Q_IMPORT_QML_PLUGIN(Tavik_Screens_SignInPlugin)

using namespace tavik;
using namespace tavik::e2e;
using namespace tavik::test;
using namespace Qt::StringLiterals;

namespace {

// The code the service mailed to the address, from the sandbox's mailbox.
QString mailedCode(const QString& email)
{
    QFile letter(qEnvironmentVariable("TAVIK_SANDBOX") + u"/mail/"_s + QString::fromLatin1(QUrl::toPercentEncoding(email)));
    return letter.open(QIODevice::ReadOnly) ? QString::fromLatin1(letter.readAll()).trimmed() : QString();
}

std::string onScreen(const WindowDriver& ui)
{
    return ui.namesOnScreen().join(u" | "_s).toStdString();
}

} // namespace

TEST(Window, ANewUserSignsUpByEmailAndReachesTheMainWindow)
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
    ASSERT_TRUE(ui.typeInto(localized("login.email"), email)) << onScreen(ui);
    // From the address to the password as a keyboard user goes.
    ui.press(Qt::Key_Tab);
    ui.type(u"Correct horse 42"_s);
    ui.press(Qt::Key_Return);
    ASSERT_TRUE(ui.waitFor(localized("verify.code_placeholder"))) << onScreen(ui);
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return !mailedCode(email).isEmpty(); }));
    ASSERT_TRUE(ui.typeInto(localized("verify.code_placeholder"), mailedCode(email)));
    ASSERT_TRUE(ui.click(localized("verify.confirm")));

    // The main window: the power button, and the bar of the server that was chosen for the new user.
    ASSERT_TRUE(ui.waitFor(localized("home.power.connect"))) << onScreen(ui);
    ASSERT_TRUE(ui.waitFor(localized("tab.home")));
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return app.services().state.connectedServer().has_value(); }))
        << onScreen(ui);
    const QString chosen = app.services().displayNames.displayName(*app.services().state.connectedServer());
    EXPECT_TRUE(ui.findStartingWith(chosen + u", "_s)) << onScreen(ui);
    // Ctrl+2 and Ctrl+1 move between the sections.
    ui.press(Qt::Key_2, Qt::ControlModifier);
    ASSERT_TRUE(ui.waitFor(localized("profile.placeholder"))) << onScreen(ui);
    ui.press(Qt::Key_1, Qt::ControlModifier);
    ASSERT_TRUE(ui.waitFor(localized("home.power.connect"))) << onScreen(ui);
}
