// Draws the whole window in each of its states — signed out, signed in and connecting, connected, with its list,
// sheets and alerts — at the two sizes the window is made for, light and dark, into PNGs in the folder given:
// STATE-WIDTHxHEIGHT-SCHEME-LANGUAGE.png. One language a run. Exits non-zero when QML warns or a picture cannot be
// written, so it is the window's smoke test too.
#include "app/AccountScope.h"
#include "app/AppFixture.h"
#include "app/ThemeFollower.h"
#include "app/WindowScopes.h"
#include "base/Localization.h"
#include "design/DesignModule.h"
#include "design/Theme.h"
#include "screens/connection/ConnectionModel.h"
#include "screens/connection/ServerListModel.h"
#include "screens/connection/ServerListRows.h"
#include "screens/profile/PlanPickerModel.h"
#include "screens/profile/ProfileModel.h"
#include "screens/profile/PurchaseFlowStore.h"
#include "screens/signin/GoogleSignInManager.h"
#include "screens/signin/LoginModel.h"
#include "screens/signin/PasskeyConsentModel.h"
#include "screens/support/LogViewModel.h"
#include "screens/support/SupportAttachments.h"
#include "screens/support/SupportChatModel.h"
#include "screens/support/SupportChatStore.h"
#include "screens/support/SupportImages.h"
#include "screens/support/SupportTabModel.h"
#include "support/AccessibleTree.h"
#include "support/FakeFileDialogs.h"
#include "support/FakeSignIn.h"

#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

// The QML modules are linked in statically, so each plugin has to be named here; otherwise the
// linker may drop it and the import in QML fails at run time.
Q_IMPORT_QML_PLUGIN(Tavik_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Tavik_SystemPlugin)
Q_IMPORT_QML_PLUGIN(Tavik_AppPlugin)
Q_IMPORT_QML_PLUGIN(Tavik_Screens_ConnectionPlugin)
Q_IMPORT_QML_PLUGIN(Tavik_Screens_SignInPlugin)
Q_IMPORT_QML_PLUGIN(Tavik_Screens_SupportPlugin)
Q_IMPORT_QML_PLUGIN(Tavik_Screens_ProfilePlugin)

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace tavik;
using namespace tavik::test;

