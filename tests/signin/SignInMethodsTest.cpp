// Each way in from the press to the signed-in screen against the stand-in service under the virtual clock: the web
// site's device page, the Telegram bot, Google through the real OpenID Connect client and the service's own identity
// provider, and a passkey sign-up whose reply refuses. Each with what ends it early: a time limit, a cancellation, a
// bad answer, a token the keychain will not keep.
#include "LoginFixture.h"
#include "base/Localization.h"
#include "platform/linux/BrowserIdentityProvider.h"
#include "support/BrowserForms.h"
#include "support/RunTask.h"

#include <QJsonDocument>
#include <QJsonObject>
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
    EXPECT_EQ(QUrlQuery(link).queryItemValue(u"domain"_s), u"TavikSandboxBot"_s) << "the bot the service names";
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
    ASSERT_TRUE(settle([&] { return service.requestCount(begin) == 1 && !model.isPasskeyLoading(); }));
    EXPECT_EQ(model.errorMessage(), u"Адрес уже занят"_s);
    EXPECT_FALSE(model.showVerification());

    service.fail(begin, 200, R"({"success":false})", 1);
    model.startPasskeyFlow();
    ASSERT_TRUE(settle([&] { return service.requestCount(begin) == 2 && !model.isPasskeyLoading(); }));
    EXPECT_EQ(model.errorMessage(), localized("login.failed"));
    EXPECT_FALSE(model.showVerification());
    EXPECT_FALSE(stored());
}

// Google through the OpenID Connect client in the browser, against the service's own identity provider. The
// "browser" posts the provider's form and hands its redirect back to the application.
// Google and Apple through the real OpenID Connect client and the service's stand-in providers. The test is the
// browser: it answers the provider's page, follows the redirect or posts the forms, and visits the application's
// loopback listener over real loopback sockets.
class InTheBrowser : public SignInMethods {
protected:
    using Provider = IdentityProviderClient::Provider;
    using Authorization = IdentityProviderClient::Authorization;

    InTheBrowser()
    {
        google.configure();
        realGoogle.configure();
        browserProvider.setConfiguration(Provider::apple, {.clientID = u"test.tavik.vpn.signin"_s});
    }

    static BrowserIdentityProvider::ProviderSetup googleSetup(
        QString secret = u"tavik-desktop-secret.google.tavik.test"_s)
    {
        return {.authorization = QUrl(u"https://accounts.tavik.test/google/authorize"_s),
            .token = QUrl(u"https://accounts.tavik.test/google/token"_s),
            .userinfo = QUrl(u"https://accounts.tavik.test/google/userinfo"_s),
            .issuers = {u"https://accounts.tavik.test/google"_s, u"accounts.tavik.test/google"_s},
            .scopes = u"openid email profile"_s,
            .clientSecret = std::move(secret)};
    }

    // The person at the provider's page, which the last opened link shows: agrees with the address or turns it
    // down. Google's answer is where it sends the browser; Apple's is the form its page posts.
    sandbox::Reply answerPage(const QString& email, bool allow = true)
    {
        const QUrl page = urls.opened.last();
        sandbox::Request request;
        request.method = "POST";
        request.url = page.adjusted(QUrl::RemoveQuery);
        request.body = page.query(QUrl::FullyEncoded).toLatin1() + "&email=" + QUrl::toPercentEncoding(email)
            + (allow ? "&decision=allow" : "&decision=deny");
        return service.handle(request);
    }
    QUrl googleRedirect(const QString& email, bool allow = true)
    {
        return QUrl::fromEncoded(answerPage(email, allow).header("Location").value_or(QByteArray()));
    }
    // Apple's form, posted to the service's page, and that page's form in turn: what goes to the listener.
    std::optional<PostedForm> appleAnswer(const QString& email, bool allow = true)
    {
        const auto toService = postedForm(answerPage(email, allow).body);
        if (!toService)
            return std::nullopt;
        sandbox::Request request;
        request.method = "POST";
        request.url = toService->action;
        request.body = toService->body();
        return postedForm(service.handle(request).body);
    }
    // Google's redirect names the listener; for Apple, the port leads the state.
    quint16 listenerPort() const
    {
        const QUrlQuery asked(urls.opened.last());
        const QUrl redirect(asked.queryItemValue(u"redirect_uri"_s, QUrl::FullyDecoded));
        if (redirect.scheme() == u"http"_s)
            return quint16(redirect.port());
        return quint16(asked.queryItemValue(u"state"_s, QUrl::FullyDecoded).section(u'.', 0, 0).toUInt());
    }

