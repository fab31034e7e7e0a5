// Every way into the real window in the sandbox taken by the keyboard alone: Tab and Shift+Tab to move, Return and
// Space to act. A password reset is asked for and told; a new account signs up by e-mail and confirms it with the
// code from the mail; the web site's device page, the Telegram bot and Google each hand over to the browser from a
// key press; a Google account moves to a new address and deletes itself; a passkey made at sign-up signs in again
// after a sign-out. The person's browser and messenger are
// played by this test, as the window's mouse-driven sign-in tests play them; no step clicks.
#include "OpenedLinks.h"
#include "RealSession.h"
#include "app/Application.h"
#include "base/Localization.h"
#include "screens/profile/ProfileModel.h"
#include "screens/signin/LoginModel.h"
#include "support/BrowserForms.h"
#include "window/KeyboardFocus.h"
#include "window/WindowSteps.h"

#include <QDesktopServices>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>

using namespace tavik;
using namespace tavik::e2e;
using namespace tavik::test;
using namespace Qt::StringLiterals;

namespace {

QByteArray formBody(const QList<std::pair<QString, QString>>& fields)
{
    QUrlQuery form;
    for (const auto& [name, value] : fields)
        form.addQueryItem(name, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    return form.query(QUrl::FullyEncoded).toLatin1();
}

// A form posted as a browser posts it.
int postForm(Sites& sites, const QUrl& url, const QList<std::pair<QString, QString>>& fields)
{
    HttpRequest request;
    request.url = url;
    request.method = "POST";
    request.body = formBody(fields);
    request.setHeader("Content-Type", "application/x-www-form-urlencoded");
    request.timeout = std::chrono::seconds(20);
    return run(sites.http.send(request, {}), {}, 30000).status;
}

// The provider's answer to its form, as a browser sees it before it follows: the address it is sent back to.
QUrl redirectOfForm(const QUrl& url, const QList<std::pair<QString, QString>>& fields)
{
    QNetworkAccessManager network;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    QNetworkReply* reply = network.post(request, formBody(fields));
    const bool finished = WindowDriver::waitUntil([reply] { return reply->isFinished(); });
    const QUrl location = finished && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 302
        ? QUrl::fromEncoded(reply->rawHeader("Location"))
        : QUrl();
    reply->deleteLater();
    return location;
}

// Tabs to the button and presses Return on it; the link it opens, once opened.
std::optional<QUrl> pressForLink(WindowDriver& ui, OpenedLinks& links, const QString& button)
{
    const qsizetype before = links.opened.size();
    EXPECT_TRUE(ui.tabTo(button)) << focusOf(ui);
    if (ui.focusedName() != button)
        return std::nullopt;
    ui.press(Qt::Key_Return);
    if (!WindowDriver::waitUntil([&] { return links.opened.size() > before; }))
        return std::nullopt;
    return links.opened.last();
}

// From the main window back to the sign-in screen by the keyboard: the profile by its shortcut, its sign-out, and
// the question's sign-out, which is not where the keyboard starts.
void signOutByKeyboard(WindowDriver& ui, Application& app)
{
    ui.press(Qt::Key_2, Qt::ControlModifier);
    ASSERT_TRUE(ui.waitFor(localized("profile.sign_out"))) << namesShown(ui);
    ui.settle();
    ASSERT_TRUE(ui.tabTo(localized("profile.sign_out"))) << focusOf(ui);
    ui.press(Qt::Key_Return);
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return ui.focusedName() == localized("common.cancel"); })) << focusOf(ui);
    ui.settle();
    ui.press(Qt::Key_Tab);
    ASSERT_EQ(ui.focusedName(), localized("profile.sign_out")) << focusOf(ui);
    ui.press(Qt::Key_Return);
    ASSERT_TRUE(ui.waitFor(localized("login.email"), 60000)) << namesShown(ui);
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return app.scopes().account() == nullptr; }));
    ui.settle();
}

// The verification step after a sign-up: the keyboard is in the code field, the code from the mail goes in, and
// Return confirms it.
void confirmMailedCodeByKeyboard(WindowDriver& ui, const QString& email)
{
    ASSERT_TRUE(ui.waitFor(localized("verify.code_placeholder"))) << namesShown(ui);
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return ui.focusedName() == localized("verify.code_placeholder"); }))
        << focusOf(ui);
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return !mailedCode(email).isEmpty(); }));
    ui.type(mailedCode(email));
    ui.press(Qt::Key_Return);
}