namespace {

// Counted by the message handler and read at the end of drawScene(). Nothing sets it back, so it
// stands for one scene only because each process draws one.
int warnings = 0;

// The passwords that the scenes type; the accessible tree and its events may carry none of them.
AccessibleTree tree({u"not the password"_s, u"Correct horse 42"_s, u"Horse42"_s, u"Horse4"_s});

void watchAccessibility(QAccessibleEvent* event)
{
    // The update handler is a plain function pointer with no room for context, which is why the
    // tree it feeds is a global.
    tree.see(event);
}

void countWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // What remains is warnings and worse. Messages dropped here or by the category test below are
    // not printed either, so a scene can pass while the session logs its own trouble.
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    // The session's own diagnostics are not the window's.
    if (QByteArrayView(context.category).startsWith("tavik.") || QByteArrayView(context.category).startsWith("test."))
        return;
    ++warnings;
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

// Every way of signing in offered, so that the sign-in methods screen shows all its rows; none is used here.
SignInMethodsModel::Identity shownIdentity()
{
    SignInMethodsModel::Identity identity;
    identity.googleToken = [](std::stop_token) -> Task<QString> { co_return QString(); };
    identity.appleToken = [](std::stop_token) -> Task<QString> { co_return QString(); };
    identity.registerPasskey = [](PasskeyRegisterOptions, std::stop_token) -> Task<QJsonObject> { co_return {}; };
    return identity;
}

// The whole application over the session of fakes, with its window.
struct ShotWorld : AppWorld {
    ShotWorld()
    {
        // The manager is started and given a second of session time before a scene arranges
        // anything, so that every scene begins from the same settled session.
        manager.start();
        pass(1s);
    }
    // The window goes first and on its own, while everything it shows is still there.
    ~ShotWorld()
    {
        // The follower holds references to the root model and to the theme, and the theme belongs
        // to the engine, so it has to go before either of them. The loop then runs over a copy of
        // the list of root objects, so deleting them does not disturb it, and the events their end
        // has posted are handled while the models still exist.
        follower.reset();
        for (QObject* object : engine.rootObjects())
            delete object;
        QCoreApplication::processEvents();
    }
    void signIn()
    {
        // The address is fixed because account() and signedInLinked() look the account up by it.
        // The config and the server names are fetched here, before the window exists, so that it
        // opens with them in place.
        signInAs(u"window@tavik.test"_s);
        drive(remoteConfig.refresh());
        drive(displayNames.loadServerTranslationsIfNeeded());
    }
    std::optional<Server> regular(const QString& country) const
    {
        // Mobile-bypass servers are passed over even when their country matches, so a scene that
        // asks for DE gets an ordinary German server.
        return firstServer(
            [&](const Server& server) { return !server.isMobileBypass() && server.countryCode == country; });
    }
    bool open()
    {
        // The order matters: the scopes take the root model, and the account's maker dereferences
        // the support stores, so both have to exist first. The design, the image source and the
        // initial properties go into the engine before the load, because the QML reads them while
        // it is being created. The theme can be fetched and followed only afterwards. False means
        // that the QML did not load, its root is no window, or the theme is not registered.
        root = std::make_unique<RootModel>(rootServices());
        openSupport();
        // Two makers, the sign-in screen's first and the account's second. They capture this and
        // read the members when they run, so nothing they name may be replaced while the scopes
        // live.
        scopes = std::make_unique<WindowScopes>(*root,
            WindowScopes::Makers {[this] {
                                      return std::make_unique<LoginModel>(LoginModel::Services {api, keychain, identity,
                                          urlOpener, clock, preferences, passkeys, google, device});
                                  },
                [this] {
                    return std::make_unique<AccountScope>(
                        AccountScope::Services {manager, access, api, remoteConfig, preferences, group,
                            subscriptionCache, displayNames, catalogue, pings, activity, userNotifications,
                            serverListRequest, *supportChat, *supportAttachments, fileDialogs, urlOpener, log, device,
                            notifications, clock},
                        AccountScope::Settings {QUrl(u"https://t.me/tavik_support_bot"_s),
                            {u"https://tavik.test/pay/"_s, u"https://tavik.test"_s}, {u"@relay.tavik.test"_s},
                            shownIdentity()});
                }});
        design::installDesign(engine);
        // Initial properties reach only objects created after this call. The pointers among them
        // stay owned by this world.
        engine.setInitialProperties(
            {{u"root"_s, QVariant::fromValue(root.get())}, {u"scopes"_s, QVariant::fromValue(scopes.get())},
                {u"displayName"_s, u"Tavik VPN"_s}, {u"updater"_s, QVariant::fromValue(&updater)},
                {u"passkeyConsent"_s, QVariant::fromValue(&passkeyConsent)}});
        engine.load(QUrl(u"qrc:/qt/qml/Tavik/App/Main.qml"_s));
        // A QML error leaves the list empty rather than throwing, so it has to be tested before
        // first() is called.
        if (engine.rootObjects().isEmpty())
            return false;
        window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        theme = engine.singletonInstance<design::Theme*>(qmlTypeId("Tavik.Design", 1, 0, "Theme"));
        if (!window || !theme)
            return false;
        follower = std::make_unique<ThemeFollower>(appearance, *root, *theme);
        return true;
    }
    // ---- The support chat and the diagnostics log ----
    void openSupport()
    {
        // The stores live in the world rather than in the account's scope, so a scene can write to
        // the chat directly with converse() while the window shows the same store.
        supportChat = std::make_unique<SupportChatStore>(
            SupportChatStore::Services {api, log, userNotifications, notifications, clock});
        supportAttachments = std::make_unique<SupportAttachments>(api, notifications,
            SupportAttachments::Folders {
                QDir(supportFiles.path()).filePath(u"images"_s), QDir(supportFiles.path()).filePath(u"documents"_s)});
        installSupportImages(engine, *supportAttachments);
    }
    // Dereferences the lookup without a check, so it may be called only after signIn().
    sandbox::Account& account() { return *service.accounts().byEmail(u"window@tavik.test"_s); }
    // What the user types and the service answers, in the window's language.
    QString said(const QString& english, const QString& russian) const
    {
        // Follows the device's locale, which drawScene() sets before it arranges the scene; the
        // same locale decides the language of the replies that scenes write by hand.
        return languageFor(device.systemLocale) == Language::russian ? russian : english;
    }
    // A conversation with a bit of everything: a quote, Markdown, a picture, a file, a reply on its way.
    void converse()
    {
        service.support().setAgentDelay(std::nullopt);
        drive(supportChat->send(said(u"Hello! I cannot connect to the server in Germany, it says “no answer”."_s,
                                    u"Здравствуйте! Не подключается к серверу в Германии, пишет «нет ответа»."_s),
            {}));
        drive(supportChat->loadMessages(true));
        // A copy, not a reference: the loads below may replace the store's list, and the picture
        // sent later still quotes this message.
        const SupportMessage question = supportChat->messages().first();
        service.support().addReply(account(),
            said(u"Try the **Hysteria2** protocol in your profile, then send us the log: `Profile → Log`."_s,
                u"Попробуйте протокол **Hysteria2** в профиле, а потом пришлите журнал: `Профиль → Журнал`."_s),
            said(u"Anna"_s, u"Анна"_s));
        drive(supportChat->loadMessages(true));
        QImage picture(480, 300, QImage::Format_RGB32);
        picture.fill(QColor(0x2b, 0x6c, 0xb0));
        {
            // The painter has its own block so that it has finished with the picture before the
            // picture is encoded.
            QPainter painter(&picture);
            painter.fillRect(40, 40, 400, 60, QColor(0xf2, 0xf2, 0xf7));
            painter.fillRect(40, 130, 260, 30, QColor(0xff, 0xcc, 0x00));
        }
        // The PNG is encoded into memory, so the scene needs no picture file beside the program.
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        drive(supportChat->sendAttachment(u"screen.png"_s, u"image/png"_s, png, std::nullopt, question));
        // Sends the log as it stands at this moment; a scene that wants certain lines in the file
        // has to log them before it calls converse().
        drive(supportChat->sendLogs(said(u"Here is the log"_s, u"Вот журнал"_s)));
        drive(supportChat->loadMessages(true));
    }
    void showLog()
    {
        // One line for each of six categories, written before the page opens, so the picture shows
        // how each of them looks.
        log.log(LogCategory::connect, u"Connected to Frankfurt #2 over VLESS (xhttp)"_s);
        log.log(LogCategory::switching, u"Wi-Fi → cellular: moving the tunnel to LTE Moscow"_s);
        log.log(LogCategory::disconnect, u"Disconnected: the server stopped answering (probe timed out after 8 s)"_s);
        log.log(LogCategory::reconnect, u"Reconnecting, attempt 2 of 3"_s);
        log.log(LogCategory::net, u"Network: Wi-Fi «Home», IPv4 only"_s);
        log.log(LogCategory::error, u"Core exited with status 23"_s);
        // Where the window keeps it: pushed over the profile, with the way back.
        shell().selectTab(ShellModel::Profile);
        // Lets the profile take its place before the log is pushed over it; settle() draws frames,
        // so the window must be open by now.
        settle();
        profile().openDiagnostics();
    }

    FakeFileDialogs fileDialogs;
    // Declared before the attachments store, so it is destroyed after it and the folder outlives
    // the store that writes there.
    QTemporaryDir supportFiles;
    std::unique_ptr<SupportChatStore> supportChat;
    std::unique_ptr<SupportAttachments> supportAttachments;

