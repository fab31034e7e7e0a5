#include "app/Application.h"

#include "BuildSettings.h"
#include "app/SceneRenderer.h"
#include "base/Localization.h"
#include "design/DesignModule.h"
#include "design/Flags.h"
#include "design/Theme.h"
#include "screens/signin/PasskeyManager.h"
#include "screens/support/SupportImages.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImage>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace tavik {

namespace {

QString expandedHome(QString folder)
{
    if (folder == u"~" || folder.startsWith(u"~/"_s))
        folder.replace(0, 1, QDir::homePath());
    return folder;
}

MacAppUpdater::Settings updaterSettings(const AppServices& services)
{
    QStringList schemes;
    for (const QStringView scheme : ownUrlSchemes)
        schemes.append(scheme.toString());
    return {settings::updatePublicKey, services.device.bundleBuild().value_or(QString()),
        QFileInfo(QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath()).path(),
        expandedHome(settings::applicationsDir),
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + u"/updates"_s,
        {u"tavik-vpn.desktop"_s, settings::displayName, {}, u"tavik-vpn"_s, schemes}, defaultDesktopFolders()};
}

// Starts what every later use shares and the start would otherwise wait for on the window's thread: the font
// database; the image decoders, which the first picture decoded loads by asking every image plugin installed; and
// the TLS library, which the first request starts. A worker does it while the application's objects are made; each
// has a lock of its own, so the window thread waits should it get there first.
std::jthread readSharedResources()
{
    return std::jthread([] {
        QFontDatabase::families();
        const QImage picture(design::neutralFlagResource);
        QSslConfiguration::defaultConfiguration();
    });
}

} // namespace

Application::Application(QGuiApplication& application, std::unique_ptr<KeyValueStore> preferences)
    : m_warmUp(readSharedResources())
    , m_services(application, std::move(preferences))
    , m_userNotifications(QDBusConnection::sessionBus(), settings::displayName, u"tavik-vpn"_s)
    , m_appearance(QDBusConnection::sessionBus())
    , m_urlOpener(QStringList {m_services.group.containerPath().value_or(QString()),
          // Where the support chat writes the documents it opens.
          SupportAttachments::defaultFolders().documents})
    , m_updater({m_services.http, m_services.preferences, m_services.manager, m_services.clock,
                    [this](const QString& program) { relaunch(program); }},
          updaterSettings(m_services))
    , m_menuBarModel({m_services.manager, m_services.preferences, m_services.notifications, m_serverListRequest,
          m_services.clock, [this] { showWindow(); }, [] { QCoreApplication::quit(); }})
    , m_menuBar(m_menuBarModel)
    , m_deepLinks(m_services.notifications, QUrl(settings::siteUrl).host())
    , m_delegate({m_userNotifications, m_urlOpener, m_services.api, m_services.log, m_services.notifications},
          {m_services.device.bundleVersion().value_or(QString()), m_services.device.bundleBuild().value_or(QString())})
    , m_startUp({m_services.group, m_services.preferences, m_services.displayNames, m_services.catalogue,
          m_services.activity, m_services.notifications, m_services.keychain})
    , m_root({m_services.keychain, m_services.remoteConfig, m_services.access, m_services.api, m_updater,
          m_services.preferences, m_services.activity, m_services.location, m_urlOpener, m_services.notifications,
          m_services.clock})
    , m_supportChat({m_services.api, m_services.log, m_userNotifications, m_services.notifications, m_services.clock})
    , m_passkeys(m_services.keychainStore, m_passkeyConsent, QUrl(settings::siteUrl).host())
    , m_identityProvider(m_services.http, m_urlOpener, m_services.clock,
          {{IdentityProviderClient::Provider::google,
               {.authorization = QUrl(settings::googleAuthorizationUrl),
                   .token = QUrl(settings::googleTokenUrl),
                   .userinfo = QUrl(settings::googleUserinfoUrl),
                   .issuers = settings::googleIssuers,
                   .scopes = u"openid email profile"_s,
                   .clientSecret = settings::googleClientSecret}},
              {IdentityProviderClient::Provider::apple,
                  {.authorization = QUrl(settings::appleAuthorizationUrl),
                      .issuers = {settings::appleIssuer},
                      .scopes = u"name email"_s,
                      .relayPage = QUrl(settings::appleRedirectUrl)}}})
    , m_google(m_identityProvider, settings::googleClientId)
    , m_apple(m_identityProvider, settings::appleClientId)
    , m_fileDialogs(QDBusConnection::sessionBus())
    , m_supportAttachments(m_services.api, m_services.notifications, SupportAttachments::defaultFolders())
    , m_scopes(m_root, {[this] { return makeSignIn(); }, [this] { return makeAccount(); }})
{
    // Opening the chat from a support reply's notification brings the window forward; the shell shows the chat.
    QObject::connect(
        &m_services.notifications, &Notifications::supportReplyOpenRequested, &m_root, [this] { showWindow(); });

    // The menu-bar item connects through the signed-in account's power button, and has no gate while signed out.
    const auto followAccount = [this] {
        ConnectGate gate;
        if (m_scopes.account())
            gate = [this] {
                AccountScope* account = m_scopes.account();
                if (!account)
                    return false;
                ConnectionModel& connection = *account->connection();
                connection.pressPower();
                // An alert or the server list came up: the window comes forward on the connection screen to show it.
                const bool shows = !connection.alert().isEmpty() || connection.serverSheetShown();
                if (shows)
                    account->shell()->selectTab(ShellModel::Home);
                return shows;
            };
        m_menuBarModel.setConnectGate(std::move(gate));
    };
    QObject::connect(&m_scopes, &WindowScopes::accountChanged, &m_menuBarModel, followAccount);
    followAccount();

    // What waited at start-up for a session goes out once there is one.
    QObject::connect(&m_root, &RootModel::isAuthenticatedChanged, &m_startUp, [this] {
        if (m_root.isAuthenticated())
            m_startUp.signedIn();
    });
}

