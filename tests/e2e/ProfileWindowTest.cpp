// The profile through the real window in the sandbox: another protocol picked there is what the next connect
// uses, a sign-out while connected stops the tunnel and leaves nothing of the account on the machine, in the saved
// tunnel configuration either, and an Apple ID is linked through Apple's page and the service's, as a browser
// posts their forms.
#include "OpenedLinks.h"
#include "RealSession.h"
#include "app/Application.h"
#include "base/Localization.h"
#include "models/KeychainManager.h"
#include "screens/signin/LoginModel.h"
#include "support/BrowserForms.h"
#include "window/WindowSteps.h"

#include <QDesktopServices>
#include <QDirIterator>

using namespace tavik;
using namespace tavik::e2e;
using namespace tavik::test;
using namespace Qt::StringLiterals;

namespace {

QString savedLink(Application& app)
{
    const QList<TunnelConfiguration> saved = test::run(app.services().tunnel.loadAll({}), {}, 10000);
    return saved.isEmpty() ? QString() : saved.first().providerConfiguration.value(u"connection_string"_s).toString();
}

// The files of the user's that hold the text: the home folder but the installed programs, and the runtime folder.
QStringList filesHolding(const QByteArray& text)
{
    QStringList found;
    for (const QString& folder : {QDir::homePath(), qEnvironmentVariable("XDG_RUNTIME_DIR")}) {
        QDirIterator each(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
        while (each.hasNext()) {
            QFile file(each.next());
            if (file.fileName().startsWith(QDir::homePath() + u"/Applications/"_s))
                continue;
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text))
                found.append(file.fileName());
        }
    }
    return found;
}

} // namespace

TEST(ProfileWindow, AnotherProtocolIsTheNextConnectsAndASignOutWhileConnectedLeavesNothingBehind)
{
    if (!runsAsTheUsers())
        return;

    TunnelServiceProgram service;
    ASSERT_TRUE(service.start());
    EnglishWindow opened;
    // Tall enough for the whole profile without scrolling.
    ASSERT_TRUE(opened.open({980, 960}));
    Application& app = opened.app;
    WindowDriver& ui = opened.ui();
    Sites sites;

    // The seeded account signs in with its password.
    const QString email = u"demo@tavik.test"_s;
    const QString password = seededPassword(email);
    ASSERT_FALSE(password.isEmpty());
    ASSERT_NO_FATAL_FAILURE(signInWithPassword(ui, app, email, password));
    SessionState& state = app.services().state;

    // The automatic choice first, over TCP: a VLESS link over TCP, which the sandbox's servers speak.
    ASSERT_NO_FATAL_FAILURE(pickCity(ui, app, u"Stockholm"_s));
    ASSERT_NO_FATAL_FAILURE(connectFirstTime(ui, app));
    const QString firstLink = savedLink(app);
    ASSERT_TRUE(firstLink.startsWith(u"vless://"_s)) << firstLink.toStdString();
    EXPECT_FALSE(firstLink.contains(u"type=grpc"_s));
    EXPECT_EQ(sites.echoedAddress(), u"192.88.99.14"_s);
    // The account's own secret in its links: the user part of a VLESS link.
    const QByteArray secret = firstLink.mid(8, firstLink.indexOf(u'@') - 8).toUtf8();
    ASSERT_GE(secret.size(), 16);
    const std::optional<QString> token = app.services().keychain.read(KeychainManager::kAuthToken);
    ASSERT_TRUE(token && !token->isEmpty());

    // Signing out while connected: the question, then the tunnel goes down and the sign-in screen is back.
    ui.press(Qt::Key_2, Qt::ControlModifier);
    // The profile fills in as its replies come (the gRPC choice among them): it has settled before the click.
    ASSERT_TRUE(ui.waitFor(u"gRPC"_s)) << namesShown(ui);
    ui.settle();
    ASSERT_TRUE(ui.click(localized("profile.sign_out"))) << namesShown(ui);
    ASSERT_TRUE(ui.waitFor(localized("common.cancel"))) << namesShown(ui);
    ui.settle();
    ASSERT_TRUE(ui.click(localized("profile.sign_out"))) << namesShown(ui);
    ASSERT_TRUE(ui.waitFor(localized("login.email"), 60000)) << namesShown(ui);
    ASSERT_TRUE(disconnectedBoth(app));
    EXPECT_EQ(sites.echoedAddress(), clientAddress);
    EXPECT_TRUE(TunnelServiceProgram::corePids().isEmpty());

    // Nothing of the account stays: no token, no link in the saved tunnel configuration, no file that holds either.
    EXPECT_FALSE(app.services().keychain.read(KeychainManager::kAuthToken).has_value());
    const QList<TunnelConfiguration> saved = test::run(app.services().tunnel.loadAll({}), {}, 10000);
    for (const TunnelConfiguration& configuration : saved) {
        const QByteArray written = QJsonDocument(configuration.providerConfiguration).toJson();
        EXPECT_FALSE(written.contains(secret)) << written.toStdString();
        EXPECT_FALSE(configuration.isOnDemandEnabled);
    }
    for (const QByteArray& kept : {secret, token->toUtf8()}) {
        const QStringList holding = filesHolding(kept);
        EXPECT_TRUE(holding.isEmpty()) << holding.join(u"\n"_s).toStdString();
    }

    // Signed in again: gRPC picked on the profile, which the subscription offers. The sign-in screen is a new one,
    // with nothing typed.
    LoginModel* login = app.scopes().signIn();
    ASSERT_TRUE(login);
    EXPECT_TRUE(login->email().isEmpty());
    EXPECT_TRUE(login->password().isEmpty());
    ASSERT_NO_FATAL_FAILURE(signInWithPassword(ui, app, email, password));
    // The city's gRPC server is offered, and the next connect asks the tunnel for the gRPC link; the sandbox's
    // servers do not speak gRPC, so it goes no further.
    ui.press(Qt::Key_2, Qt::ControlModifier);
    ASSERT_TRUE(ui.waitFor(localized("profile.sign_out"))) << namesShown(ui);
    ui.settle();
    ASSERT_TRUE(ui.click(u"gRPC"_s)) << namesShown(ui);
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return state.protocolPreference() == ProtocolPreference::grpc; }));
    ui.press(Qt::Key_1, Qt::ControlModifier);
    ASSERT_TRUE(ui.waitFor(localized("home.power.connect"))) << namesShown(ui);
    ui.settle();
    ASSERT_NO_FATAL_FAILURE(pickCity(ui, app, u"Stockholm"_s, u"gRPC"_s));
    ASSERT_EQ(state.connectedServer()->serverProtocol(), ServerProtocol::grpc);
    EXPECT_EQ(state.connectedServer()->city.value_or(QString()), u"Stockholm"_s);
    ui.settle();
    ASSERT_TRUE(ui.click(localized("home.power.connect"))) << namesShown(ui);
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return savedLink(app).contains(u"type=grpc"_s); }, 30000))
        << savedLink(app).toStdString();
    test::run(app.services().manager.disconnect(u"test"_s), {}, 30000);
    ASSERT_TRUE(disconnectedBoth(app));
}