    // Lets the screens settle: the springs and fades end, the layouts take their sizes.
    void settle()
    {
        // Six rounds of drawing a frame and moving the session by 150 ms, 900 ms in all. Grabbing
        // the window forces a frame even though nothing is on a screen, and each frame can start
        // work that the next step of session time carries on.
        for (int frame = 0; frame < 6; ++frame) {
            window->grabWindow();
            pass(150ms);
        }
        // Qt Quick's animations run on the wall clock, not on the session's.
        QTest::qWait(400);
        // Draws once more after the real wait, so the window stands at the end of its animations
        // when the caller goes on.
        window->grabWindow();
    }

    FakeAppearance appearance;
    FakePasskeyAuthenticator passkeys;
    PasskeyConsentModel passkeyConsent;
    // The sheet asks as the software authenticator would, and stays up until the scene ends.
    void askConsent(PasskeyConsent::Request request)
    {
        sheets.spawn(u"passkey consent"_s,
            [this, request](std::stop_token stop) { return waitForConsent(request, std::move(stop)); });
    }
    Task<> waitForConsent(PasskeyConsent::Request request, std::stop_token stop)
    {
        // A member coroutine taking its parameters by value, so that the request and the stop
        // token live in its own frame. Were the lambda above the coroutine itself, they would hang
        // on the lambda's lifetime. The answer is ignored, since no scene gives one.
        co_await passkeyConsent.ask(std::move(request), std::move(stop));
    }
    // Declared after passkeyConsent, so it is destroyed first, while the model its task waits on
    // is still there.
    TaskScope sheets;
    FakeIdentityProviderClient identityProvider;
    GoogleSignInManager google {identityProvider, u"tavik-desktop"_s};
    std::unique_ptr<RootModel> root;
    std::unique_ptr<WindowScopes> scopes;
    // The models of the screen shown: the sign-in screen's while signed out, the account's while signed in.
    LoginModel& login() { return *scopes->signIn(); }
    // The accessors below go through this one and dereference without a check, so a scene that
    // opens signed out may not use them, and nothing may before open().
    AccountScope& scope() { return *scopes->account(); }
    ShellModel& shell() { return *scope().shell(); }
    ConnectionModel& connection() { return *scope().connection(); }
    ServerListModel& serverList() { return *scope().serverList(); }
    SupportChatModel& supportChatModel() { return *scope().supportChat(); }
    LogViewModel& logView() { return *scope().logView(); }
    ProfileModel& profile() { return *scope().profile(); }
    PlanPickerModel& planPicker() { return *scope().planPicker(); }
    PurchaseFlowStore& purchaseFlow() { return *scope().purchaseFlow(); }
    // Declared after the models, the scopes and the stores, so it is destroyed before them and no
    // QML outlives the objects it was given.
    QQmlApplicationEngine engine;
    // Not owned here: the window is one of the engine's root objects, which the destructor
    // deletes, and the theme is a singleton of the engine.
    QQuickWindow* window = nullptr;
    design::Theme* theme = nullptr;
    std::unique_ptr<ThemeFollower> follower;
};

// drawScene() calls arrange, opens the window, lets it settle, calls act, and then draws two sizes
// in two schemes, which makes four pictures. atEachSize runs before each of the four.
struct Scene {
    // Has to be unique: the command line takes the first scene of that name, and two alike would
    // write over each other's pictures.
    QString name;
    // The world before the window is made: the keychain decides which screen it opens on.
    std::function<void(ShotWorld&)> arrange;
    // What happens in the window afterwards.
    std::function<void(ShotWorld&)> act;
    // What happens again at each size, once the window has laid itself out there.
    std::function<void(ShotWorld&)> atEachSize = {};
};

// Used where a scene has nothing to do, because arrange and act are called without a test and an
// empty std::function would throw. Only atEachSize may be left empty.
void nothing(ShotWorld&)
{
}

void signedIn(ShotWorld& world)
{
    world.signIn();
}

void signedInWith(ShotWorld& world, const QString& country)
{
    world.signIn();
    // Set before the window is made, so the screen opens with the server already chosen instead of
    // reacting to a change.
    world.state.setConnectedServer(world.regular(country));
}

// Searches depth first, the item itself included, along the visual children and not the QObject
// ones, because QML items often have a different parent in each. Gives null when no item has the
// name.
QQuickItem* itemNamed(QQuickItem* item, const QString& name)
{
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = itemNamed(child, name))
            return found;
    return nullptr;
}

// An account that has linked Google and Telegram and made two passkeys, one of them used.
void signedInLinked(ShotWorld& world)
{
    world.signIn();
    // The account exists on the service only once signIn() has run. It is changed before the
    // window opens, so the window's first request for the profile already sees the links and the
    // passkeys.
    sandbox::Account& account = *world.service.accounts().byEmail(u"window@tavik.test"_s);
    account.telegramUsername = u"tavik_rabbit"_s;
    account.google = true;
    for (const auto& [id, name] :
        {std::pair {1, u"Mac14,2 \u00B7 iCloud \u00B7 02.12.2025"_s}, std::pair {2, u"MacBook Pro \u00B7 Firefox"_s}}) {
        sandbox::Passkey passkey;
        passkey.id = id;
        passkey.credentialId = u"credential-"_s + QString::number(id);
        passkey.name = name;
        // Dates count back from the session's clock, so their distance from the app's present
        // stays the same on any day the pictures are drawn.
        passkey.createdAt = world.clock.now().addDays(-30);
        if (id == 1)
            passkey.lastUsedAt = world.clock.now().addDays(-2);
        account.passkeys.append(passkey);
    }
}

// The profile, once its replies are in.
void showProfile(ShotWorld& world)
{
    world.shell().selectTab(ShellModel::Profile);
    world.pass(1s);
}

void showSignInMethods(ShotWorld& world)
{
    // The profile's replies have to be in before the next screen is pushed over it.
    showProfile(world);
    world.profile().openSignInMethods();
}