    BrowserIdentityProvider browserProvider {http, urls, clock,
        {{Provider::google, googleSetup()},
            {Provider::apple,
                {.authorization = QUrl(u"https://accounts.tavik.test/apple/authorize"_s),
                    .issuers = {u"https://accounts.tavik.test/apple"_s},
                    .scopes = u"name email"_s,
                    .relayPage = QUrl(u"https://tavik.test/auth/apple/return"_s)}}}};
    GoogleSignInManager realGoogle {browserProvider, u"tavik-desktop.google.tavik.test"_s};
    LoginModel::Services googleServices()
    {
        LoginModel::Services services = this->services();
        return {services.api, services.keychain, services.identity, services.urls, services.clock, services.preferences,
            services.passkeys, realGoogle, services.device};
    }
    LoginModel viaBrowser {googleServices()};
};
using GoogleInTheBrowser = InTheBrowser;

// A sign-in, started and left running: its outcome once it ends.
struct Running {
    Running(BrowserIdentityProvider& client, IdentityProviderClient::Provider provider, std::stop_token stop = {})
        : task(detail::capture(client.signIn(provider, std::move(stop)), &outcome))
    {
    }
    detail::Outcome<IdentityProviderClient::Authorization> outcome;
    Task<> task;

    qint64 errorCode() const
    {
        try {
            if (outcome.error)
                std::rethrow_exception(outcome.error);
        } catch (const Error& error) {
            return error.code();
        } catch (const Cancelled&) {
            return IdentityProviderClient::cancelled;
        }
        return 0;
    }
};

TEST_F(GoogleInTheBrowser, SignsInThroughTheLoopbackListenerAndAStrayAnswerLeavesItWaiting)
{
    viaBrowser.startGoogleLogin();
    ASSERT_TRUE(settle([this] { return !urls.opened.isEmpty(); }));
    const QUrl page = urls.opened.last();
    const QUrl loopback(QUrlQuery(page).queryItemValue(u"redirect_uri"_s, QUrl::FullyDecoded));
    EXPECT_EQ(loopback.toString(), u"http://127.0.0.1:%1/"_s.arg(loopback.port()));
    const QString state = QUrlQuery(page).queryItemValue(u"state"_s, QUrl::FullyDecoded);

    // Answers that are not this sign-in's: each is refused with the page that says so, and the sign-in waits on.
    QUrl other = loopback;
    other.setPath(u"/favicon.ico"_s);
    struct Stray {
        const char* what;
        QUrl url;
        std::optional<QByteArray> form = std::nullopt;
    };
    for (const auto& [what, url, form] : {
             Stray {"no state", QUrl(loopback.toString() + u"?code=forged"_s)},
             Stray {"another state", QUrl(loopback.toString() + u"?code=forged&state=someone-elses"_s)},
             Stray {"a form in place of the redirect", loopback, "code=forged&state=" + QUrl::toPercentEncoding(state)},
             Stray {"another path", QUrl(other.toString() + u"?code=forged&state="_s + state)},
         }) {
        const Visit refused = visit(url, form);
        EXPECT_GE(refused.status, 400) << what;
        EXPECT_TRUE(refused.page.contains(localized("login.browser_return.other_title").toHtmlEscaped().toUtf8()))
            << what;
        EXPECT_TRUE(viaBrowser.isGoogleLoading()) << what;
        EXPECT_TRUE(listensAt(loopback.port())) << what;
    }
    // Links the application is asked to open are no answer either, its old scheme's least of all.
    EXPECT_FALSE(realGoogle.handle(QUrl(u"tavikvpnapp://oauth/google?code=forged&state="_s + state)));
    EXPECT_FALSE(realGoogle.handle(QUrl(loopback.toString() + u"?code=forged&state=someone-elses"_s)));
    for (int turn = 0; turn < 10; ++turn)
        QCoreApplication::processEvents();
    EXPECT_TRUE(viaBrowser.isGoogleLoading());
    EXPECT_FALSE(viaBrowser.showError());

    // The genuine answer: the browser is told to go back, the listener is gone, and the window signs in.
    const QUrl redirect = googleRedirect(u"g@tavik.test"_s);
    ASSERT_EQ(redirect.adjusted(QUrl::RemoveQuery), loopback);
    const Visit answered = visit(redirect);
    EXPECT_EQ(answered.status, 200);
    EXPECT_TRUE(answered.page.contains(localized("login.browser_return.title").toHtmlEscaped().toUtf8()))
        << answered.page.toStdString();
    EXPECT_FALSE(listensAt(loopback.port()));
    ASSERT_TRUE(settle([this] { return viaBrowser.isAuthenticated(); }));
    EXPECT_TRUE(stored());
    EXPECT_FALSE(viaBrowser.isGoogleLoading());
    EXPECT_EQ(visit(redirect).status, 0) << "the same answer twice finds nobody";
}

