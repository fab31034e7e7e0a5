// The other ways in through the real window in the sandbox, each from the press to the main window: the web site's
// device page, the Telegram bot, Google through the identity provider and the application's loopback listener, and
// a passkey made at sign-up that signs in again. The person's browser and messenger are played by this test: it
// receives the links the window opens and answers the pages over HTTPS, as a browser would.
#include "OpenedLinks.h"
#include "RealSession.h"
#include "app/Application.h"
#include "base/Localization.h"
#include "support/BrowserForms.h"
#include "window/WindowSteps.h"

#include <QDesktopServices>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>
#include <QtQml/qqmlextensionplugin.h>

#include <optional>

Q_IMPORT_QML_PLUGIN(Tavik_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Tavik_AppPlugin)
Q_IMPORT_QML_PLUGIN(Tavik_Screens_ConnectionPlugin)
Q_IMPORT_QML_PLUGIN(Tavik_Screens_SignInPlugin)

using namespace tavik;
using namespace tavik::e2e;
using namespace tavik::test;
using namespace Qt::StringLiterals;

namespace {

// A form posted as a browser posts it.
HttpResponse postForm(Sites& sites, const QUrl& url, const QList<std::pair<QString, QString>>& fields)
{
    QUrlQuery form;
    for (const auto& [name, value] : fields)
        form.addQueryItem(name, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    HttpRequest request;
    request.url = url;
    request.method = "POST";
    request.body = form.query(QUrl::FullyEncoded).toLatin1();
    request.setHeader("Content-Type", "application/x-www-form-urlencoded");
    request.timeout = std::chrono::seconds(20);
    return run(sites.http.send(request, {}), {}, 30000);
}

// The provider's answer to its form, as a browser sees it before it follows: the address it is sent back to.
QUrl redirectOfForm(const QUrl& url, const QList<std::pair<QString, QString>>& fields)
{
    QUrlQuery form;
    for (const auto& [name, value] : fields)
        form.addQueryItem(name, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    QNetworkAccessManager network;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    QNetworkReply* reply = network.post(request, form.query(QUrl::FullyEncoded).toLatin1());
    const bool finished = WindowDriver::waitUntil([reply] { return reply->isFinished(); });
    const QUrl location = finished && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 302
        ? QUrl::fromEncoded(reply->rawHeader("Location"))
        : QUrl();
    reply->deleteLater();
    return location;
}

// The window of an application started in the sandbox, on its sign-in screen.
struct WindowOnSignIn {
    WindowOnSignIn()
        : localization(Language::english)
        , app(*qGuiApp, openUserPreferences())
    {
    }

    bool start()
    {
        if (!service.start() || !app.start({}))
            return false;
        app.window()->resize(980, 760);
        ui = std::make_unique<WindowDriver>(*app.window());
        return ui->waitFor(localized("login.browser")) != nullptr;
    }

    bool mainWindowShown() { return ui->waitFor(localized("home.power.connect"), 30000) != nullptr; }

    // Clicks the button and waits for the link it opens.
    std::optional<QUrl> clickForLink(const QString& button)
    {
        const qsizetype before = links.opened.size();
        if (!ui->click(button) || !WindowDriver::waitUntil([&] { return links.opened.size() > before; }))
            return std::nullopt;
        return links.opened.last();
    }

    TunnelServiceProgram service;
    const Localization localization;
    OpenedLinks links;
    Application app;
    std::unique_ptr<WindowDriver> ui;
    Sites sites;
};

// Each test runs again inside the sandbox, from its applications folder, and there finds the window open on the
// sign-in screen.
class SignInWindow : public testing::Test {
protected:
    void SetUp() override
    {
        m_ranElsewhere = !runsAsTheUsers(240000);
        if (!m_ranElsewhere)
            ASSERT_NO_FATAL_FAILURE(openWindow());
    }

    // The test ran in its copy, whose outcome is already this one's: there is nothing left to do here.
    bool ranElsewhere() const { return m_ranElsewhere; }

    // A new start of the application, after the last one has ended.
    void openWindow()
    {
        m_window.reset();
        m_window.emplace();
        ASSERT_TRUE(m_window->start()) << (m_window->ui ? namesShown(*m_window->ui) : "the application did not start");
    }

    WindowOnSignIn& window() { return *m_window; }
    WindowDriver& ui() { return *m_window->ui; }

private:
    bool m_ranElsewhere = false;
    std::optional<WindowOnSignIn> m_window;
};

} // namespace

TEST_F(SignInWindow, TheDevicePageConfirmedInTheBrowserSignsTheWindowIn)
{
    if (ranElsewhere())
        return;
    const auto page = window().clickForLink(localized("login.browser"));
    ASSERT_TRUE(page) << namesShown(ui());
    ASSERT_EQ(page->host(), u"tavik.test"_s);
    const QString code = QUrlQuery(*page).queryItemValue(u"code"_s, QUrl::FullyDecoded);
    // The page itself, then the person's answer on it.
    EXPECT_EQ(window().sites.send(page->toString()).status, 200);
    const QString demo = u"demo@tavik.test"_s;
    const HttpResponse answered = postForm(window().sites, page->adjusted(QUrl::RemoveQuery),
        {{u"code"_s, code}, {u"email"_s, demo}, {u"password"_s, seededPassword(demo)}});
    ASSERT_EQ(answered.status, 200) << answered.body.toStdString();
    EXPECT_TRUE(window().mainWindowShown()) << namesShown(ui());
}

TEST_F(SignInWindow, TheBotsConfirmationSignsTheWindowIn)
{
    if (ranElsewhere())
        return;
    const auto link = window().clickForLink(localized("login.signin_telegram"));
    ASSERT_TRUE(link) << namesShown(ui());
    ASSERT_EQ(link->scheme(), u"tg"_s);
    const HttpResponse answered = postForm(window().sites, QUrl(u"https://tavik.test/bot"_s),
        {{u"start"_s, QUrlQuery(*link).queryItemValue(u"start"_s, QUrl::FullyDecoded)}, {u"user"_s, u"@window"_s}});
    ASSERT_EQ(answered.status, 200) << answered.body.toStdString();
    EXPECT_TRUE(window().mainWindowShown()) << namesShown(ui());
}

TEST_F(SignInWindow, GoogleThroughTheIdentityProviderSignsTheWindowIn)
{
    if (ranElsewhere())
        return;
    const auto page = window().clickForLink(localized("login.signin_google"));
    ASSERT_TRUE(page) << namesShown(ui());
    ASSERT_EQ(page->host(), u"accounts.tavik.test"_s);
    QList<std::pair<QString, QString>> fields;
    for (const auto& [name, value] : QUrlQuery(*page).queryItems(QUrl::FullyDecoded))
        fields.append({name, value});
    fields.append({u"email"_s, u"google.window@tavik.test"_s});
    fields.append({u"decision"_s, u"allow"_s});
    const QUrl redirect = redirectOfForm(page->adjusted(QUrl::RemoveQuery), fields);
    // The provider sends the browser back to the application's own listener on the loopback address.
    ASSERT_EQ(redirect.scheme(), u"http"_s) << redirect.toString().toStdString();
    ASSERT_EQ(redirect.host(), u"127.0.0.1"_s);
    const Visit answered = visit(redirect);
    EXPECT_EQ(answered.status, 200);
    EXPECT_TRUE(answered.page.contains(localized("login.browser_return.title").toHtmlEscaped().toUtf8()))
        << answered.page.toStdString();
    EXPECT_TRUE(window().mainWindowShown()) << namesShown(ui());
    EXPECT_FALSE(listensAt(quint16(redirect.port())));
}

TEST_F(SignInWindow, APasskeyMadeAtSignUpSignsInAgain)
{
    if (ranElsewhere())
        return;
    const QString email = u"passkey.window@tavik.test"_s;
    ASSERT_TRUE(ui().click(localized("login.no_account") + u' ' + localized("login.create"))) << namesShown(ui());
    ASSERT_TRUE(ui().click(localized("login.signup_passkey"))) << namesShown(ui());
    // No address in the form: the sheet asks for one.
    ASSERT_TRUE(ui().typeInto(u"Email"_s, email)) << namesShown(ui());
    ui().press(Qt::Key_Return);
    ASSERT_TRUE(ui().waitFor(localized("verify.code_placeholder"))) << namesShown(ui());
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return !mailedCode(email).isEmpty(); }));
    ASSERT_TRUE(ui().typeInto(localized("verify.code_placeholder"), mailedCode(email)));
    ASSERT_TRUE(ui().click(localized("verify.confirm")));
    // The passkey is made once the address is confirmed, after the person agrees.
    ASSERT_TRUE(ui().waitFor(localized("passkey.consent.continue"))) << namesShown(ui());
    ASSERT_TRUE(ui().click(localized("passkey.consent.continue"))) << namesShown(ui());
    EXPECT_TRUE(window().mainWindowShown()) << namesShown(ui());
    ASSERT_TRUE(WindowDriver::waitUntil([&] {
        const QJsonObject methods = window().sites.json(u"https://api.tavik.test/api/v2/auth/sign-in-methods"_s, "GET",
            {}, window().app.services().keychain.read(KeychainManager::kAuthToken).value_or(QString()).toLatin1());
        return methods.value(u"methods"_s).toObject().value(u"passkeys"_s).toInt() == 1;
    }));
    // Signed out, the same keychain holds the passkey for the next start.
    ASSERT_TRUE(window().app.services().keychain.remove(KeychainManager::kAuthToken));

    ASSERT_NO_FATAL_FAILURE(openWindow());
    // The screen tries a passkey at hand by itself, and the person agrees.
    ASSERT_TRUE(ui().waitFor(localized("passkey.consent.continue"))) << namesShown(ui());
    ASSERT_TRUE(ui().click(localized("passkey.consent.continue"))) << namesShown(ui());
    EXPECT_TRUE(window().mainWindowShown()) << namesShown(ui());
}
