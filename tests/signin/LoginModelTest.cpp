// The sign-in screen's decisions, driven through the model's own actions against the stand-in account service.
#include "LoginFixture.h"
#include "base/Localization.h"
#include "support/RunTask.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace tavik;
using namespace tavik::test;
using namespace Qt::StringLiterals;

namespace {

// Works the sign-in model as its screen would, by filling fields and calling actions, then
// compares three sides: the model's state, the token in the keychain store and the requests the
// account service has recorded. The endpoints below are the keys for scripting the service's
// replies and for reading its request counts and last bodies. Replies arrive while settle turns
// the event loop and moves the virtual clock, so a test has to settle after an action that sends a
// request, before it checks the result.
const sandbox::Endpoint loginEndpoint {"POST", u"/auth/login"_s};
const sandbox::Endpoint registerEndpoint {"POST", u"/auth/register"_s};
const sandbox::Endpoint verifyEndpoint {"POST", u"/auth/verify-email"_s};
const sandbox::Endpoint resendEndpoint {"POST", u"/auth/resend-code"_s};
const sandbox::Endpoint resetEndpoint {"POST", u"/auth/password-reset/request"_s};
const QString demo = u"demo@tavik.test"_s;

class SigningIn : public testing::Test, protected LoginSurroundings {
protected:
    // Asks the service for the password it was seeded with; the demo account must exist there, as
    // the result is dereferenced unchecked.
    QString demoPassword() { return *service.accounts().seededPassword(demo); }
    // Looks into the store directly instead of asking the model, so a test can catch a model that
    // claims a sign-in without a kept token. An empty token would still count as stored.
    std::optional<QByteArray> storedToken() const
    {
        const auto item = keychainStore.items.constFind(KeychainManager::kAuthToken);
        return item == keychainStore.items.cend() ? std::nullopt : std::optional(*item);
    }
    // With no request recorded, the empty bytes parse to an empty object, so a comparison fails
    // instead of crashing.
    QJsonObject lastBodyOf(const sandbox::Endpoint& endpoint) const
    {
        return QJsonDocument::fromJson(service.lastBody(endpoint).value_or(QByteArray())).object();
    }
    // Every request fails on the way, on both hosts.
    void dropTheNetwork()
    {
        // This replaces the route to the service, so its request counts stand still from here to
        // the end of the test.
        http.handler = [](const HttpRequest&) { return HttpBehaviour::fail(URLError::notConnectedToInternet); };
    }