// The question before a passkey is made or used, answered by the keyboard: it comes up on its main answer, which
// Return takes.
void allowPasskeyByKeyboard(WindowDriver& ui)
{
    ASSERT_TRUE(ui.waitFor(localized("passkey.consent.continue"))) << namesShown(ui);
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return ui.focusedName() == localized("passkey.consent.continue"); }))
        << focusOf(ui);
    ui.settle();
    ui.press(Qt::Key_Return);
}

// Google by the keyboard: its button, then the provider's page agrees and sends the browser back to the
// application's own listener; the main window follows.
void signInWithGoogleByKeyboard(WindowDriver& ui, Application& app, OpenedLinks& links, const QString& email)
{
    const std::optional<QUrl> google = pressForLink(ui, links, localized("login.signin_google"));
    ASSERT_TRUE(google) << namesShown(ui);
    ASSERT_EQ(google->host(), u"accounts.tavik.test"_s);
    QList<std::pair<QString, QString>> fields;
    for (const auto& [name, value] : QUrlQuery(*google).queryItems(QUrl::FullyDecoded))
        fields.append({name, value});
    fields.append({u"email"_s, email});
    fields.append({u"decision"_s, u"allow"_s});
    const QUrl redirect = redirectOfForm(google->adjusted(QUrl::RemoveQuery), fields);
    ASSERT_EQ(redirect.host(), u"127.0.0.1"_s) << redirect.toString().toStdString();
    EXPECT_EQ(visit(redirect).status, 200);
    ASSERT_NO_FATAL_FAILURE(waitForMainWindow(ui, app));
}

} // namespace

TEST(KeyboardSignIn, APasswordResetIsAskedForAndANewAccountSignsUpWithTheMailedCode)
{
    if (!runsAsTheUsers())
        return;

    TunnelServiceProgram service;
    ASSERT_TRUE(service.start());
    EnglishWindow opened;
    ASSERT_TRUE(opened.open({780, 640}));
    Application& app = opened.app;
    WindowDriver& ui = opened.ui();
    ASSERT_TRUE(ui.waitFor(localized("login.email"))) << namesShown(ui);
    ui.settle();

    // The reset: its question comes up with the keyboard in its address field, Return sends it, the service's
    // answer is told, and Return on its OK gives the keyboard back to the link that asked.
    const QString demo = u"demo@tavik.test"_s;
    ASSERT_TRUE(ui.tabTo(localized("login.forgot_password"))) << focusOf(ui);
    ui.press(Qt::Key_Return);
    ASSERT_TRUE(ui.waitFor(localized("login.reset_password"))) << namesShown(ui);
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return ui.focusedName() == localized("login.email"); })) << focusOf(ui);
    ui.settle();
    ui.type(demo);
    ui.press(Qt::Key_Return);
    ASSERT_TRUE(ui.waitFor(localized("common.status"))) << namesShown(ui);
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return !mailedCode(demo).isEmpty(); })) << "no mail for the reset";
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return ui.focusedName() == localized("common.ok"); })) << focusOf(ui);
    ui.settle();
    ui.press(Qt::Key_Return);
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return !ui.find(localized("common.status")); })) << namesShown(ui);
    EXPECT_TRUE(WindowDriver::waitUntil([&] { return ui.focusedName() == localized("login.forgot_password"); }))
        << focusOf(ui);
    ui.settle();

    // Registration: its link, the e-mail form unfolded by its toggle, the address and a password, and Return.
    const QString email = u"keyboard@tavik.test"_s;
    ASSERT_TRUE(ui.tabTo(localized("login.no_account") + u' ' + localized("login.create"))) << focusOf(ui);
    ui.press(Qt::Key_Return);
    ASSERT_TRUE(ui.waitFor(localized("login.use_email_password"))) << namesShown(ui);
    ui.settle();
    ASSERT_TRUE(ui.tabTo(localized("login.use_email_password"))) << focusOf(ui);
    ui.press(Qt::Key_Space);
    ASSERT_TRUE(ui.waitFor(localized("login.email"))) << namesShown(ui);
    ui.settle();
    ASSERT_TRUE(ui.tabTo(localized("login.email"))) << focusOf(ui);
    ui.type(email);
    ui.press(Qt::Key_Tab);
    ASSERT_EQ(ui.focusedName(), localized("login.password")) << focusOf(ui);
    ui.type(u"Correct horse 42"_s);
    ui.press(Qt::Key_Return);
    ASSERT_NO_FATAL_FAILURE(confirmMailedCodeByKeyboard(ui, email));
    ASSERT_NO_FATAL_FAILURE(waitForMainWindow(ui, app));
    // The profile, by its shortcut, is the new account's.
    ui.press(Qt::Key_2, Qt::ControlModifier);
    EXPECT_TRUE(WindowDriver::waitUntil([&] {
        return app.scopes().account() && app.scopes().account()->profile()->email() == email;
    })) << namesShown(ui);
}

