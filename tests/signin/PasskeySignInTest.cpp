// The passkey button in sign-in mode and what the screen does by itself when it is shown, against the stand-in
// service with a scripted authenticator: each outcome of the ceremony and of the service's verdict ends as it should,
// with the busy mark gone and a token kept only when the sign-in completed.
#include "LoginFixture.h"
#include "base/Localization.h"

#include <gtest/gtest.h>

using namespace tavik;
using namespace tavik::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const sandbox::Endpoint loginOptions {"GET", u"/auth/passkey/login/options"_s};
const sandbox::Endpoint loginVerify {"POST", u"/auth/passkey/login/verify"_s};
const sandbox::Endpoint telegramCode {"GET", u"/auth/telegram/code"_s};

PasskeyAuthenticator::Assertion someAssertion()
{
    return {.credentialID = "cred",
        .authenticatorData = "data",
        .clientDataJSON = "{}",
        .signature = "sig",
        .userHandle = "user"};
}

class PasskeySignIn : public testing::Test, protected LoginSurroundings {
protected:
    // Turns the event loop a few times, moving the virtual clock a little each time.
    void turn(int times)
    {
        for (int i = 0; i < times; ++i) {
            QCoreApplication::processEvents();
            clock.advance(100ms);
        }
    }
    std::optional<QByteArray> storedToken() const
    {
        const auto item = keychainStore.items.find(KeychainManager::kAuthToken);
        return item == keychainStore.items.end() ? std::nullopt : std::optional(item.value());
    }
};

TEST_F(PasskeySignIn, EachOutcomeOfTheCeremonyAndTheVerdictEndsAsItShould)
{
    struct Case {
        const char* what;
        Scripted<PasskeyAuthenticator::Assertion> ceremony;
        // The service's verdict on the assertion, when it is asked.
        QByteArray verdict;
        bool keychainRefuses;
        // The notice shown, none for a quiet end.
        std::optional<QString> notice;
        bool signedIn;
    };
    const Case cases[] {
        {"the sheet declined", FakePasskeyAuthenticator::error(PasskeyAuthenticator::cancelled), {}, false,
            std::nullopt, false},
        {"another request already in progress",
            FakePasskeyAuthenticator::error(PasskeyAuthenticator::failed, u"A request is Already In Progress"_s), {},
            false, std::nullopt, false},
        {"no passkey to sign with", FakePasskeyAuthenticator::error(PasskeyAuthenticator::failed, u"none"_s), {}, false,
            localized("login.browser.passkey_fallback"), false},
        {"a verdict with the service's words", someAssertion(),
            R"({"success":false,"error":{"code":"bad_signature","message":"Подпись не подошла"}})", false,
            u"Подпись не подошла"_s, false},
        {"a verdict without words", someAssertion(), R"({"success":false,"error":{"code":"bad_signature"}})", false,
            localized("login.passkey_error"), false},
        {"a token without success", someAssertion(), R"({"success":false,"token":"t-0"})", false,
            localized("login.passkey_error"), false},
        {"a token the keychain will not keep", someAssertion(), R"({"success":true,"token":"t-1"})", true,
            localized("login.token_error"), false},
        {"a token kept", someAssertion(), R"({"success":true,"token":"t-2"})", false, std::nullopt, true},
    };
    for (const Case& outcome : cases) {
        SCOPED_TRACE(outcome.what);
        keychainStore.items.clear();
        keychainStore.refuseAdds = outcome.keychainRefuses;
        passkeys.assertions.push_back(outcome.ceremony);
        if (!outcome.verdict.isEmpty())
            service.fail(loginVerify, 200, outcome.verdict, 1);
        const qsizetype opened = urls.opened.size();
        LoginModel screen(services());
        screen.startPasskeyFlow();
        ASSERT_TRUE(settle([&] { return passkeys.assertions.empty() && !screen.isPasskeyLoading(); }));
        QCoreApplication::processEvents();

        EXPECT_EQ(screen.showError() ? std::optional(screen.errorMessage()) : std::nullopt, outcome.notice);
        EXPECT_EQ(screen.isAuthenticated(), outcome.signedIn);
        EXPECT_EQ(storedToken().has_value(), outcome.signedIn);
        // Only a passkey that could not be used hands over to the browser.
        const bool fallback = outcome.notice == localized("login.browser.passkey_fallback");
        turn(10);
        EXPECT_EQ(urls.opened.size() > opened, fallback);
    }
    EXPECT_EQ(storedToken(), QByteArray("t-2"));
}