// The exchange carries the desktop client's secret, Google's tokens name their issuer in either of its forms, and
// the names that the token lacks come from the userinfo endpoint.
TEST_F(GoogleInTheBrowser, TheSecretGoesWithTheCodeEitherIssuerFormIsGoogleAndTheNamesComeFromUserinfo)
{
    QStringList issuers;
    for (int round = 0; round < 2; ++round) {
        Running google {browserProvider, Provider::google};
        ASSERT_TRUE(settle([&] { return urls.opened.size() == round + 1; }));
        visit(googleRedirect(u"ada@tavik.test"_s));
        ASSERT_TRUE(settle([&] { return google.outcome.done; }));
        ASSERT_EQ(google.errorCode(), 0) << round;
        const Authorization& signedIn = *google.outcome.value;
        const QString idToken = signedIn.idToken.value_or(QString());
        issuers.append(QJsonDocument::fromJson(
            QByteArray::fromBase64(idToken.section(u'.', 1, 1).toLatin1(), QByteArray::Base64UrlEncoding))
                .object()
                .value(u"iss"_s)
                .toString());
        EXPECT_EQ(signedIn.givenName, u"ada"_s);
        EXPECT_EQ(signedIn.familyName, u"Tavik"_s);
    }
    EXPECT_EQ(issuers, QStringList({u"https://accounts.tavik.test/google"_s, u"accounts.tavik.test/google"_s}));
    const QList<HttpRequest> exchanges = http.sentTo(u"accounts.tavik.test"_s);
    ASSERT_FALSE(exchanges.isEmpty());
    EXPECT_TRUE(exchanges.first().body.value_or(QByteArray()).contains("client_secret="));

    // Without the secret the provider refuses the code, and the sign-in says so.
    BrowserIdentityProvider noSecret {http, urls, clock, {{Provider::google, googleSetup(QString())}}};
    noSecret.setConfiguration(Provider::google, {.clientID = u"tavik-desktop.google.tavik.test"_s});
    Running refused {noSecret, Provider::google};
    ASSERT_TRUE(settle([&] { return urls.opened.size() == 3; }));
    visit(googleRedirect(u"ada@tavik.test"_s));
    ASSERT_TRUE(settle([&] { return refused.outcome.done; }));
    EXPECT_EQ(refused.errorCode(), IdentityProviderClient::invalidReply);
}

// Whatever ends the sign-in, nothing listens at its port afterwards.
TEST_F(InTheBrowser, TheListenerIsGoneHoweverTheSignInEnds)
{
    struct Ending {
        const char* what;
        Provider provider;
        std::function<void(std::stop_source&)> end;
        qint64 code;
    };
    for (const auto& [what, provider, end, code] : {
             Ending {"signed in", Provider::google,
                 [this](std::stop_source&) { visit(googleRedirect(u"a@tavik.test"_s)); }, 0},
             Ending {"turned down", Provider::google,
                 [this](std::stop_source&) { visit(googleRedirect(u"a@tavik.test"_s, false)); },
                 IdentityProviderClient::cancelled},
             Ending {"stopped", Provider::google, [](std::stop_source& stop) { stop.request_stop(); },
                 IdentityProviderClient::cancelled},
             Ending {"left until the time limit", Provider::google,
                 [this](std::stop_source&) { pass(BrowserIdentityProvider::pageTimeLimit + 1s); },
                 IdentityProviderClient::cancelled},
             Ending {"a code the provider does not know", Provider::google,
                 [this](std::stop_source&) {
                     QUrl forged = googleRedirect(u"a@tavik.test"_s);
                     QUrlQuery query(forged);
                     query.removeAllQueryItems(u"code"_s);
                     query.addQueryItem(u"code"_s, u"unknown"_s);
                     forged.setQuery(query);
                     visit(forged);
                 },
                 IdentityProviderClient::invalidReply},
             Ending {"Apple's posted answer", Provider::apple,
                 [this](std::stop_source&) {
                     const auto answer = appleAnswer(u"a@tavik.test"_s);
                     ASSERT_TRUE(answer);
                     visit(answer->action, answer->body());
                 },
                 0},
             Ending {"Apple turned down", Provider::apple,
                 [this](std::stop_source&) {
                     const auto answer = appleAnswer(u"a@tavik.test"_s, false);
                     ASSERT_TRUE(answer);
                     visit(answer->action, answer->body());
                 },
                 IdentityProviderClient::cancelled},
         }) {
        std::stop_source stop;
        const qsizetype opened = urls.opened.size();
        Running running {browserProvider, provider, stop.get_token()};
        ASSERT_TRUE(settle([&] { return urls.opened.size() > opened; })) << what;
        const quint16 port = listenerPort();
        ASSERT_TRUE(listensAt(port)) << what;
        end(stop);
        ASSERT_TRUE(settle([&] { return running.outcome.done; })) << what;
        EXPECT_EQ(running.errorCode(), code) << what;
        EXPECT_FALSE(listensAt(port)) << what;
    }

    // A newer sign-in takes a waiting one's place, and its listener.
    Running older {browserProvider, Provider::google};
    ASSERT_TRUE(settle([&] { return !older.outcome.done && listensAt(listenerPort()); }));
    const quint16 olderPort = listenerPort();
    std::stop_source stop;
    Running newer {browserProvider, Provider::google, stop.get_token()};
    ASSERT_TRUE(settle([&] { return older.outcome.done; }));
    EXPECT_EQ(older.errorCode(), IdentityProviderClient::cancelled);
    EXPECT_FALSE(listensAt(olderPort));
    EXPECT_TRUE(listensAt(listenerPort()));
    stop.request_stop();
    ASSERT_TRUE(settle([&] { return newer.outcome.done; }));
}