TEST(KeyboardSignIn, TheDevicePageTelegramAndGoogleHandOverToTheBrowserFromAKey)
{
    if (!runsAsTheUsers())
        return;

    TunnelServiceProgram service;
    ASSERT_TRUE(service.start());
    OpenedLinks links;
    EnglishWindow opened;
    ASSERT_TRUE(opened.open({980, 760}));
    Application& app = opened.app;
    WindowDriver& ui = opened.ui();
    Sites sites;
    ASSERT_TRUE(ui.waitFor(localized("login.browser"))) << namesShown(ui);
    ui.settle();

    // The web site's device page, confirmed there with the account's password.
    const std::optional<QUrl> page = pressForLink(ui, links, localized("login.browser"));
    ASSERT_TRUE(page) << namesShown(ui);
    ASSERT_EQ(page->host(), u"tavik.test"_s);
    const QString demo = u"demo@tavik.test"_s;
    ASSERT_EQ(postForm(sites, page->adjusted(QUrl::RemoveQuery),
                  {{u"code"_s, QUrlQuery(*page).queryItemValue(u"code"_s, QUrl::FullyDecoded)}, {u"email"_s, demo},
                      {u"password"_s, seededPassword(demo)}}),
        200);
    ASSERT_NO_FATAL_FAILURE(waitForMainWindow(ui, app));
    ASSERT_NO_FATAL_FAILURE(signOutByKeyboard(ui, app));

    // The Telegram bot, which confirms the start it is sent.
    const std::optional<QUrl> bot = pressForLink(ui, links, localized("login.signin_telegram"));
    ASSERT_TRUE(bot) << namesShown(ui);
    ASSERT_EQ(bot->scheme(), u"tg"_s);
    ASSERT_EQ(postForm(sites, QUrl(u"https://tavik.test/bot"_s),
                  {{u"start"_s, QUrlQuery(*bot).queryItemValue(u"start"_s, QUrl::FullyDecoded)},
                      {u"user"_s, u"@keyboard"_s}}),
        200);
    ASSERT_NO_FATAL_FAILURE(waitForMainWindow(ui, app));
    ASSERT_NO_FATAL_FAILURE(signOutByKeyboard(ui, app));

    // Google, whose page agrees and sends the browser back to the application's own listener.
    ASSERT_NO_FATAL_FAILURE(signInWithGoogleByKeyboard(ui, app, links, u"google.keyboard@tavik.test"_s));
}

TEST(KeyboardSignIn, APasskeyMadeAtSignUpSignsInAgainAfterASignOut)
{
    if (!runsAsTheUsers())
        return;

    TunnelServiceProgram service;
    ASSERT_TRUE(service.start());
    EnglishWindow opened;
    ASSERT_TRUE(opened.open({980, 760}));
    Application& app = opened.app;
    WindowDriver& ui = opened.ui();
    ASSERT_TRUE(ui.waitFor(localized("login.email"))) << namesShown(ui);
    ui.settle();

    // Registration leads with the passkey; with no address in the form, its question asks for one, with the
    // keyboard in the field, and Return takes it on.
    const QString email = u"passkey.keyboard@tavik.test"_s;
    ASSERT_TRUE(ui.tabTo(localized("login.no_account") + u' ' + localized("login.create"))) << focusOf(ui);
    ui.press(Qt::Key_Return);
    ASSERT_TRUE(ui.waitFor(localized("login.signup_passkey"))) << namesShown(ui);
    ui.settle();
    ASSERT_TRUE(ui.tabTo(localized("login.signup_passkey"))) << focusOf(ui);
    ui.press(Qt::Key_Return);
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return app.scopes().signIn()->showPasskeyEmailSheet(); })) << focusOf(ui);
    ui.settle();
    ui.type(email);
    ui.press(Qt::Key_Return);
    ASSERT_NO_FATAL_FAILURE(confirmMailedCodeByKeyboard(ui, email));
    // The passkey is made once the address is confirmed, after the person agrees.
    ASSERT_NO_FATAL_FAILURE(allowPasskeyByKeyboard(ui));
    ASSERT_NO_FATAL_FAILURE(waitForMainWindow(ui, app));

    // Signed out, the sign-in screen offers the passkey at hand by itself, or from its button; either way the
    // keyboard agrees and the window is signed in again.
    ASSERT_NO_FATAL_FAILURE(signOutByKeyboard(ui, app));
    if (!WindowDriver::waitUntil([&] { return ui.find(localized("passkey.consent.continue")) != nullptr; }, 3000)) {
        ASSERT_TRUE(ui.tabTo(localized("login.signin_passkey"))) << focusOf(ui);
        ui.press(Qt::Key_Return);
    }
    ASSERT_NO_FATAL_FAILURE(allowPasskeyByKeyboard(ui));
    ASSERT_NO_FATAL_FAILURE(waitForMainWindow(ui, app));
}

