// The real window in the sandbox, started by someone who has not signed in: it comes up, becomes the active window,
// and asks the service only for what needs no session token. Every request that needs one and finds none says so
// in the console ("Not sent without a session"), and a blank token says so too; neither may show.
#include "RealSession.h"
#include "app/Application.h"
#include "base/Localization.h"
#include "support/ConsoleLines.h"
#include "window/WindowSteps.h"

#include <QRegularExpression>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Tavik_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Tavik_AppPlugin)
Q_IMPORT_QML_PLUGIN(Tavik_Screens_ConnectionPlugin)
Q_IMPORT_QML_PLUGIN(Tavik_Screens_SignInPlugin)

using namespace tavik;
using namespace tavik::e2e;
using namespace tavik::test;
using namespace Qt::StringLiterals;

TEST(SignedOutWindow, AsksForNothingThatNeedsASessionTokenAndNamesEveryErrorByItsText)
{
    if (!runsAsTheUsers())
        return;

    ConsoleLines console;
    EnglishWindow opened;
    int activations = 0;
    QObject::connect(&opened.app.services().activity, &ApplicationActivity::didBecomeActive, [&] { ++activations; });
    ASSERT_FALSE(opened.app.services().keychain.read(KeychainManager::kAuthToken));
    ASSERT_TRUE(opened.open({980, 720}));
    WindowDriver& ui = opened.ui();
    ASSERT_TRUE(ui.waitFor(localized("login.email"))) << namesShown(ui);
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return activations > 0; })) << "the window never became active";
    // The launch's own request has come back, and what the start and the activation began has had its time.
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return opened.app.services().remoteConfig.hasResolved(); }));
    ui.settle();
    WindowDriver::waitUntil([] { return false; }, 2000);

    const QRegularExpression bareCode(u"APIError \\d+"_s);
    for (const QString& line : console.lines) {
        EXPECT_FALSE(line.startsWith(u"🔒"_s)) << line.toStdString();
        EXPECT_FALSE(line.startsWith(u"❌ Токен пустой"_s)) << line.toStdString();
        EXPECT_FALSE(line.contains(bareCode)) << line.toStdString();
        EXPECT_FALSE(line.contains(localized("api.auth_required"))) << line.toStdString();
    }
}