TEST(ProfileWindow, AnAppleIDIsLinkedThroughApplesPageAndTheServicesPage)
{
    if (!runsAsTheUsers())
        return;

    TunnelServiceProgram service;
    ASSERT_TRUE(service.start());
    OpenedLinks browser {{u"https"_s}};
    EnglishWindow opened;
    ASSERT_TRUE(opened.open({980, 960}));
    WindowDriver& ui = opened.ui();
    const QString email = u"demo@tavik.test"_s;
    ASSERT_NO_FATAL_FAILURE(signInWithPassword(ui, opened.app, email, seededPassword(email)));

    ui.press(Qt::Key_2, Qt::ControlModifier);
    ASSERT_TRUE(ui.waitFor(localized("profile.signin_methods"))) << namesShown(ui);
    ui.settle();
    ASSERT_TRUE(ui.click(localized("profile.signin_methods"))) << namesShown(ui);
    ASSERT_TRUE(ui.waitFor(u"Apple"_s)) << namesShown(ui);
    ui.settle();
    ASSERT_TRUE(ui.click(u"Apple"_s)) << namesShown(ui);
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return !browser.opened.isEmpty(); })) << namesShown(ui);
    const QUrl page = browser.opened.last();
    ASSERT_EQ(page.host(), u"accounts.tavik.test"_s);

    // Apple's page, answered: it posts its form to the service's page, which posts it on to the application.
    PostedForm agreed {page.adjusted(QUrl::RemoveQuery), {}};
    for (const auto& [name, value] : QUrlQuery(page).queryItems(QUrl::FullyDecoded))
        agreed.fields.append({name, value});
    agreed.fields.append({u"email"_s, u"apple.window@tavik.test"_s});
    agreed.fields.append({u"decision"_s, u"allow"_s});
    const Visit apple = visit(agreed.action, agreed.body());
    ASSERT_EQ(apple.status, 200) << apple.page.toStdString();
    const auto toService = postedForm(apple.page);
    ASSERT_TRUE(toService) << apple.page.toStdString();
    ASSERT_EQ(toService->action.host(), u"tavik.test"_s);
    const Visit relayed = visit(toService->action, toService->body());
    const auto toApplication = postedForm(relayed.page);
    ASSERT_TRUE(toApplication) << relayed.page.toStdString();
    ASSERT_EQ(toApplication->action.host(), u"127.0.0.1"_s);
    const Visit answered = visit(toApplication->action, toApplication->body());
    EXPECT_EQ(answered.status, 200);
    EXPECT_TRUE(answered.page.contains(localized("login.browser_return.title").toHtmlEscaped().toUtf8()));
    EXPECT_FALSE(listensAt(quint16(toApplication->action.port())));

    // The account has its Apple ID linked.
    Sites sites;
    const QByteArray token
        = opened.app.services().keychain.read(KeychainManager::kAuthToken).value_or(QString()).toLatin1();
    EXPECT_TRUE(WindowDriver::waitUntil(
        [&] {
            return sites.json(u"https://api.tavik.test/api/v2/auth/sign-in-methods"_s, "GET", {}, token)
                .value(u"methods"_s)
                .toObject()
                .value(u"apple"_s)
                .toBool();
        },
        30000))
        << namesShown(ui);
}