// The deletion sheet with the account's address typed.
void typeDeletion(ShotWorld& world)
{
    showProfile(world);
    world.profile().openDeleteAccount();
    // The same address that signIn() uses, since the sheet asks for the account's own.
    world.profile().deleteAccount()->setTyped(u"window@tavik.test"_s);
}

// The profile at the end of its page: the account's entries and the sign-out.
void scrollProfileToEnd(ShotWorld& world)
{
    // The end is the content's height less the visible one: content of 1200 in a page of 640
    // scrolls to 560. The maximum with 0 keeps a page that fits whole at its top. The height
    // changes with the window, so the scene runs this again at each size. If no such item is
    // found, nothing moves.
    if (QQuickItem* page = itemNamed(world.window->contentItem(), u"profilePage"_s))
        page->setProperty("contentY", std::max(0.0, page->property("contentHeight").toReal() - page->height()));
}

// The server list with the first group of several servers opened: a country's, or one of the mobile section's.
void openGroup(ShotWorld& world, bool mobile)
{
    world.connection().openServerSheet();
    // The sheet's rows need session time to arrive; without it the loop below could find an empty
    // list.
    world.pass(500ms);
    ServerListRows& rows = *world.serverList().rows();
    for (int row = 0; row < rows.count(); ++row) {
        const ServerRow& shown = rows.at(row);
        // A group of one server has nothing to unfold, so it is passed over. Groups whose route
        // begins with "lte:" belong to the mobile section, and the comparison with the flag picks
        // either those or the rest.
        if (shown.kind == ServerRow::Kind::group && shown.servers.size() > 1
            && shown.route.startsWith(u"lte:"_s) == mobile) {
            // Returns at once, since activating a row can change the rows that the loop and the
            // reference are looking at. When no group fits, the list stays as it opened.
            world.serverList().activate(row);
            return;
        }
    }
}

// Drags the edge between the sidebar and the screen sideways by the distance, as a hand does.
void dragSidebarEdge(ShotWorld& world, int distance)
{
    // This point has to lie on the edge itself, and inside the smallest window; if the sidebar's
    // default width changes, the drag misses and the scene shows an untouched sidebar.
    const QPointF from(220, 320);
    quint64 time = 1000;
    const auto send = [&world, &time](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, at, world.window->mapToGlobal(at), button, held, Qt::NoModifier);
        // The times rise by 16 ms, as from a pointer that reports once a frame, so that the
        // handlers see a drag at a plausible speed.
        event.setTimestamp(time += 16);
        QCoreApplication::sendEvent(world.window, &event);
        QCoreApplication::processEvents();
    };
    // Ten even steps lead to the goal: a distance of 120 moves the pointer by 12 each time, from
    // 220 to 340, and -160 takes it to 60. The moves name no button but keep the left one held,
    // and the release holds none, which is how Qt describes a real drag.
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (int step = 1; step <= 10; ++step)
        send(QEvent::MouseMove, from + QPointF(distance * step / 10.0, 0), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, from + QPointF(distance, 0), Qt::LeftButton, Qt::NoButton);
}

