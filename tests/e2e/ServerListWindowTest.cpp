// The server list of the real window in the sandbox shows the latencies that its pings measured over the sandbox's
// link. With TAVIK_PICTURES naming a folder, the test leaves the list's pictures there, light and dark.
#include "RealSession.h"
#include "app/Application.h"
#include "base/Localization.h"
#include "design/Theme.h"
#include "window/WindowSteps.h"

#include <QDir>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QtQml/qqmlextensionplugin.h>

// Signs in with the seeded demo account, opens the server list from the row that names the
// connected server, and narrows it to Stockholm through the search field. The latencies are then
// checked from two sides: the names on screen, which must contain a measured time, and the ping
// results held by the services. The pictures come last, because taking them changes the search
// text and the theme.
Q_IMPORT_QML_PLUGIN(Tavik_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Tavik_AppPlugin)
Q_IMPORT_QML_PLUGIN(Tavik_Screens_ConnectionPlugin)
Q_IMPORT_QML_PLUGIN(Tavik_Screens_SignInPlugin)

using namespace tavik;
using namespace tavik::e2e;
using namespace tavik::test;
using namespace Qt::StringLiterals;

TEST(ServerListWindow, ShowsTheLatenciesMeasuredOverTheSandboxsLink)
{
    // False means that a copy of this test ran inside the sandbox and its outcome already counts
    // as this one's.
    if (!runsAsTheUsers())
        return;

    EnglishWindow opened;
    ASSERT_TRUE(opened.open({980, 720}));
    Application& app = opened.app;
    WindowDriver& ui = opened.ui();
    const QString email = u"demo@tavik.test"_s;
    ASSERT_NO_FATAL_FAILURE(signInWithPassword(ui, app, email, seededPassword(email)));

    SessionState& state = app.services().state;
    // The comma closes the server's name, so a longer name with the same beginning does not match.
    ASSERT_TRUE(
        ui.click(ui.findStartingWith(app.services().displayNames.displayName(*state.connectedServer()) + u", "_s)))
        << namesShown(ui);
    ASSERT_TRUE(ui.waitFor(localized("servers.search"))) << namesShown(ui);
    ui.settle();
    ASSERT_TRUE(ui.typeInto(localized("servers.search"), u"Stock"_s)) << namesShown(ui);

    // Each of the city's servers answers on its own port; its row names the time its ping took.
    QStringList around = localized("Ping %lld milliseconds").split(u"%1"_s);
    // Escaped before the join, so that punctuation in the translation matches literally while the
    // digit pattern put between the parts stays a pattern.
    for (QString& part : around)
        part = QRegularExpression::escape(part);
    // A time must start with a nonzero digit: 7 or 120 counts, 0 does not.
    const QRegularExpression measured(around.join(u"[1-9][0-9]*"_s));
    const auto measuredRows = [&] {
        const QStringList names = ui.namesOnScreen().filter(QRegularExpression(u"^Stockholm"_s));
        return std::ranges::count_if(names, [&](const QString& name) { return name.contains(measured); });
    };
    EXPECT_TRUE(WindowDriver::waitUntil([&] { return measuredRows() > 0; }, 20000)) << namesShown(ui);
    const QList<Server> stockholm = [&] {
        QList<Server> found;
        for (const Server& server : app.services().catalogue.servers())
            if (server.city == u"Stockholm"_s)
                found.append(server);
        return found;
    }();
    // With no server found, the loop below would pass without checking anything.
    ASSERT_FALSE(stockholm.isEmpty());
    for (const Server& server : stockholm)
        EXPECT_TRUE(app.services().pings.pingResult(server.id)) << server.name.toStdString();

    const QString pictures = qEnvironmentVariable("TAVIK_PICTURES");
    if (pictures.isEmpty())
        return;
    ASSERT_TRUE(QDir().mkpath(pictures));
    // Taken from the window's own engine, since QML singletons belong to an engine.
    auto* theme
        = qmlEngine(&opened.window())->singletonInstance<design::Theme*>(qmlTypeId("Tavik.Design", 1, 0, "Theme"));
    ASSERT_NE(theme, nullptr);
    for (const QString& shown : {u"search"_s, u"all"_s}) {
        if (shown == u"all"_s) {
            ASSERT_TRUE(ui.click(localized("servers.search"))) << namesShown(ui);
            // One press for each letter of "Stock", which empties the field and brings back the
            // full list.
            for (int i = 0; i < 5; ++i)
                ui.press(Qt::Key_Backspace);
        }
        for (const bool dark : {false, true}) {
            theme->setDark(dark);
            ui.settle();
            const QString name
                = u"%1/server-list-pings-%2-%3.png"_s.arg(pictures, shown, dark ? u"dark"_s : u"light"_s);
            EXPECT_TRUE(opened.window().grabWindow().save(name)) << name.toStdString();
        }
    }
}
