// Each way in from the press to the signed-in screen against the stand-in service under the virtual clock: the web
// site's device page, the Telegram bot, Google through the real OpenID Connect client and the service's own identity
// provider, and a passkey sign-up whose reply refuses. Each with what ends it early: a time limit, a cancellation, a
// bad answer, a token the keychain will not keep.
#include "LoginFixture.h"
#include "base/Localization.h"
#include "platform/linux/BrowserIdentityProvider.h"

#include <QSignalSpy>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace tavik;
using namespace tavik::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const sandbox::Endpoint deviceCheck {"GET", u"/auth/device/check/{}"_s};
const sandbox::Endpoint telegramCheck {"GET", u"/auth/telegram/check/{}"_s};
const QString demo = u"demo@tavik.test"_s;

class SignInMethods : public testing::Test, protected LoginSurroundings {
protected:
    bool stored() const { return keychainStore.items.contains(KeychainManager::kAuthToken); }
    QString openedQuery(const QString& name) const
    {
        return urls.opened.isEmpty() ? QString()
                                     : QUrlQuery(urls.opened.last()).queryItemValue(name, QUrl::FullyDecoded);
    }
    // The last link opened ends in an unescaped ?code= or &start=login_: the value as the service gave it.
    QString deviceCode() const { return openedQuery(u"code"_s); }
    QString telegramCode() const { return openedQuery(u"start"_s).mid(6); }
    // Waits out the virtual time, turning the loop as it goes.
    void pass(Duration time)
    {
        for (Duration passed {0}; passed < time; passed += 500ms) {
            QCoreApplication::processEvents();
            clock.advance(500ms);
        }
        QCoreApplication::processEvents();
    }

    QSignalSpy signedIn {&model, &LoginModel::authenticated};
};

TEST_F(SignInMethods, TheDevicePageSignsInOnceConfirmedAndGivesUpAtItsTimeLimit)
{
    model.startBrowserLogin();
    ASSERT_TRUE(settle([this] { return !urls.opened.isEmpty(); }));
    EXPECT_TRUE(model.isBrowserLoading());
    EXPECT_EQ(urls.opened.last().host(), u"tavik.test"_s);
    pass(5s);
    EXPECT_FALSE(model.isAuthenticated());
    ASSERT_TRUE(service.accounts().confirmDeviceCode(deviceCode(), demo));
    ASSERT_TRUE(settle([this] { return model.isAuthenticated(); }));
    EXPECT_TRUE(stored());
    EXPECT_FALSE(model.isBrowserLoading());
    EXPECT_EQ(signedIn.count(), 1);
}

TEST_F(SignInMethods, TheDevicePageThatIsNeverConfirmedEndsWithItsMessageAndNothingKept)
{
    model.startBrowserLogin();
    ASSERT_TRUE(settle([this] { return !urls.opened.isEmpty(); }));
    pass(601s);
    EXPECT_FALSE(model.isBrowserLoading());
    EXPECT_EQ(model.errorMessage(), localized("login.browser.expired"));
    EXPECT_FALSE(stored());

    // A start that replaces a running one: the first one's code is no longer asked after.
    model.startBrowserLogin();
    ASSERT_TRUE(settle([this] { return urls.opened.size() == 2; }));
    const QString first = deviceCode();
    model.startBrowserLogin();
    ASSERT_TRUE(settle([this] { return urls.opened.size() == 3; }));
    ASSERT_NE(deviceCode(), first);
    ASSERT_TRUE(service.accounts().confirmDeviceCode(first, demo));
    pass(10s);
    EXPECT_FALSE(model.isAuthenticated()) << "the replaced run stopped polling";
    EXPECT_TRUE(model.isBrowserLoading());
}

TEST_F(SignInMethods, TheBotSignsInAndAFinishedSignInStopsEveryOtherPoll)
{
    model.startBrowserLogin();
    ASSERT_TRUE(settle([this] { return !urls.opened.isEmpty(); }));
    const QString browserCode = deviceCode();
    model.startTelegramLogin();
    ASSERT_TRUE(settle([this] { return urls.opened.size() == 2; }));
    const QUrl link = urls.opened.last();
    EXPECT_EQ(link.scheme(), u"tg"_s);
    EXPECT_EQ(QUrlQuery(link).queryItemValue(u"domain"_s), u"tavik_login_bot"_s);
    ASSERT_TRUE(service.accounts().confirmTelegramLogin(telegramCode(), u"someone"_s));
    ASSERT_TRUE(settle([this] { return model.isAuthenticated(); }));
    const QByteArray token = keychainStore.items.value(KeychainManager::kAuthToken);
    EXPECT_FALSE(model.isTelegramLoading());
    EXPECT_FALSE(model.isBrowserLoading());

    // The device page confirmed late: nobody asks any more, and the bot's account keeps its token.
    const int checks = service.requestCount(deviceCheck);
    ASSERT_TRUE(service.accounts().confirmDeviceCode(browserCode, demo));
    pass(10s);
    EXPECT_EQ(service.requestCount(deviceCheck), checks);
    EXPECT_EQ(keychainStore.items.value(KeychainManager::kAuthToken), token);
    EXPECT_EQ(signedIn.count(), 1);
}