// Builds the table afresh on each call; nothing runs until drawScene() calls a scene's functions.
// The position in the list decides which part of a divided run a scene falls into, and the name is
// what a child process is asked for.
QList<Scene> scenes()
{
    return {
        {u"signin"_s, nothing, nothing},
        {u"signin-error"_s, nothing,
            [](ShotWorld& world) {
                world.login().setEmail(u"someone@tavik.test"_s);
                // A password typed in any scene has to be listed in the global tree as well, or
                // the accessible tree could give it away unnoticed.
                world.login().setPassword(u"not the password"_s);
                world.login().submitEmailForm();
            }},
        {u"signin-register"_s, nothing,
            [](ShotWorld& world) {
                world.login().toggleRegistrationMode();
                world.login().toggleEmailPasswordForm();
                world.login().setEmail(u"new@tavik.test"_s);
                world.login().setPassword(u"Correct horse 42"_s);
            }},
        {u"signin-register-methods"_s, nothing, [](ShotWorld& world) { world.login().toggleRegistrationMode(); }},
        {u"signin-waiting"_s, nothing,
            [](ShotWorld& world) {
                world.login().startBrowserLogin();
                world.login().startTelegramLogin();
                world.login().startGoogleLogin();
                world.login().startPasskeyFlow();
            }},
        {u"signin-reset"_s, nothing,
            [](ShotWorld& world) {
                world.login().setEmail(u"someone@tavik.test"_s);
                world.login().openResetPrompt();
            }},
        {u"signin-status"_s, nothing,
            [](ShotWorld& world) {
                world.login().setEmail(u"someone@tavik.test"_s);
                world.login().openResetPrompt();
                world.login().sendResetRequest();
            }},
        {u"signin-passkey-consent"_s, nothing,
            [](ShotWorld& world) {
                // Only the sheet is shown: no sign-in is under way behind it, so the request's
                // fields are all that it can display.
                world.askConsent({PasskeyConsent::Request::Kind::signIn, u"tavik.test"_s, u"someone@tavik.test"_s});
            }},
        {u"signin-passkey-create"_s, nothing,
            [](ShotWorld& world) {
                world.askConsent({PasskeyConsent::Request::Kind::create, u"tavik.test"_s, u"new@tavik.test"_s});
            }},
        {u"signin-passkey-sheet"_s, nothing,
            [](ShotWorld& world) {
                world.login().toggleRegistrationMode();
                world.login().startPasskeyFlow();
            }},
        {u"verification-resent"_s, nothing,
            [](ShotWorld& world) {
                world.login().toggleRegistrationMode();
                world.login().toggleEmailPasswordForm();
                world.login().setEmail(u"new@tavik.test"_s);
                world.login().setPassword(u"Correct horse 42"_s);
                world.login().submitEmailForm();
                // After the time the service asks between two codes.
                world.pass(61s);
                // The minute passed on the session's clock, so the scene does not really wait for
                // it.
                world.login().resendVerificationCode();
            }},
        {u"verification"_s, nothing,
            [](ShotWorld& world) {
                world.login().toggleRegistrationMode();
                world.login().setEmail(u"new@tavik.test"_s);
                world.login().setPassword(u"Correct horse 42"_s);
                world.login().submitEmailForm();
            }},
        {u"home"_s, signedIn, nothing},
        {u"home-selected"_s, [](ShotWorld& world) { signedInWith(world, u"DE"_s); }, nothing},
        {u"connecting"_s, [](ShotWorld& world) { signedInWith(world, u"FI"_s); },
            [](ShotWorld& world) { world.state.setStatus(VPNStatus::connecting); }},
        {u"connected"_s, [](ShotWorld& world) { signedInWith(world, u"NL"_s); },
            [](ShotWorld& world) {
                world.state.setStatus(VPNStatus::connected);
                // 3725 seconds are 1 hour, 2 minutes and 5 seconds, so each part of the timer has
                // something to show. The shifts below make whole mebibytes, 7 and 181.
                world.state.setConnectionTime(3725);
                world.state.setBytes(qint64(7) << 20, qint64(181) << 20);
            }},
        {u"server-list"_s, signedIn, [](ShotWorld& world) { world.connection().openServerSheet(); }},
        {u"server-list-search"_s, signedIn,
            [](ShotWorld& world) {
                world.connection().openServerSheet();
                // The rows have to be there before they are filtered, or the picture could show a
                // list still loading.
                world.pass(500ms);
                world.serverList().setSearchText(u"Fin"_s);
            }},
        {u"server-list-country"_s, signedIn, [](ShotWorld& world) { openGroup(world, false); }},
        {u"server-list-mobile"_s, signedIn, [](ShotWorld& world) { openGroup(world, true); }},
        {u"server-list-nothing"_s, signedIn,
            [](ShotWorld& world) {
                world.connection().openServerSheet();
                world.pass(500ms);
                world.serverList().setSearchText(u"Atlantis"_s);
            }},
        {u"switching"_s, [](ShotWorld& world) { signedInWith(world, u"NL"_s); },
            [](ShotWorld& world) {
                world.state.setStatus(VPNStatus::connected);
                // The status stays connected during a switch; it is the flag beside it that makes
                // this scene differ.
                world.state.setSwitchingServer(true);
            }},
        {u"udp-blocked"_s, [](ShotWorld& world) { signedInWith(world, u"DE"_s); },
            [](ShotWorld& world) { world.state.setHysteriaUDPBlockedNotice(true); }},
        {u"explainer"_s, [](ShotWorld& world) { signedInWith(world, u"DE"_s); },
            [](ShotWorld& world) { world.connection().pressPower(); }},
        {u"failure-alert"_s, [](ShotWorld& world) { signedInWith(world, u"DE"_s); },
            [](ShotWorld& world) {
                // The signal is sent straight to the window, so the alert appears without a
                // connection having been tried.
                Q_EMIT world.notifications.vpnConnectionFailed(u"serverUnreachable"_s, QString(), QString());
            }},
        {u"service-not-running"_s, [](ShotWorld& world) { signedInWith(world, u"DE"_s); },
            [](ShotWorld& world) {
                const QString reason = localized("sysext.error.needs_approval");
                Q_EMIT world.manager.extensionActivator().settingsPageRequested(
                    localized("sysext.linux.instructions"), u"systemctl --user enable --now tavik-tunnel"_s);
                Q_EMIT world.notifications.vpnConnectionFailed(u"extensionUnavailable"_s, reason, reason);
            }},
        {u"subscription-alert"_s, signedIn, [](ShotWorld& world) { Q_EMIT world.notifications.subscriptionExpired(); }},
        {u"region-picker"_s, [](ShotWorld& world) { signedInWith(world, u"DE"_s); },
            [](ShotWorld& world) { world.connection().selectSplitMode(); }},
        // Split routing with its region, whose flag stands in the selector.
        {u"home-split"_s, [](ShotWorld& world) { signedInWith(world, u"DE"_s); },
            [](ShotWorld& world) {
                world.connection().selectSplitMode();
                // Choosing split mode brings up the region picker, where the region-picker scene
                // stops. Taking its first entry answers the picker, so the home screen is seen
                // with the mode in force.
                world.connection().regionPicker()->pick(0);
                world.pass(1s);
            }},
        {u"sidebar-wide"_s, signedIn, [](ShotWorld& world) { dragSidebarEdge(world, 120); }},
        {u"sidebar-folded"_s, signedIn, [](ShotWorld& world) { dragSidebarEdge(world, -160); }},
        {u"profile"_s, signedIn, [](ShotWorld& world) { world.shell().selectTab(ShellModel::Profile); }},
        {u"support"_s, signedIn, [](ShotWorld& world) { world.shell().selectTab(ShellModel::Support); }},
        {u"support-chat"_s, signedIn,
            [](ShotWorld& world) {
                world.converse();
                world.shell().selectTab(ShellModel::Support);
                world.pass(1s);
                // Added on the service's side alone; unlike converse(), the scene does not load it
                // into the store itself.
                world.service.support().addReply(world.account(),
                    world.said(u"Thank you, we got the log. We are looking into it."_s,
                        u"Спасибо, журнал получили. Смотрим."_s),
                    world.said(u"Anna"_s, u"Анна"_s));
                // Index 1 is the message right after the user's question, so converse() must have
                // loaded the chat first.
                world.supportChatModel().startReply(world.supportChat->messages().at(1).id);
                world.supportChatModel().setDraft(world.said(u"Fine, I will wait"_s, u"Хорошо, жду"_s));
            }},
        {u"support-failed"_s, signedIn,
            [](ShotWorld& world) {
                world.converse();
                world.shell().selectTab(ShellModel::Support);
                world.pass(1s);
                // Armed only now, because converse() sends through the same endpoint and would
                // fail too. With no count given, a repeated attempt fails as well.
                world.service.fail({"POST", u"/user/support/messages"_s}, 500);
                world.supportChatModel().setDraft(
                    world.said(u"This message will not go"_s, u"Это сообщение не уйдёт"_s));
                world.supportChatModel().sendDraft();
            }},
        {u"support-preview"_s, signedIn,
            [](ShotWorld& world) {
                // Logged before converse(), whose sendLogs() turns the log into the file that is
                // opened below.
                world.log.log(LogCategory::connect, u"Connected to Frankfurt #2 over VLESS (xhttp)"_s);
                world.log.log(LogCategory::disconnect, u"Disconnected: the server stopped answering"_s);
                world.log.log(LogCategory::reconnect, u"Reconnecting, attempt 2 of 3"_s);
                world.converse();
                world.shell().selectTab(ShellModel::Support);
                world.pass(1s);
                // The log sent in the conversation, opened: the chat shows text itself.
                for (const SupportMessage& message : world.supportChat->messages())
                    for (const SupportAttachment& attachment : message.attachments)
                        if (attachment.kind == u"file"_s)
                            world.supportChatModel().openAttachment(attachment.id, attachment.name);
                world.pass(1s);
            }},
        {u"support-unavailable"_s,
            [](ShotWorld& world) {
                world.signIn();
                // Armed after signIn(), which refreshes the config itself, and before the window
                // opens, so that the window's own requests for it fail.
                world.service.fail({"GET", u"/app-config"_s}, 500);
            },
            [](ShotWorld& world) { world.shell().selectTab(ShellModel::Support); }},
        {u"support-badge"_s, signedIn,
            [](ShotWorld& world) {
                // The reply is due after one second and two are passed, so it exists by the time
                // the messages are loaded. The chat is not opened, so the reply stays unread.
                world.service.support().setAgentDelay(std::chrono::seconds(1));
                world.drive(world.supportChat->send(world.said(u"Hello"_s, u"Привет"_s), {}));
                world.pass(2s);
                world.drive(world.supportChat->loadMessages(true));
            }},
        {u"support-log"_s, signedIn, [](ShotWorld& world) { world.showLog(); }},
        {u"support-log-sent"_s, signedIn,
            [](ShotWorld& world) {
                world.showLog();
                world.logView().sendToSupport();
                world.pass(2s);
            }},
        {u"update"_s, signedIn,
            [](ShotWorld& world) {
                VersionCheckResponse reply;
                reply.updateAvailable = true;
                reply.build = 99;
                reply.downloadUrl = u"https://tavik.test/download/TavikVPN-3.0.0.tar.gz"_s;
                reply.notes = u"Faster connects on networks that block VPNs."_s;
                // Hands the reply straight to the root model, so the scene depends neither on the
                // service's version endpoint nor on when the app asks it.
                world.root->applyVersionCheck(reply);
            }},
        {u"move-offer"_s, [](ShotWorld& world) { world.location.installed = false; }, nothing},
        // The world's bundle is not where it says, so the move is refused.
        {u"move-failed"_s, [](ShotWorld& world) { world.location.installed = false; },
            [](ShotWorld& world) { world.root->moveToApplicationsAction(); }},
        // The update prompt while the update runs by itself, and after it failed.
        {u"update-required"_s,
            [](ShotWorld& world) {
                signedIn(world);
                // The earlier handler is copied and kept by value in the new one. A reference to
                // world.http.handler would lead the new handler back to itself without end.
                const FakeHttpClient::Handler serving = world.http.handler;
                world.http.handler = [serving](const HttpRequest& request) {
                    // Only the download's host hangs, so the update never gets past its download
                    // and the prompt stays up, while other requests are served as usual.
                    return request.url.host() == u"downloads.tavik.test"_s ? HttpBehaviour::hang() : serving(request);
                };
            },
            [](ShotWorld& world) {
                VersionCheckResponse reply;
                reply.updateRequired = true;
                reply.build = 99;
                reply.message = u"This version no longer connects. Tavik VPN updates itself now."_s;
                reply.downloadUrl = u"https://downloads.tavik.test/TavikVPN-3.0.0.package"_s;
                // Sixty-four hex digits, the length of a SHA-256 sum. The download hangs, so it is
                // never compared with any data.
                reply.sha256 = QString(64, u'a');
                world.root->applyVersionCheck(reply);
            }},
        {u"update-failed"_s, signedIn,
            [](ShotWorld& world) {
                VersionCheckResponse reply;
                reply.updateAvailable = true;
                reply.build = 99;
                reply.downloadUrl = u"https://tavik.test/download/TavikVPN-3.0.0.package"_s;
                reply.testflightUrl = u"https://tavik.test/download"_s;
                reply.sha256 = QString(64, u'a');
                reply.notes = u"Faster connects on networks that block VPNs."_s;
                world.root->applyVersionCheck(reply);
                // The scene starts the update itself. Both optionals are filled just above;
                // dereferencing an empty one would be undefined.
                world.updater.downloadAndInstall(*reply.downloadUrl, *reply.sha256);
            }},
        // The profile, the account's sheets and the plans.
        {u"profile-offline"_s, signedIn,
            [](ShotWorld& world) {
                showProfile(world);
                // The profile has loaded once by now, so the reload fails over data that is
                // already on the page instead of over an empty one.
                world.service.fail({"GET", u"/user/profile"_s}, 503);
                world.profile().reload();
            }},
        {u"profile-signout"_s, signedIn,
            [](ShotWorld& world) {
                world.shell().selectTab(ShellModel::Profile);
                world.profile().askSignOut();
            }},
        {u"profile-email-code"_s, signedIn,
            [](ShotWorld& world) {
                showProfile(world);
                world.profile().openEmailSheet();
                world.profile().emailSheet()->setNewEmail(u"taken@tavik.test"_s);
                // A body given to fail() is returned as it stands and the service does not
                // translate it, so the text is chosen here in the window's language. The fault has
                // to be in place before sendCode().
                world.service.fail({"POST", u"/auth/request-email-change"_s}, 422,
                    languageFor(world.device.systemLocale) == Language::russian
                        ? QByteArray(
                              R"({"success":false,"error":{"code":"EMAIL_TAKEN","message":"Этот адрес уже занят"}})")
                        : QByteArray(
                              R"({"success":false,"error":{"code":"EMAIL_TAKEN","message":"This address is already taken"}})"));
                world.profile().emailSheet()->sendCode();
            }},
        {u"profile-methods"_s, signedIn, showSignInMethods},
        {u"profile-password"_s, signedIn,
            [](ShotWorld& world) {
                showSignInMethods(world);
                world.profile().signInMethods()->openPasswordSheet();
                world.profile().signInMethods()->passwordSheet()->setNewPassword(u"Horse42"_s);
                // One character short of the password above, so that the sheet shows the two as
                // different.
                world.profile().signInMethods()->passwordSheet()->setConfirmPassword(u"Horse4"_s);
            }},
        {u"profile-delete"_s, signedIn, typeDeletion},
        {u"profile-account"_s, signedIn, showProfile, scrollProfileToEnd},
        {u"profile-methods-linked"_s, signedInLinked, showSignInMethods},
        {u"profile-passkey-delete"_s, signedInLinked,
            [](ShotWorld& world) {
                showSignInMethods(world);
                world.pass(1s);
                // The index is a row in the list and not a passkey's id, which counts from 1. The
                // second passed above lets the passkeys arrive first.
                world.profile().signInMethods()->askDeletePasskey(0);
            }},
        {u"profile-delete-confirm"_s, signedIn,
            [](ShotWorld& world) {
                typeDeletion(world);
                world.profile().deleteAccount()->requestDelete();
            }},
        {u"plans"_s, signedIn, [](ShotWorld& world) { world.purchaseFlow().present(); }},
        {u"plans-personal"_s,
            [](ShotWorld& world) {
                world.signIn();
                world.service.accounts().setSubscription(
                    u"window@tavik.test"_s, u"active"_s, world.clock.now().addDays(-2));
            },
            [](ShotWorld& world) { world.purchaseFlow().present(); }},
        {u"plans-failed"_s, signedIn,
            [](ShotWorld& world) {
                // Armed before the plans are presented, since that is when they are asked for.
                world.service.fail({"GET", u"/payments/plans"_s}, 500);
                world.purchaseFlow().present();
            }},
        {u"plans-empty"_s, signedIn,
            [](ShotWorld& world) {
                // With status 200 the fault serves as a canned success: the reply is well formed
                // but lists nothing, unlike the 500 in the scene above.
                world.service.fail({"GET", u"/payments/plans"_s}, 200, R"({"success":true,"plans":[]})");
                world.purchaseFlow().present();
            }},
        {u"profile-methods-refused"_s, signedIn,
            [](ShotWorld& world) {
                showSignInMethods(world);
                world.pass(1s);
                // The service's refusal, in the language the window asks for.
                const bool russian = languageFor(world.device.systemLocale) == Language::russian;
                // The refusal lies in the body while the status is 200, so this scene covers a
                // client that has to look at the success field.
                world.service.fail({"GET", u"/auth/passkey/register/options"_s}, 200,
                    russian ? QByteArray(R"({"success":false,"message":"Слишком много ключей входа"})")
                            : QByteArray(R"({"success":false,"message":"Too many passkeys"})"));
                world.profile().signInMethods()->addPasskey();
            }},
        {u"plans-price-changed"_s, signedIn,
            [](ShotWorld& world) {
                world.purchaseFlow().present();
                // The plans with their prices must be on the page first, as the order's amount is
                // compared with the price shown.
                world.pass(1s);
                // The order comes in the currency of the list, for more than the list said.
                const bool russian = languageFor(world.device.systemLocale) == Language::russian;
                world.service.fail({"POST", u"/payments/create-order"_s}, 200,
                    russian
                        ? QByteArray(
                              R"({"success":true,"order":{"token":"t1","currency":"RUB","amount_rub":349},"free":false})")
                        : QByteArray(
                              R"({"success":true,"order":{"token":"t1","currency":"USD","amount_usd":4.49},"free":false})"));
                // Comes after the fault, because choosing a plan is what creates the order. The
                // amount sits in amount_rub or amount_usd to match the currency.
                world.planPicker().choose(0);
            }},
    };
}