TEST_F(PasskeySignIn, TheOptionsNameTheRelyingPartyOrOurOwnDomainAndWithoutThemNothingIsAsked)
{
    service.fail(loginOptions, 200, R"({"success":true,"options":{"challenge":"YWJj"}})", 1);
    passkeys.assertions.emplace_back(FakePasskeyAuthenticator::error(PasskeyAuthenticator::cancelled));
    model.startPasskeyFlow();
    ASSERT_TRUE(settle([&] { return passkeys.assertionRequests.size() == 1 && !model.isPasskeyLoading(); }));
    EXPECT_EQ(passkeys.assertionRequests[0].relyingParty, u"tavik.test"_s);
    EXPECT_EQ(passkeys.assertionRequests[0].challenge, QByteArray("abc"));
    EXPECT_FALSE(passkeys.assertionRequests[0].preferImmediatelyAvailable);

    service.fail(loginOptions, 200, R"({"success":true})", 1);
    model.startPasskeyFlow();
    ASSERT_TRUE(settle([&] { return service.requestCount(loginOptions) == 2 && !model.isPasskeyLoading(); }));
    EXPECT_EQ(model.errorMessage(), localized("login.params_error"));
    EXPECT_EQ(passkeys.assertionRequests.size(), 1);
}

TEST_F(PasskeySignIn, WhenShownTheScreenResumesTheProfilesTelegramSignInOrTriesAPasskeyAtHandQuietly)
{
    // A Telegram sign-in the profile started: resumed after a moment, and no passkey is tried.
    preferences.set(LoginModel::kPendingTelegram, true);
    model.shown();
    QCoreApplication::processEvents();
    EXPECT_EQ(service.requestCount(telegramCode), 0) << "not before the moment has passed";
    ASSERT_TRUE(settle([&] { return service.requestCount(telegramCode) == 1; }));
    EXPECT_FALSE(preferences.boolean(LoginModel::kPendingTelegram).has_value());
    EXPECT_TRUE(model.isTelegramLoading());
    EXPECT_EQ(service.requestCount(loginOptions), 0);

    // The screen going away during the moment does not drop the profile's request.
    {
        LoginModel hiding(services());
        preferences.set(LoginModel::kPendingTelegram, true);
        hiding.shown();
        hiding.hidden();
        ASSERT_TRUE(settle([&] { return service.requestCount(telegramCode) == 2; }));
        EXPECT_TRUE(hiding.isTelegramLoading());
        EXPECT_FALSE(preferences.boolean(LoginModel::kPendingTelegram).has_value());
    }

    // Otherwise a passkey that is at hand, and none is: nothing to see.
    LoginModel screen(services());
    passkeys.assertions.emplace_back(FakePasskeyAuthenticator::error(PasskeyAuthenticator::notInteractive));
    screen.shown();
    ASSERT_TRUE(settle([&] { return passkeys.assertions.empty(); }));
    ASSERT_EQ(passkeys.assertionRequests.size(), 1);
    EXPECT_TRUE(passkeys.assertionRequests[0].preferImmediatelyAvailable);
    QCoreApplication::processEvents();
    EXPECT_FALSE(screen.showError());
    EXPECT_FALSE(screen.isPasskeyLoading());

    // A verdict that refuses is as quiet; one with a token signs in.
    for (const QByteArray& verdict : {QByteArray(R"({"success":false,"error":{"message":"no"}})"),
             QByteArray(R"({"success":true,"token":"quiet"})")}) {
        LoginModel again(services());
        passkeys.assertions.emplace_back(someAssertion());
        service.fail(loginVerify, 200, verdict, 1);
        const int verified = service.requestCount(loginVerify);
        again.shown();
        ASSERT_TRUE(settle([&] { return service.requestCount(loginVerify) == verified + 1; }));
        QCoreApplication::processEvents();
        EXPECT_FALSE(again.showError());
        EXPECT_EQ(again.isAuthenticated(), verdict.contains("quiet"));
    }
    EXPECT_EQ(keychainStore.items.value(KeychainManager::kAuthToken), QByteArray("quiet"));

    // While an account is being made, nothing runs at all.
    LoginModel registering(services());
    registering.toggleRegistrationMode();
    const int asked = service.requestCount(loginOptions);
    registering.shown();
    turn(10);
    EXPECT_EQ(service.requestCount(loginOptions), asked);
}

} // namespace