// Apple's answer comes through the service's page as a posted form: the token and the names it shares, for this
// sign-in's state and nonce only, and never from a link.
TEST_F(InTheBrowser, AppleHandsItsTokenOnThroughTheServicesPageAsAForm)
{
    Running apple {browserProvider, Provider::apple};
    ASSERT_TRUE(settle([&] { return !urls.opened.isEmpty(); }));
    const QUrlQuery asked(urls.opened.last());
    EXPECT_EQ(asked.queryItemValue(u"response_mode"_s), u"form_post"_s);
    EXPECT_EQ(asked.queryItemValue(u"redirect_uri"_s, QUrl::FullyDecoded), u"https://tavik.test/auth/apple/return"_s);
    const auto answer = appleAnswer(u"grace@tavik.test"_s);
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->action, QUrl(u"http://127.0.0.1:%1/"_s.arg(listenerPort())));

    // The same fields in a link, or with another state, or with a token for another nonce, are refused.
    QUrl asLink = answer->action;
    asLink.setQuery(QString::fromLatin1(answer->body()));
    EXPECT_GE(visit(asLink).status, 400);
    PostedForm otherState = *answer;
    for (auto& [name, value] : otherState.fields)
        if (name == u"state"_s)
            value += u"x"_s;
    EXPECT_GE(visit(otherState.action, otherState.body()).status, 400);
    EXPECT_FALSE(apple.outcome.done);

    EXPECT_EQ(visit(answer->action, answer->body()).status, 200);
    ASSERT_TRUE(settle([&] { return apple.outcome.done; }));
    ASSERT_EQ(apple.errorCode(), 0);
    EXPECT_EQ(apple.outcome.value->idToken, answer->value(u"id_token"_s));
    EXPECT_EQ(apple.outcome.value->givenName, u"grace"_s);
    EXPECT_EQ(apple.outcome.value->familyName, u"Tavik"_s);

    // A token minted for another sign-in's nonce does not answer this one.
    Running again {browserProvider, Provider::apple};
    ASSERT_TRUE(settle([&] { return urls.opened.size() == 2; }));
    const QString state = QUrlQuery(urls.opened.last()).queryItemValue(u"state"_s, QUrl::FullyDecoded);
    PostedForm replayed = *answer;
    for (auto& [name, value] : replayed.fields)
        if (name == u"state"_s)
            value = state;
    QUrl listener = replayed.action;
    listener.setPort(listenerPort());
    EXPECT_EQ(visit(listener, replayed.body()).status, 200);
    ASSERT_TRUE(settle([&] { return again.outcome.done; }));
    EXPECT_EQ(again.errorCode(), IdentityProviderClient::invalidReply);
}

TEST_F(GoogleInTheBrowser, TurningThePageDownIsQuietAndAnUnansweredPageGivesUp)
{
    viaBrowser.startGoogleLogin();
    ASSERT_TRUE(settle([this] { return !urls.opened.isEmpty(); }));
    EXPECT_EQ(visit(googleRedirect(u"g@tavik.test"_s, false)).status, 200);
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