// Draws one scene, with a world and a window of its own.
int drawScene(const Scene& scene, const QDir& folder, Language language)
{
    // As a screen reader on the desktop's accessibility bus would: the window's events come here.
    QAccessible::installUpdateHandler(watchAccessibility);
    // No screen reader is connected, so without this Qt would see no need to send accessibility
    // events. The handler and this switch come before the world, so the events of the window's
    // creation are seen as well.
    QAccessible::setActive(true);
    ShotWorld world;
    // The system's locale is the interface's, as on a machine set to that language, and so are the numbers, dates
    // and times that the window writes.
    if (language == Language::russian)
        world.device.systemLocale = QLocale(QLocale::Russian, QLocale::Russia);
    // Code that formats with a default QLocale follows this and not the fake device, so the two
    // are set to the same locale, before any text is made.
    QLocale::setDefault(world.device.systemLocale);
    // The scene arranges the session while there is no window yet; functions that reach the window
    // or the scopes belong in act.
    scene.arrange(world);
    if (!world.open()) {
        std::fprintf(stderr, "the window did not load for %s\n", qPrintable(scene.name));
        return 1;
    }
    // A scene may act on positions in the window, as the sidebar drag does, so the layout has to
    // be finished first.
    world.settle();
    scene.act(world);
    // The last round leaves the window at 980 by 720 in the dark scheme, and that is the state the
    // accessibility checks below read. What act did carries over from one picture to the next.
    for (const QSize size : {QSize(780, 640), QSize(980, 720)}) {
        world.window->resize(size);
        for (const bool dark : {false, true}) {
            // The change goes through the fake appearance, so the picture also exercises the path
            // through the follower to the theme.
            world.appearance.change(
                {dark ? Appearance::ColorScheme::dark : Appearance::ColorScheme::light, false, false});
            world.settle();
            if (scene.atEachSize) {
                // Comes after settling, because a scroll position depends on the new layout, and
                // needs settling again to be seen.
                scene.atEachSize(world);
                world.settle();
            }
            const QImage picture = world.window->grabWindow();
            // Gives, for example, home-780x640-dark-ru.png for the Russian home scene.
            const QString name = u"%1-%2x%3-%4-%5.png"_s.arg(scene.name)
                                     .arg(size.width())
                                     .arg(size.height())
                                     .arg(dark ? u"dark"_s : u"light"_s, languageCode(language));
            // The first picture that cannot be written ends the scene, so its remaining pictures
            // and the checks below are left out.
            if (picture.isNull() || !picture.save(folder.filePath(name))) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
                return 1;
            }
        }
    }
    // The window as a screen reader reads it, at the last size drawn.
    QStringList findings = tree.findings(*world.window) + tree.eventFindings();
    // For reading by a person: the outline goes to the error output and does not affect the
    // result.
    if (qEnvironmentVariableIsSet("TAVIK_SHOTS_OUTLINE"))
        std::fprintf(stderr, "%s", qPrintable(AccessibleTree::outline(*world.window)));
    // Whether a sheet or an alert that is shown holds the keyboard.
    findings += AccessibleTree::dialogFindings(*world.window);
    // The walk through the tree and the events can report the same thing, and one line of it is
    // enough.
    findings.removeDuplicates();
    for (const QString& finding : std::as_const(findings))
        std::fprintf(stderr, "%s: %s\n", qPrintable(scene.name), qPrintable(finding));
    // A scene with warnings or findings fails even though its pictures have been written, so they
    // are there to look at.
    return warnings == 0 && findings.isEmpty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // Read when the application object is constructed, so it has to be set before that; it
    // replaces a value from the caller's environment. The software renderer must likewise be
    // chosen before the first window, and it needs no graphics hardware.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication application(argc, argv);
    // The number of arguments is tested first, so argv[2] is read only when it exists. Scene names
    // and parts are checked further down.
    if ((argc != 3 && argc != 4 && argc != 5) || (qstrcmp(argv[2], "en") != 0 && qstrcmp(argv[2], "ru") != 0)) {
        std::fprintf(stderr, "usage: tavik-window-shots FOLDER en|ru [SCENE | --part K/N]\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // Creates the folder itself, with its parents, and succeeds if it is already there.
    if (!folder.mkpath(u"."_s))
        return 1;
    const Language language = qstrcmp(argv[2], "ru") == 0 ? Language::russian : Language::english;
    const Localization localization(language);
    // Each child process runs main() too and installs its own handler, so warnings are counted
    // where they arise and come back as an exit code.
    qInstallMessageHandler(countWarnings);

    QList<Scene> all = scenes();
    // Draws a single scene in this very process. It is also the form in which the loop at the end
    // starts its children. An unknown name gives 2, like other wrong arguments.
    if (argc == 4) {
        const QString name = QString::fromLocal8Bit(argv[3]);
        const auto scene = std::ranges::find(all, name, &Scene::name);
        return scene == all.end() ? 2 : drawScene(*scene, folder, language);
    }
    // A part K of N takes every Nth scene from the Kth on, so that the parts can run side by side.
    if (argc == 5) {
        const QStringList part = QString::fromLocal8Bit(argv[4]).split(u'/');
        bool numbered = part.size() == 2;
        // The second number is converted only if the first one was good, so a success there cannot
        // cover up a failure here.
        const qsizetype index = numbered ? part[0].toLongLong(&numbered) : 0;
        const qsizetype parts = numbered ? part[1].toLongLong(&numbered) : 0;
        // Requiring at least one part also keeps the loop below from stepping by 0 and never
        // ending.
        if (qstrcmp(argv[3], "--part") != 0 || !numbered || parts < 1 || index < 0 || index >= parts) {
            std::fprintf(stderr, "a part is given as --part K/N, with K from 0 to N - 1\n");
            return 2;
        }
        QList<Scene> taken;
        // With 1/3, this takes the scenes at 1, 4, 7 and so on, so neighbouring scenes are spread
        // over the parts, and the parts together cover the list once.
        for (qsizetype i = index; i < all.size(); i += parts)
            taken.append(all[i]);
        all = taken;
    }
    // Each scene in a process of its own: Qt 6.4's QML engine does not survive a second engine made after the first
    // in one process under the sanitizers, and a scene's world is a whole session anyway.
    int failed = 0;
    for (const Scene& scene : std::as_const(all)) {
        QProcess child;
        // The child's warnings and findings go straight to this process's output, under the
        // scene's name where drawScene() adds it.
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        // Passes the folder and the language on as they were given, so the child resolves them
        // just as this process did.
        child.start(QCoreApplication::applicationFilePath(),
            {QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]), scene.name});
        // Allows five minutes. The wait also gives false when the child could not be started, and
        // the exit status tells a crash from a failure the child reports. A child still running is
        // killed when its QProcess goes out of scope.
        if (!child.waitForFinished(300000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            std::fprintf(stderr, "the scene %s failed\n", qPrintable(scene.name));
            // Only counted, so one bad scene does not keep the rest from being drawn.
            ++failed;
        }
    }
    // Counts the scenes this run attempted, failed ones included; with --part that is the part and
    // not the whole list.
    std::printf("%lld scenes in %s\n", qlonglong(all.size()), argv[1]);
    return failed == 0 ? 0 : 1;
}