Application::~Application() = default;

std::unique_ptr<LoginModel> Application::makeSignIn()
{
    auto login
        = std::make_unique<LoginModel>(LoginModel::Services {m_services.api, m_services.keychain, m_services.identity,
            m_urlOpener, m_services.clock, m_services.preferences, m_passkeys, m_google, m_services.device});
    QObject::connect(login.get(), &LoginModel::authenticated, &m_root, [this] {
        m_root.setAuthenticated(true);
        // The new account's own entries (its gRPC ones among them) are fetched now, not at the next activation.
        m_services.access.refreshSubscriptionLinksInBackground();
    });
    return login;
}

std::unique_ptr<AccountScope> Application::makeAccount()
{
    auto account = std::make_unique<AccountScope>(
        AccountScope::Services {m_services.manager, m_services.access, m_services.api, m_services.remoteConfig,
            m_services.preferences, m_services.group, m_services.subscriptionCache, m_services.displayNames,
            m_services.catalogue, m_services.pings, m_services.activity, m_userNotifications, m_serverListRequest,
            m_supportChat, m_supportAttachments, m_fileDialogs, m_urlOpener, m_services.log, m_services.device,
            m_services.notifications, m_services.clock},
        AccountScope::Settings {QUrl(u"https://t.me/"_s + settings::supportBot),
            {settings::paymentUrl, settings::siteUrl}, {settings::relayEmailDomain}, accountIdentity()});
    // A sign-out from the profile returns to the sign-in screen.
    QObject::connect(account.get(), &AccountScope::signedOut, &m_root, [this] { m_root.setAuthenticated(false); });
    return account;
}

SignInMethodsModel::Identity Application::accountIdentity()
{
    SignInMethodsModel::Identity identity;
    if (!settings::googleClientId.isEmpty())
        identity.googleToken = [this](std::stop_token stop) { return m_google.signIn(std::move(stop)); };
    if (!settings::appleClientId.isEmpty())
        identity.appleToken = [this](std::stop_token stop) { return appleIdentityToken(std::move(stop)); };
    identity.registerPasskey = [this](PasskeyRegisterOptions options, std::stop_token stop) {
        return passkeyRegistration(std::move(options), std::move(stop));
    };
    return identity;
}

Task<QString> Application::appleIdentityToken(std::stop_token stop)
{
    co_return (co_await m_apple.signIn(std::move(stop))).identityToken;
}

Task<QJsonObject> Application::passkeyRegistration(PasskeyRegisterOptions options, std::stop_token stop)
{
    PasskeyManager manager(m_passkeys);
    const PasskeyRegistrationResult result = co_await manager.registerPasskey(options.challenge, options.rp.id,
        options.rp.name, options.user.id, options.user.name, options.user.displayName, std::move(stop));
    co_return result.credential();
}

bool Application::start(const QStringList& links)
{
    chooseSceneRenderer();
    design::installDesign(m_engine);
    m_engine.setInitialProperties({{u"root"_s, QVariant::fromValue(&m_root)},
        {u"scopes"_s, QVariant::fromValue(&m_scopes)}, {u"updater"_s, QVariant::fromValue(&m_updater)},
        {u"passkeyConsent"_s, QVariant::fromValue(&m_passkeyConsent)}, {u"displayName"_s, settings::displayName}});
    installSupportImages(m_engine, m_supportAttachments);
    m_engine.setIncubationController(&m_incubation);
    m_engine.load(QUrl(u"qrc:/qt/qml/Tavik/App/Main.qml"_s));
    if (!window())
        return false;
    m_incubation.startAfterFirstFrame(*window());
    // The design's types exist once the window has imported them; the first frame is still to come.
    auto* theme = m_engine.singletonInstance<design::Theme*>(qmlTypeId("Tavik.Design", 1, 0, "Theme"));
    if (!theme)
        return false;
    m_themeFollower = std::make_unique<ThemeFollower>(m_appearance, m_root, *theme);
    m_google.configure();
    m_delegate.didFinishLaunching();
    m_startUp.windowShown();
    // The window's scene is up: the menu-bar item comes with it.
    m_menuBar.setUp();
    m_services.start();
    open(links);
    return true;
}

void Application::open(const QStringList& links)
{
    // The identity provider's redirect is the sign-in's; only what it does not take is a deep link.
    for (const QString& link : links)
        if (!m_google.handle(QUrl(link)))
            m_deepLinks.open(link);
}

void Application::showWindow()
{
    if (QQuickWindow* shown = window()) {
        shown->show();
        shown->raise();
        shown->requestActivate();
    }
}

void Application::relaunch(const QString& program)
{
    m_relaunchProgram = program;
    // The program starts once this one has ended, so that it does not find this one still running.
    QTimer::singleShot(std::chrono::milliseconds(300), QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
}

QQuickWindow* Application::window() const
{
    const QList<QObject*> roots = m_engine.rootObjects();
    return roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(roots.first());
}

} // namespace tavik