    // The base class has already built the model when the spy connects. The count is a running
    // total for this one model and is not reset between sign-ins within a test.
    QSignalSpy signedIn {&model, &LoginModel::authenticated};
};

TEST_F(SigningIn, WithTheRightPasswordKeepsTheTokenAndSignsInOnce)
{
    ASSERT_TRUE(submit(demo, demoPassword()));

    EXPECT_TRUE(model.isAuthenticated());
    EXPECT_EQ(signedIn.count(), 1);
    EXPECT_FALSE(model.showError());
    // Whoever sees the screen after a sign-out does not find the password in it.
    EXPECT_TRUE(model.password().isEmpty());
    ASSERT_TRUE(storedToken());
    // The kept token is the session's: the service knows the account by it.
    const auto profile = test::run(api.request<ProfileResponse>(APIClient::get(u"/user/profile"_s)),
        [this] { clock.advance(std::chrono::milliseconds(100)); });
    EXPECT_EQ(profile.user.email, demo);
    EXPECT_EQ(lastBodyOf(loginEndpoint).value(u"device_id"_s).toString(), identity.currentHWID());
}

TEST_F(SigningIn, AfterASignOutTheScreenSignsInAgain)
{
    ASSERT_TRUE(submit(demo, demoPassword()));
    // Only the store is emptied; the model is not told, and has to have dropped its signed-in
    // state once shown() returns.
    keychainStore.items.clear();
    // Signed out: the screen is back.
    model.shown();
    EXPECT_FALSE(model.isAuthenticated());
    ASSERT_TRUE(submit(demo, demoPassword()));
    EXPECT_TRUE(model.isAuthenticated());
    EXPECT_EQ(signedIn.count(), 2);
    EXPECT_TRUE(storedToken());
}

TEST_F(SigningIn, WithAWrongPasswordShowsWhyAndKeepsTheForm)
{
    // submit reports that loading has ended, not that the sign-in worked, so it is true for a
    // refusal as well.
    ASSERT_TRUE(submit(demo, u"not the password"_s));

    EXPECT_FALSE(model.isAuthenticated());
    EXPECT_EQ(signedIn.count(), 0);
    EXPECT_TRUE(model.showError());
    EXPECT_EQ(model.errorMessage(), localized("login.wrong_credentials"));
    EXPECT_EQ(model.email(), demo);
    EXPECT_EQ(model.password(), u"not the password"_s);
    EXPECT_FALSE(storedToken());
}

TEST_F(SigningIn, ChecksTheFormBeforeSendingAnything)
{
    struct Case {
        QString email;
        QString password;
        const char* problem;
    };
    for (const auto& [email, password, problem] : {
             // The address is checked before the password, so two empty fields give the e-mail
             // problem. The last row is seven letters, each with a combining accent: 14 UTF-16
             // units, which a plain size() check against eight would let through.
             Case {u""_s, u""_s, "login.enter_email"},
             Case {u""_s, u"long enough 1"_s, "login.enter_email"},
             Case {demo, u""_s, "login.enter_password"},
             Case {demo, u"seven77"_s, "login.password_min"},
             // Seven characters as a person counts them, though more code units.
             Case {demo, u"e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301"_s, "login.password_min"},
         }) {
        // No request starts for these rows, so settle finds loading already over on its first
        // look.
        ASSERT_TRUE(submit(email, password));
        EXPECT_EQ(model.errorMessage(), localized(problem)) << email.toStdString() << password.toStdString();
    }
    EXPECT_EQ(service.requestCount(loginEndpoint), 0);

    // Eight characters pass, and an address of spaces is the service's to refuse: nothing is trimmed.
    ASSERT_TRUE(submit(u"   "_s, u"eight888"_s));
    EXPECT_EQ(service.requestCount(loginEndpoint), 1);
    EXPECT_EQ(lastBodyOf(loginEndpoint).value(u"email"_s).toString(), u"   "_s);
    // This rules out the length complaint and leaves the wording of the service's refusal open.
    EXPECT_NE(model.errorMessage(), localized("login.password_min"));
}

TEST_F(SigningIn, SendsOneRequestWhenEnterIsPressedAgainWhileItRuns)
{
    // The five seconds are virtual. settle moves the clock 100 ms a turn, so the reply is some
    // fifty turns away and the second press falls while the first request is still running.
    service.stall(loginEndpoint, std::chrono::seconds(5), 1);
    model.setEmail(demo);
    model.setPassword(demoPassword());
    model.submitEmailForm();
    ASSERT_TRUE(settle([this] { return service.requestCount(loginEndpoint) == 1; }));
    EXPECT_TRUE(model.isLoading());
    model.submitEmailForm();
    ASSERT_TRUE(settle([this] { return !model.isLoading(); }));

    EXPECT_EQ(service.requestCount(loginEndpoint), 1);
    EXPECT_TRUE(model.isAuthenticated());
    EXPECT_EQ(signedIn.count(), 1);
}

TEST_F(SigningIn, ANewAccountIsAskedForItsCodeAndThenSignsIn)
{
    ASSERT_TRUE(registerNewAccount(u"new@tavik.test"_s, u"Correct horse 42"_s));

    EXPECT_EQ(model.verificationEmail(), u"new@tavik.test"_s);
    EXPECT_FALSE(model.isAuthenticated());
    EXPECT_FALSE(storedToken());
    // The whole body is compared, so an extra field would fail the test as well as a missing one.
    EXPECT_EQ(lastBodyOf(registerEndpoint),
        (QJsonObject {{u"email"_s, u"new@tavik.test"_s}, {u"password"_s, u"Correct horse 42"_s},
            {u"device_id"_s, identity.currentHWID()}}));

    // A blank code is never sent; a wrong one is refused in the service's words.
    model.setVerificationCode(u"  \n"_s);
    model.confirmVerificationCode();
    // No settling is needed: the blank code is refused within the call itself.
    EXPECT_EQ(model.errorMessage(), localized("verify.enter_code"));
    EXPECT_EQ(service.requestCount(verifyEndpoint), 0);
    const QString code = *service.lastCodeFor(u"new@tavik.test"_s);
    // The service could have issued 000000 as the real code; 111111 is then the wrong one.
    model.setVerificationCode(code == u"000000"_s ? u"111111"_s : u"000000"_s);
    model.confirmVerificationCode();
    // Not verifying would also be true had nothing been sent, so the request count is awaited with
    // it.
    ASSERT_TRUE(settle([this] { return service.requestCount(verifyEndpoint) == 1 && !model.isVerifying(); }));
    EXPECT_EQ(model.errorMessage(), u"Wrong code"_s) << "in the language of the window";
    EXPECT_FALSE(model.isAuthenticated());

    // The code as typed, with white space around it.
    model.setVerificationCode(u" "_s + code + u"\n"_s);
    model.confirmVerificationCode();
    ASSERT_TRUE(settle([this] { return model.isAuthenticated(); }));
    EXPECT_EQ(signedIn.count(), 1);
    EXPECT_TRUE(storedToken());
    EXPECT_FALSE(model.isVerifying());
    EXPECT_FALSE(model.showError());
}

TEST_F(SigningIn, DoesNotCountAsSignedInWhenTheKeychainRefusesTheToken)
{
    // The e-mail sign-in, and the verification of a new account.
    ASSERT_TRUE(registerNewAccount(u"locked@tavik.test"_s));
    // The refusal stays on for the rest of the test and so covers both ways of signing in.
    keychainStore.refuseAdds = true;
    model.setVerificationCode(*service.lastCodeFor(u"locked@tavik.test"_s));
    model.confirmVerificationCode();
    ASSERT_TRUE(settle([this] { return service.requestCount(verifyEndpoint) == 1 && !model.isVerifying(); }));
    EXPECT_EQ(model.errorMessage(), localized("login.token_error"));
    EXPECT_TRUE(model.showVerification());

    model.leaveVerification();
    // Leaving the verification step keeps the registration mode, so without this switch the demo
    // address would be registered instead of signed in.
    model.toggleRegistrationMode();
    ASSERT_TRUE(submit(demo, demoPassword()));
    EXPECT_TRUE(model.showError());
    EXPECT_EQ(model.errorMessage(), localized("login.token_error"));

    EXPECT_FALSE(model.isAuthenticated());
    EXPECT_EQ(signedIn.count(), 0);
    EXPECT_FALSE(storedToken());
}

TEST_F(SigningIn, AReplyWithoutTokenOrCodeShowsTheServicesWordsOrAFailure)
{
    // A reply with status 200 is not enough to sign in. The service's message is shown when there
    // is one; success with neither a token nor a call for verification falls back to the general
    // failure text.
    struct Case {
        QByteArray reply;
        QString shown;
    };
    for (const auto& [reply, shown] : {
             Case {R"({"success":false,"message":"Вход временно закрыт"})", u"Вход временно закрыт"_s},
             Case {R"({"success":true})", localized("login.failed")},
             Case {R"({"success":true,"needsVerification":false})", localized("login.failed")},
         }) {
        service.fail(loginEndpoint, 200, reply, 1);
        ASSERT_TRUE(submit(demo, demoPassword()));
        EXPECT_EQ(model.errorMessage(), shown) << reply.toStdString();
        EXPECT_FALSE(model.isAuthenticated());
    }
}

TEST_F(SigningIn, ARegistrationThatCarriesATokenKeepsItItself)
{
    model.toggleRegistrationMode();
    service.fail(registerEndpoint, 200, R"({"success":true,"token":"issued-1"})", 1);
    ASSERT_TRUE(submit(u"direct@tavik.test"_s, u"Correct horse 42"_s));
    // No code was confirmed in between: the token in the registration reply is stored as it came.
    EXPECT_EQ(storedToken(), QByteArray("issued-1"));
    EXPECT_TRUE(model.isAuthenticated());

    // A second screen whose keychain refuses: not signed in, and told why.
    LoginModel another {services()};
    // Both screens share one keychain store, so the first one's token has to go, or the last check
    // of this test would find issued-1.
    keychainStore.items.clear();
    keychainStore.refuseAdds = true;
    another.toggleRegistrationMode();
    another.setEmail(u"direct2@tavik.test"_s);
    another.setPassword(u"Correct horse 42"_s);
    service.fail(registerEndpoint, 200, R"({"success":true,"token":"issued-2"})", 1);
    // The fixture's submit works on its own model, so the steps are written out for this one.
    another.submitEmailForm();
    ASSERT_TRUE(settle([&another] { return !another.isLoading(); }));
    EXPECT_FALSE(another.isAuthenticated());
    EXPECT_EQ(another.errorMessage(), localized("login.token_error"));
    EXPECT_FALSE(storedToken());
}

TEST_F(SigningIn, TellsANetworkFailureInTheNotice)
{
    dropTheNetwork();
    ASSERT_TRUE(submit(demo, u"whatever 123"_s));

    EXPECT_TRUE(model.showError());
    // The localized text is a format, and just the part before its first percent sign is compared,
    // since what is filled in after it depends on the failure.
    EXPECT_TRUE(model.errorMessage().startsWith(localized("api.network_error").section(u'%', 0, 0)))
        << model.errorMessage().toStdString();
    EXPECT_FALSE(model.isAuthenticated());
    EXPECT_FALSE(model.isLoading());
}

TEST_F(SigningIn, AResendThatMayNotHaveGoneOutSaysSoWithoutAnError)
{
    ASSERT_TRUE(registerNewAccount(u"resend@tavik.test"_s));
    clock.advance(std::chrono::minutes(2));
    model.resendVerificationCode();
    ASSERT_TRUE(
        settle([this] { return service.requestCount(resendEndpoint) == 1 && !model.isResendingVerificationCode(); }));
    EXPECT_EQ(model.verificationNotice(), localized("verify.resend_success"));
    EXPECT_TRUE(model.verificationNoticeIsSuccess());

    dropTheNetwork();
    model.resendVerificationCode();
    // The service's count cannot be awaited here, as the request no longer reaches it. The flag
    // must therefore rise within the call, or settle would return at once with the earlier success
    // notice still in place.
    ASSERT_TRUE(settle([this] { return !model.isResendingVerificationCode(); }));
    EXPECT_EQ(model.verificationNotice(), localized("verify.resend_uncertain"));
    EXPECT_EQ(model.verificationNoticeStyle(), LoginModel::VerificationResendStyle::notice);
    EXPECT_FALSE(model.showError());

    // Back to the card: the code and both notices go, the address stays.
    model.setVerificationCode(u"12"_s);
    model.leaveVerification();
    EXPECT_FALSE(model.showVerification());
    EXPECT_TRUE(model.verificationCode().isEmpty());
    EXPECT_TRUE(model.verificationNotice().isEmpty());
    EXPECT_EQ(model.verificationEmail(), u"resend@tavik.test"_s);
    EXPECT_TRUE(model.isRegistering());
}

TEST_F(SigningIn, AskingForAPasswordResetShowsTheServicesAnswer)
{
    model.setEmail(u"  demo@tavik.test \n"_s);
    model.openResetPrompt();
    EXPECT_TRUE(model.showingResetAlert());
    EXPECT_EQ(model.resetEmail(), u"  demo@tavik.test \n"_s);

    // The prompt holds the address exactly as typed; the white space goes when the request is
    // sent, as the body below shows.
    model.sendResetRequest();
    ASSERT_TRUE(settle([this] { return model.showingStatusAlert(); }));
    EXPECT_FALSE(model.showingResetAlert());
    EXPECT_EQ(lastBodyOf(resetEndpoint), (QJsonObject {{u"email"_s, demo}}));
    EXPECT_EQ(model.statusMessage(),
        u"If the address is registered, we have sent an e-mail with a link to reset the password"_s);
    // The alert has to be closed, or the wait for the next one, further down, would end at once on
    // this old message.
    model.dismissStatusAlert();

    // Nothing but white space sends nothing.
    model.openResetPrompt();
    model.setResetEmail(u" \t"_s);
    model.sendResetRequest();
    // The prompt closes even though nothing was sent, and the count stays at the one earlier
    // request.
    EXPECT_FALSE(model.showingResetAlert());
    EXPECT_EQ(service.requestCount(resetEndpoint), 1);

    // A failure is told in the same alert.
    service.fail(resetEndpoint, 500, R"({"success":false,"message":"Почта недоступна"})");
    model.openResetPrompt();
    model.setResetEmail(demo);
    model.sendResetRequest();
    ASSERT_TRUE(settle([this] { return model.showingStatusAlert(); }));
    // Here the service's words are set into an error format, whereas a refused sign-in shows them
    // bare.
    EXPECT_EQ(model.statusMessage(), localized("login.error_format").arg(u"Почта недоступна"_s));
}

TEST_F(SigningIn, SwitchingTheModeTakesTheErrorAway)
{
    ASSERT_TRUE(submit(u""_s, u""_s));
    EXPECT_TRUE(model.showError());
    model.toggleRegistrationMode();
    EXPECT_TRUE(model.isRegistering());
    EXPECT_FALSE(model.showError());
}

TEST_F(SigningIn, RatesANewPasswordOnlyWhileRegistering)
{
    struct Case {
        QString password;
        int score;
        QString label;
    };
    // Thirteen characters with both cases and digits still score nothing, because the model is in
    // sign-in mode.
    model.setPassword(u"Abcdefgh12345"_s);
    EXPECT_EQ(model.passwordStrengthScore(), 0);
    model.toggleRegistrationMode();
    for (const auto& [password, score, label] : {
             // The rows fit one point each for eight characters, for twelve, for mixed case and
             // for a digit: "Abcdefg1" gets three, and "Abcdefghijk1", with twelve, gets four. The
             // eleven Cyrillic letters earn one, though they take 22 bytes in UTF-8, so characters
             // count and not bytes. The last row is too short for a length point and earns two
             // from a Cyrillic capital and Arabic-Indic digits.
             Case {u""_s, 0, u""_s},
             Case {u"abc"_s, 0, u""_s},
             Case {u"abcdefgh"_s, 1, u"password.strength.weak"_s},
             Case {u"Abcdefg1"_s, 3, u"password.strength.good"_s},
             Case {u"Abcdefghijk1"_s, 4, u"password.strength.strong"_s},
             Case {u"абвгдеёжзий"_s, 1, u"password.strength.weak"_s},
             Case {u"Ёлка١٢"_s, 2, u"password.strength.fair"_s},
         }) {
        model.setPassword(password);
        EXPECT_EQ(model.passwordStrengthScore(), score) << password.toStdString();
        // The label is a localization key, not the translated text, so the expected values do not
        // depend on the language.
        EXPECT_EQ(model.passwordStrengthLabel(), label) << password.toStdString();
    }
}

} // namespace