TEST(KeyboardSignIn, AGoogleAccountMovesToANewAddressAndDeletesItself)
{
    if (!runsAsTheUsers())
        return;

    TunnelServiceProgram service;
    ASSERT_TRUE(service.start());
    OpenedLinks links;
    EnglishWindow opened;
    ASSERT_TRUE(opened.open({980, 720}));
    Application& app = opened.app;
    WindowDriver& ui = opened.ui();
    KeyboardFocus keys(opened.window());
    ASSERT_TRUE(ui.waitFor(localized("login.signin_google"))) << namesShown(ui);
    ui.settle();
    // An account without a password: its address moves with the code alone.
    ASSERT_NO_FATAL_FAILURE(signInWithGoogleByKeyboard(ui, app, links, u"google.moves@tavik.test"_s));
    ui.press(Qt::Key_2, Qt::ControlModifier);
    ASSERT_TRUE(ui.waitFor(localized("profile.sign_out"))) << namesShown(ui);
    ui.settle();
    ProfileModel& profile = *app.scopes().account()->profile();
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return profile.email() == u"google.moves@tavik.test"_s; }));

    // The address: its row opens the sheet with the keyboard in the new address, Return sends the code, the
    // keyboard goes on to the code's field, and Return confirms; the keyboard is back on the row.
    ASSERT_TRUE(ui.tabTo(localized("profile.email"))) << focusOf(ui);
    QQuickItem* emailRow = keys.focused();
    ui.press(Qt::Key_Return);
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return ui.focusedName() == localized("profile.new_email"); }))
        << focusOf(ui);
    ui.settle();
    const QString moved = u"moved.keyboard@tavik.test"_s;
    ui.type(moved);
    ui.press(Qt::Key_Return);
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return ui.focusedName() == localized("verify.code_placeholder"); }))
        << focusOf(ui);
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return !mailedCode(moved).isEmpty(); }));
    ui.settle();
    ui.type(mailedCode(moved));
    ui.press(Qt::Key_Return);
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return profile.email() == moved; })) << focusOf(ui);
    EXPECT_TRUE(WindowDriver::waitUntil([&] { return keys.focused() == emailRow; })) << focusOf(ui);
    ui.settle();

    // The deletion: the sheet with the keyboard in the confirmation, the address typed, Tab to its button; the
    // last question comes up on Cancel, and Escape gives the keyboard back to the button; the second time Tab goes
    // on to Delete, and Return deletes the account and signs out.
    ASSERT_TRUE(ui.tabTo(localized("profile.delete_account"))) << focusOf(ui);
    ui.press(Qt::Key_Return);
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return ui.focusedName() == moved; })) << focusOf(ui);
    ui.settle();
    ui.type(moved);
    ui.press(Qt::Key_Tab);
    ASSERT_EQ(ui.focusedName(), localized("profile.delete_account")) << focusOf(ui);
    QQuickItem* deleteButton = keys.focused();
    ASSERT_TRUE(KeyboardFocus::inModal(deleteButton));
    ui.press(Qt::Key_Return);
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return ui.focusedName() == localized("common.cancel"); })) << focusOf(ui);
    ui.settle();
    ui.press(Qt::Key_Escape);
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return keys.focused() == deleteButton; })) << focusOf(ui);
    ui.settle();
    ui.press(Qt::Key_Return);
    ASSERT_TRUE(WindowDriver::waitUntil([&] { return ui.focusedName() == localized("common.cancel"); })) << focusOf(ui);
    ui.settle();
    ui.press(Qt::Key_Tab);
    ASSERT_EQ(ui.focusedName(), localized("common.delete")) << focusOf(ui);
    ui.press(Qt::Key_Return);
    ASSERT_TRUE(ui.waitFor(localized("login.email"), 60000)) << namesShown(ui);
    EXPECT_TRUE(WindowDriver::waitUntil([&] { return app.scopes().account() == nullptr; }));
}
