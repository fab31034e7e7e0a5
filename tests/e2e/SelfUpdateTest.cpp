// The menu-bar item, the move into the applications folder and the self-update, with the real programs in the
// sandbox: the tray's menu, without a bus to show the item on, drives the real session and tunnel; a bundle in a folder
// whose name has spaces and quotes moves itself, and the desktop starts it from its new place through its entry; and a
// real older build, signed in and connected, is offered a required newer one, installs it, relaunches as it and
// connects the tunnel again.
#include "BuildSettings.h"
#include "RealSession.h"
#include "base/Localization.h"
#include "support/MenuActions.h"
#include "system/ApplicationsFolder.h"
#include "system/MacAppUpdater.h"
#include "system/MacMenuBarManager.h"
#include "system/MenuBarModel.h"
#include "system/UpdateSnooze.h"

#include <QDBusConnection>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace tavik;
using namespace tavik::e2e;
using namespace Qt::StringLiterals;

namespace {

constexpr auto executable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
    | QFile::ReadOther | QFile::ExeOther;

// The processes whose program is this file: those a test's programs started, found by their ids to be ended.
QList<pid_t> runningFrom(const QString& program)
{
    QList<pid_t> found;
    for (const QString& entry : QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const pid_t pid = pid_t(entry.toInt(&number));
        if (number && QFileInfo(u"/proc/%1/exe"_s.arg(entry)).symLinkTarget() == program)
            found.append(pid);
    }
    return found;
}

bool endAll(const QString& program)
{
    for (const pid_t pid : runningFrom(program))
        ::kill(pid, SIGTERM);
    return waitUntil([&] { return runningFrom(program).isEmpty(); }, 15000);
}

ino_t inodeOf(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A bundle as an installation leaves it: the build's own program, stamped with the build the test names.
bool makeBundle(const QString& bundle, const QString& build)
{
    const QString program = bundle + u"/tavik-vpn"_s;
    QFile stamp(bundle + u"/bundle.json"_s);
    return QDir().mkpath(bundle) && QFile::copy(QCoreApplication::applicationDirPath() + u"/tavik-vpn"_s, program)
        && QFile::setPermissions(program, executable) && stamp.open(QIODevice::WriteOnly)
        && stamp.write(QJsonDocument(QJsonObject {{u"version"_s, u"1.0.0"_s}, {u"build"_s, build}}).toJson()) > 0;
}

} // namespace

TEST(MenuBarItem, ConnectsDisconnectsAndOpensTheServerListOfTheRealSession)
{
    if (!runsAsTheUsers())
        return;

    TunnelServiceProgram service;
    ASSERT_TRUE(service.start());
    Client client;
    client.signIn();
    Sites sites;
    const std::optional<Server> stockholm = client.server(u"Stockholm"_s, u"tcp"_s);
    ASSERT_TRUE(stockholm);
    client.state().setConnectedServer(stockholm);

    const Localization localization(Language::english);
    ServerListRequest request;
    int windows = 0;
    int quits = 0;
    int profiles = 0;
    int serverLists = 0;
    AppServices& services = client.services();
    QObject::connect(&services.notifications, &Notifications::switchToProfile, [&] { ++profiles; });
    QObject::connect(&services.notifications, &Notifications::showServerList, [&] { ++serverLists; });
    MenuBarModel model({client.manager(), services.preferences, services.notifications, request, services.clock,
        [&] { ++windows; }, [&] { ++quits; }});
    // Signed in, past the explainer: the account's gate connects.
    TaskScope connects;
    model.setConnectGate([&] {
        connects.spawn(u"connect"_s,
            [&](std::stop_token stop) { return client.manager().connect(Connector::userInitiator, stop); });
        return false;
    });
    // Without a bus for the item, it says so, and its menu works all the same.
    MacMenuBarManager item(model, QDBusConnection::connectToBus(u"unix:path=/nonexistent/bus"_s, u"no bus"_s));
    item.setUp();
    EXPECT_FALSE(item.isInstalled());
    const auto trigger = [&](const char* key) {
        QAction* action = test::menuAction(item.menu(), localized(key));
        ASSERT_TRUE(action) << key;
        ASSERT_TRUE(action->isEnabled()) << key;
        action->trigger();
    };

    // Nothing on record of a subscription: the profile, with its plans, and no tunnel.
    services.preferences.remove(MenuBarModel::kCachedSubscriptionStatus);
    trigger("menubar.connect");
    EXPECT_EQ(profiles, 1);
    EXPECT_EQ(windows, 1);
    EXPECT_EQ(client.state().status(), VPNStatus::disconnected);

    services.preferences.set(MenuBarModel::kCachedSubscriptionStatus, u"active"_s);
    trigger("menubar.connect");
    ASSERT_TRUE(client.waitFor(VPNStatus::connected, 90000));
    ASSERT_TRUE(client.waitForTunnel(TunnelStatus::connected));
    EXPECT_EQ(sites.echoedAddress(), u"192.88.99.14"_s);
    EXPECT_EQ(model.pose(), u"TavikRabbitOn"_s);
    EXPECT_EQ(item.menu().actions().first()->text(), localized("vpn.connected"));

    trigger("menubar.servers");
    EXPECT_TRUE(request.pending);
    EXPECT_EQ(serverLists, 1);
    EXPECT_EQ(windows, 2);

    trigger("menubar.disconnect");
    ASSERT_TRUE(client.waitFor(VPNStatus::disconnected));
    ASSERT_TRUE(client.waitForTunnel(TunnelStatus::disconnected));
    EXPECT_EQ(sites.echoedAddress(), clientAddress);
    EXPECT_EQ(model.pose(), u"TavikRabbitOff"_s);

    trigger("menubar.quit");
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(service.stop());
}

TEST(MoveToApplications, FromAFolderWithSpacesAndQuotesAndTheDesktopStartsItThere)
{
    if (!inSandbox())
        return runInSandbox(300000);

    const QString name = u"Tavik \"VPN\" it's"_s;
    const QString downloaded = QDir::homePath() + u"/Downloads/a \"quoted\" folder's $HOME `x`/"_s + name;
    ASSERT_TRUE(makeBundle(downloaded, u"1"_s));
    Client client;
    QStringList relaunched;
    MacAppUpdater updater({client.services().http, client.services().preferences, client.manager(),
                              client.services().clock, [&](const QString& program) { relaunched.append(program); }},
        {settings::updatePublicKey, u"1"_s, downloaded, QDir::homePath() + u"/Applications"_s,
            QDir::homePath() + u"/.cache/tavik-vpn/updates"_s,
            {u"tavik-vpn.desktop"_s, u"Tavik VPN"_s, {}, u"tavik-vpn"_s, {u"tavikvpnapp"_s, u"vpn"_s}},
            defaultDesktopFolders()});

    const QString moved = QDir::homePath() + u"/Applications/"_s + name + u"/tavik-vpn"_s;
    const std::optional<QString> failed = updater.moveToApplications();
    ASSERT_FALSE(failed) << failed->toStdString();
    EXPECT_EQ(relaunched, QStringList {moved});
    EXPECT_TRUE(QFileInfo(moved).isExecutable());
    EXPECT_FALSE(QFileInfo::exists(downloaded));
    const QString entry = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + u"/applications/tavik-vpn.desktop"_s;
    EXPECT_TRUE(contentOf(QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + u"/mimeapps.list"_s)
            .contains("x-scheme-handler/tavikvpnapp=tavik-vpn.desktop"));

    // The desktop reads the entry and starts the program it names, with one of our links.
    QProcess desktop;
    desktop.setProcessChannelMode(QProcess::ForwardedChannels);
    desktop.start(u"gio"_s, {u"launch"_s, entry, u"tavikvpnapp://open"_s});
    ASSERT_TRUE(desktop.waitForFinished(30000));
    EXPECT_EQ(desktop.exitCode(), 0);
    EXPECT_TRUE(waitUntil([&] { return !runningFrom(moved).isEmpty(); }));
    EXPECT_TRUE(endAll(moved));
}

TEST(SelfUpdate, AnOlderBuildInstallsANewerOneRelaunchesAsItAndReconnects)
{
    if (!inSandbox()) {
        // The newer build as the packager makes it, signed with the key this build trusts, for the sandbox to offer.
        QTemporaryDir folder;
        const QString package = folder.path() + u"/TavikVPN-1.0.1.package"_s;
        QProcess packager;
        packager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        packager.start(QCoreApplication::applicationDirPath() + u"/tavik-package"_s,
            {u"--key"_s, QStringLiteral(TAVIK_UPDATE_SIGNING_KEY), u"--bundle"_s,
                QCoreApplication::applicationDirPath(), u"--out"_s, package, u"--build"_s, u"2"_s, u"--version"_s,
                u"1.0.1"_s});
        ASSERT_TRUE(packager.waitForFinished(120000));
        ASSERT_EQ(packager.exitCode(), 0);
        QFile release(folder.path() + u"/release.json"_s);
        ASSERT_TRUE(release.open(QIODevice::WriteOnly));
        release.write(QJsonDocument(
            QJsonObject {{u"version"_s, u"1.0.1"_s}, {u"build"_s, 2}, {u"required"_s, true}, {u"package"_s, package}})
                .toJson());
        release.close();
        qputenv("TAVIK_SANDBOX_RELEASE", QFile::encodeName(release.fileName()));
        runInSandbox(600000);
        qunsetenv("TAVIK_SANDBOX_RELEASE");
        return;
    }
    if (runFromApplicationsFolder())
        return;

    // Build 1, installed beside the administrator's tunnel service.
    const QString bundle = QDir::homePath() + u"/Applications/Tavik VPN"_s;
    const QString program = bundle + u"/tavik-vpn"_s;
    ASSERT_TRUE(makeBundle(bundle, u"1"_s));
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + u"/tavik-tunnel"_s, bundle + u"/tavik-tunnel"_s));
    const ino_t tunnelProgram = inodeOf(bundle + u"/tavik-tunnel"_s);

    TunnelServiceProgram service;
    ASSERT_TRUE(service.start());
    Sites sites;
    {
        // Signed in and connected as build 1 would have left it; the tunnel outlives the window's objects.
        Client client;
        ASSERT_TRUE(client.connectTo(u"Stockholm"_s, u"tcp"_s));
    }
    EXPECT_EQ(sites.echoedAddress(), u"192.88.99.14"_s);
    const QList<qint64> coreBefore = TunnelServiceProgram::corePids();
    ASSERT_EQ(coreBefore.size(), 1);

    // Build 1 starts, is told that build 2 is required, and installs it by itself.
    QProcess older;
    older.setProcessChannelMode(QProcess::ForwardedChannels);
    // The program ends by itself here, so the sanitizer's leak check runs on it: it is told of the two stores that
    // Qt Quick keeps to the end, as the window's in-process tests are.
    QFile suppressions(QDir::homePath() + u"/leaks.supp"_s);
    ASSERT_TRUE(suppressions.open(QIODevice::WriteOnly));
    suppressions.write("leak:QQuickPixmap::load\nleak:QSGRenderContext::textureForFactory\n");
    suppressions.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"LSAN_OPTIONS"_s, u"suppressions="_s + suppressions.fileName());
    environment.insert(u"ASAN_OPTIONS"_s, u"fast_unwind_on_malloc=0"_s);
    older.setProcessEnvironment(environment);
    older.start(program, {});
    ASSERT_TRUE(older.waitForStarted(10000));
    const qint64 olderPid = older.processId();
    ASSERT_TRUE(older.waitForFinished(240000)) << "build 1 did not end for its update";
    EXPECT_EQ(older.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(older.exitCode(), 0);
    EXPECT_EQ(QJsonDocument::fromJson(contentOf(bundle + u"/bundle.json"_s)).object().value(u"build"_s), u"2"_s);
    EXPECT_EQ(inodeOf(bundle + u"/tavik-tunnel"_s), tunnelProgram);
    EXPECT_EQ(
        QDir(QDir::homePath() + u"/Applications"_s).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        (QStringList {u"Tavik VPN"_s, u"TavikVPN"_s}));

    // Build 2 runs in its place and brings up again the tunnel that build 1 took down for it: nobody else is there
    // to connect it, and the core that carries it is a new one.
    EXPECT_TRUE(waitUntil([&] {
        const QList<pid_t> running = runningFrom(program);
        return !running.isEmpty() && !running.contains(pid_t(olderPid));
    }));
    EXPECT_TRUE(waitUntil(
        [&] {
            const QList<qint64> core = TunnelServiceProgram::corePids();
            return core.size() == 1 && core != coreBefore;
        },
        120000));
    EXPECT_TRUE(waitUntil([&] { return sites.seenOverBoth(u"192.88.99.14"_s); }, 60000));
    const std::unique_ptr<KeyValueStore> preferences = openUserPreferences();
    EXPECT_FALSE(preferences->boolean(kUpdateReconnect).has_value());

    EXPECT_TRUE(endAll(program));
    EXPECT_TRUE(service.stop());
}