TEST_F(SignInMethods, TheBotThatNeverAnswersAndAKeychainThatRefusesEndWithTheTokenError)
{
    model.startTelegramLogin();
    ASSERT_TRUE(settle([this] { return !urls.opened.isEmpty(); }));
    pass(121s);
    EXPECT_FALSE(model.isTelegramLoading());
    EXPECT_EQ(model.errorMessage(), localized("login.token_error"));

    keychainStore.refuseAdds = true;
    model.startTelegramLogin();
    ASSERT_TRUE(settle([this] { return urls.opened.size() == 2; }));
    ASSERT_TRUE(service.accounts().confirmTelegramLogin(telegramCode(), u"someone"_s));
    ASSERT_TRUE(settle([this] { return !model.isTelegramLoading(); }));
    EXPECT_EQ(model.errorMessage(), localized("login.token_error"));
    EXPECT_FALSE(model.isAuthenticated());
    EXPECT_FALSE(stored());
}

TEST_F(SignInMethods, CodesAndTheBotsNameAreEscapedInTheLinks)
{
    // A service that sends values with characters of their own in an address.
    service.fail({"GET", u"/auth/device/code"_s}, 200, R"({"success":true,"code":"AB&x=1#C"})", 1);
    model.startBrowserLogin();
    ASSERT_TRUE(settle([this] { return !urls.opened.isEmpty(); }));
    EXPECT_EQ(QUrlQuery(urls.opened.last()).queryItems(QUrl::FullyDecoded).size(), 1);
    EXPECT_EQ(deviceCode(), u"AB&x=1#C"_s);
    EXPECT_TRUE(urls.opened.last().fragment().isEmpty());

    service.fail({"GET", u"/auth/telegram/code"_s}, 200,
        R"({"success":true,"code":"K&start=evil","bot_username":"bot&domain=other"})", 1);
    model.startTelegramLogin();
    ASSERT_TRUE(settle([this] { return urls.opened.size() == 2; }));
    const QUrlQuery link(urls.opened.last());
    EXPECT_EQ(link.queryItemValue(u"domain"_s, QUrl::FullyDecoded), u"bot&domain=other"_s);
    EXPECT_EQ(link.queryItemValue(u"start"_s, QUrl::FullyDecoded), u"login_K&start=evil"_s);
    EXPECT_EQ(link.queryItems().size(), 2);
}

TEST_F(SignInMethods, APasskeySignUpThatTheServiceRefusesShowsWhyAndStaysOnTheCard)
{
    const sandbox::Endpoint begin {"POST", u"/auth/passkey/signup/begin"_s};
    model.toggleRegistrationMode();
    model.setEmail(u"  new@tavik.test "_s);
    service.fail(begin, 200, R"({"success":false,"message":"Адрес уже занят"})", 1);
    model.startPasskeyFlow();
    ASSERT_TRUE(settle([this, &begin] { return service.requestCount(begin) == 1 && !model.isPasskeyLoading(); }));
    EXPECT_EQ(model.errorMessage(), u"Адрес уже занят"_s);
    EXPECT_FALSE(model.showVerification());

    service.fail(begin, 200, R"({"success":false})", 1);
    model.startPasskeyFlow();
    ASSERT_TRUE(settle([this, &begin] { return service.requestCount(begin) == 2 && !model.isPasskeyLoading(); }));
    EXPECT_EQ(model.errorMessage(), localized("login.failed"));
    EXPECT_FALSE(model.showVerification());
    EXPECT_FALSE(stored());
}

// Google through the OpenID Connect client in the browser, against the service's own identity provider. The
// "browser" posts the provider's form and hands its redirect back to the application.
class GoogleInTheBrowser : public SignInMethods {
protected:
    GoogleInTheBrowser()
    {
        google.configure();
        realGoogle.configure();
    }

    // The person at the provider's page: agrees with the address, or turns it down; the redirect that comes back.
    QUrl answerPage(const QString& email, bool allow = true)
    {
        const QUrl page = urls.opened.last();
        sandbox::Request request;
        request.method = "POST";
        request.url = page.adjusted(QUrl::RemoveQuery);
        request.body = page.query(QUrl::FullyEncoded).toLatin1() + "&email=" + QUrl::toPercentEncoding(email)
            + (allow ? "&decision=allow" : "&decision=deny");
        const sandbox::Reply reply = service.handle(request);
        return QUrl::fromEncoded(reply.header("Location").value_or(QByteArray()));
    }

    BrowserIdentityProvider browserProvider {http, urls, clock,
        {{IdentityProviderClient::Provider::google,
            {QUrl(u"https://accounts.tavik.test/google/authorize"_s), QUrl(u"https://accounts.tavik.test/google/token"_s),
                u"https://accounts.tavik.test/google"_s, u"openid email"_s}}}};
    GoogleSignInManager realGoogle {browserProvider, u"tavik-desktop"_s};
    LoginModel::Services googleServices()
    {
        LoginModel::Services services = this->services();
        return {services.api, services.keychain, services.identity, services.urls, services.clock,
            services.preferences, services.passkeys, realGoogle, services.device};
    }
    LoginModel viaBrowser {googleServices()};
};

TEST_F(GoogleInTheBrowser, SignsInWithTheProvidersTokenAndRefusesARedirectOfAnotherSignIn)
{
    viaBrowser.startGoogleLogin();
    ASSERT_TRUE(settle([this] { return !urls.opened.isEmpty(); }));
    EXPECT_TRUE(viaBrowser.isGoogleLoading());
    const QUrl redirect = answerPage(u"g@tavik.test"_s);
    ASSERT_EQ(redirect.scheme(), u"tavikvpnapp"_s);
    ASSERT_TRUE(realGoogle.handle(redirect));
    ASSERT_TRUE(settle([this] { return viaBrowser.isAuthenticated(); }));
    EXPECT_TRUE(stored());
    EXPECT_FALSE(viaBrowser.isGoogleLoading());

    // Another sign-in's answer: the state does not match, so it ends with a message and nothing new is kept.
    keychainStore.items.clear();
    LoginModel again {googleServices()};
    again.startGoogleLogin();
    ASSERT_TRUE(settle([this] { return urls.opened.size() == 2; }));
    QUrl forged = answerPage(u"g@tavik.test"_s);
    QUrlQuery query(forged);
    query.removeAllQueryItems(u"state"_s);
    query.addQueryItem(u"state"_s, u"someone-elses"_s);
    forged.setQuery(query);
    realGoogle.handle(forged);
    ASSERT_TRUE(settle([&again] { return !again.isGoogleLoading(); }));
    EXPECT_TRUE(again.showError());
    EXPECT_FALSE(again.isAuthenticated());
    EXPECT_FALSE(stored());
}

TEST_F(GoogleInTheBrowser, TurningThePageDownIsQuietAndAnUnansweredPageGivesUp)
{
    viaBrowser.startGoogleLogin();
    ASSERT_TRUE(settle([this] { return !urls.opened.isEmpty(); }));
    ASSERT_TRUE(realGoogle.handle(answerPage(u"g@tavik.test"_s, false)));
    ASSERT_TRUE(settle([this] { return !viaBrowser.isGoogleLoading(); }));
    EXPECT_FALSE(viaBrowser.showError());

    viaBrowser.startGoogleLogin();
    ASSERT_TRUE(settle([this] { return urls.opened.size() == 2; }));
    pass(BrowserIdentityProvider::pageTimeLimit + 1s);
    EXPECT_FALSE(viaBrowser.isGoogleLoading());
    EXPECT_FALSE(viaBrowser.isAuthenticated());
    EXPECT_FALSE(stored());
}

TEST_F(GoogleInTheBrowser, WithoutAClientIdentifierSaysSo)
{
    BrowserIdentityProvider unconfigured {http, urls, clock, {}};
    GoogleSignInManager noGoogle {unconfigured, QString()};
    noGoogle.configure();
    LoginModel::Services services = this->services();
    LoginModel screen {{services.api, services.keychain, services.identity, services.urls, services.clock,
        services.preferences, services.passkeys, noGoogle, services.device}};
    screen.startGoogleLogin();
    ASSERT_TRUE(settle([&screen] { return !screen.isGoogleLoading(); }));
    EXPECT_TRUE(screen.errorMessage().contains(u"client identifier"_s)) << screen.errorMessage().toStdString();
    EXPECT_TRUE(urls.opened.isEmpty());
}

} // namespace
