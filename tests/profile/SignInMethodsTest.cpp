// The sign-in methods screen against the stand-in service: Telegram linked by its link code and unlinked, Google
// and Apple linked and unlinked, passkeys added and deleted; each refusal told in the status alert, the screen's
// state left as it was.
#include "ProfileFixture.h"

#include <gtest/gtest.h>

using namespace tavik;
using namespace tavik::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Plays the sign-in methods screen against an account whose state the tests can read and change on
// the service's side. The constructor signs in first, because account() looks the account up by
// the address that signIn() stores. openScreen() then loads a profile, opens the methods from it
// and returns a model reached through that profile, so the reference is good only while the
// profile lives. Provider tokens and passkey credentials come from functions passed in through
// Identity. Refusals are armed for one request at a time, and tests check both the screen and the
// account after an action.
class SignInMethodsScreen : public ::testing::Test, protected ProfileWorld {
protected:
    SignInMethodsScreen() { signIn(u"methods@tavik.test"_s); }

    // The screen as the profile opens it, with the methods loaded.
    SignInMethodsModel& openScreen(SignInMethodsModel::Identity identity = {})
    {
        // The fixture owns this model; another makeProfile() would replace it and end the screen
        // returned here.
        ProfileModel& model = makeProfile(std::move(identity));
        model.appeared();
        // EXPECT rather than ASSERT, since gtest's fatal checks can only be used in functions that
        // return void.
        EXPECT_TRUE(settle([&] { return model.hasUser() && !model.isLoading(); }));
        pass(1s);
        model.openSignInMethods();
        EXPECT_TRUE(settle([&] { return model.signInMethods()->methodsKnown(); }));
        return *model.signInMethods();
    }
    // Writes to the service's account only, so call it before openScreen() for the screen to load
    // the passkey.
    void addPasskey(const QString& name)
    {
        sandbox::Passkey passkey;
        // Ids start at 1 and follow the order of the calls; the delete test counts on its second
        // passkey having id 2.
        passkey.id = ++passkeyIds;
        passkey.credentialId = u"credential-"_s + QString::number(passkey.id);
        passkey.name = name;
        passkey.createdAt = clock.now();
        account().passkeys.append(passkey);
    }
    // Counts profile loads, the first one included, so it is compared with an earlier reading.
    int updates() const { return service.requestCount({"GET", u"/user/profile"_s}); }

    qint64 passkeyIds = 0;
};

} // namespace

TEST_F(SignInMethodsScreen, TelegramIsLinkedThroughTheBotAndUnlinked)
{
    SignInMethodsModel& screen = openScreen();
    EXPECT_FALSE(screen.isTelegramLinked());

    screen.linkTelegram();
    ASSERT_TRUE(settle([&] { return !urls.opened.isEmpty(); }));
    const QUrl bot = urls.opened.first();
    EXPECT_EQ(bot.host(), u"t.me"_s);
    EXPECT_EQ(preferences.boolean(SignInMethodsModel::kLoginPendingTelegram), true);
    // The user talks to the bot, which links the account and sends the user back.
    const QString code = bot.query().section(u"start=link_"_s, 1);
    ASSERT_TRUE(service.accounts().confirmTelegramLink(code, u"rabbit"_s));
    // Confirming the link changed only the service's account; this signal is what makes the
    // profile load it.
    Q_EMIT notifications.refreshProfile();
    // The user is tested before its name is read, as the profile may hold none.
    ASSERT_TRUE(settle([&] { return profile->user() && profile->user()->telegramUsername == u"rabbit"_s; }));
    // The mark is removed, not set to false.
    EXPECT_FALSE(preferences.boolean(SignInMethodsModel::kLoginPendingTelegram).has_value());

    profile->openSignInMethods();
    // Read through the reference taken before the second opening, so openSignInMethods() has to
    // update the same model and keep it alive.
    EXPECT_TRUE(screen.isTelegramLinked());
    EXPECT_EQ(screen.telegramUsername(), u"rabbit"_s);

    // Refusals, also one that only says it did not succeed: the fixed text, Telegram still linked.
    for (const auto& refuse : std::initializer_list<std::function<void()>> {
             [&] { service.fail({"POST", u"/user/telegram/unlink"_s}, 400, {}, 1); },
             [&] { answerNext("POST", u"/user/telegram/unlink"_s, {{u"success"_s, false}, {u"message"_s, u"Нет"_s}}); },
         }) {
        // Armed before the confirmation and used up by one request, so each pass meets its own
        // refusal.
        refuse();
        screen.askUnlinkTelegram();
        EXPECT_TRUE(screen.showingUnlinkAlert());
        screen.confirmUnlinkTelegram();
        ASSERT_TRUE(settle([&] { return screen.showingStatusAlert(); }));
        // The second refusal carries a message of its own, which must not reach the user.
        EXPECT_EQ(screen.statusMessage(), localized("profile.unlink_tg_error"));
        EXPECT_TRUE(screen.isTelegramLinked());
        // An alert left up would satisfy the next pass's wait before its request had been
        // answered.
        screen.dismissStatusAlert();
    }

    const int before = updates();
    screen.askUnlinkTelegram();
    screen.confirmUnlinkTelegram();
    ASSERT_TRUE(settle([&] { return !screen.isTelegramLinked(); }));
    EXPECT_TRUE(screen.telegramUsername().isEmpty());
    EXPECT_FALSE(account().telegramUsername.has_value());
    // Waited for separately, because the screen may show the unlinking before the reload has been
    // sent.
    EXPECT_TRUE(settle([&] { return updates() > before; })) << "the profile reloads";
}

TEST_F(SignInMethodsScreen, APasskeyIsDeletedOnlyWhenTheServiceDeletedIt)
{
    addPasskey(u"Mac14,2 · iCloud · 01.12.2026"_s);
    addPasskey(u"Old laptop"_s);
    SignInMethodsModel& screen = openScreen();
    ASSERT_EQ(screen.passkeys().size(), 2);

    // Cancelling forgets which one it was.
    screen.askDeletePasskey(1);
    EXPECT_TRUE(screen.deletePasskeyMessage().contains(u"Old laptop"_s));
    screen.cancelDeletePasskey();
    EXPECT_FALSE(screen.passkeyToDelete().has_value());

    // The list's type is spelled out because each lambda has a type of its own and none could be
    // deduced. The braces in the path match whichever passkey is deleted.
    for (const auto& refuse : std::initializer_list<std::function<void()>> {
             [&] { service.fail({"DELETE", u"/auth/passkey/{}"_s}, 500, {}, 1); },
             [&] { answerNext("DELETE", u"/auth/passkey/{}"_s, {{u"success"_s, false}, {u"message"_s, u"Нет"_s}}); },
         }) {
        refuse();
        screen.askDeletePasskey(1);
        screen.confirmDeletePasskey();
        ASSERT_TRUE(settle([&] { return screen.showingStatusAlert(); }));
        EXPECT_EQ(screen.statusMessage(), localized("profile.passkey_delete_error"));
        EXPECT_EQ(screen.passkeys().size(), 2);
        // A refusal also forgets the choice, so the next attempt has to ask again.
        EXPECT_FALSE(screen.passkeyToDelete().has_value());
        screen.dismissStatusAlert();
    }

    const int before = updates();
    // The argument is a row, not an id: row 1 is "Old laptop", which the service knows as 2.
    screen.askDeletePasskey(1);
    screen.confirmDeletePasskey();
    ASSERT_TRUE(settle([&] { return screen.passkeys().size() == 1; }));
    EXPECT_EQ(screen.passkeys().first().name, u"Mac14,2 · iCloud · 01.12.2026"_s);
    EXPECT_EQ(account().passkeys.size(), 1);
    EXPECT_TRUE(settle([&] { return updates() > before; }));
    // Two refused attempts and the one that succeeded; the cancelled question sent nothing.
    EXPECT_EQ(service.requestCount({"DELETE", u"/auth/passkey/2"_s}), 3);
}

TEST_F(SignInMethodsScreen, GoogleAndAppleAreLinkedWithTheirTokensAndUnlinked)
{
    SignInMethodsModel::Identity identity;
    // A coroutine lambda's captures live in the lambda object, not in the coroutine's frame, so
    // whoever holds this function must keep it until the token has arrived.
    identity.googleToken = [this](std::stop_token) -> Task<QString> {
        co_return service.accounts().issueProviderToken(u"google"_s, email);
    };
    bool appleRefuses = true;
    // The flag is captured by reference so that changing it later reaches the function already
    // handed to the screen.
    identity.appleToken = [this, &appleRefuses](std::stop_token) -> Task<QString> {
        // Thrown inside the coroutine, so it surfaces where the token is awaited, not where the
        // function is called.
        if (appleRefuses)
            throw Error(u"AppleSignIn"_s, 1, u"The user cancelled"_s);
        co_return service.accounts().issueProviderToken(u"apple"_s, email);
    };
    SignInMethodsModel& screen = openScreen(std::move(identity));
    EXPECT_TRUE(screen.googleAvailable());
    // No registerPasskey function was supplied, and that alone decides what the screen offers.
    EXPECT_FALSE(screen.passkeysAvailable());
    EXPECT_FALSE(screen.googleLinked());

    screen.linkGoogle();
    // Waits for the provider to be idle as well as linked, so the Apple link starts with nothing
    // under way.
    ASSERT_TRUE(settle([&] { return screen.busyProvider().isEmpty() && screen.googleLinked(); }));
    EXPECT_TRUE(account().google);

    screen.linkApple();
    // A cancelled sign-in is told in the alert like other failures.
    ASSERT_TRUE(settle([&] { return screen.showingStatusAlert(); }));
    EXPECT_FALSE(screen.appleLinked());
    screen.dismissStatusAlert();
    appleRefuses = false;
    screen.linkApple();
    ASSERT_TRUE(settle([&] { return screen.appleLinked(); }));

    screen.unlinkGoogle();
    ASSERT_TRUE(settle([&] { return !screen.googleLinked(); }));
    EXPECT_FALSE(account().google);
    EXPECT_TRUE(screen.appleLinked());
}

TEST_F(SignInMethodsScreen, APasskeyIsAddedWithTheDevicesName)
{
    SignInMethodsModel::Identity identity;
    QJsonObject credential {{u"id"_s, u"bad"_s}};
    // Ignores the options it is given and returns a fixed credential, which lets the test compare
    // what was sent.
    identity.registerPasskey = [&credential](PasskeyRegisterOptions, std::stop_token) -> Task<QJsonObject> {
        co_return QJsonObject(credential);
    };
    SignInMethodsModel& screen = openScreen(std::move(identity));
    ASSERT_TRUE(screen.passkeysAvailable());
    // A credential the service cannot verify: told, nothing added.
    screen.addPasskey();
    ASSERT_TRUE(settle([&] { return screen.showingStatusAlert(); }));
    EXPECT_FALSE(screen.isPasskeyLoading());
    EXPECT_TRUE(screen.passkeys().isEmpty());
    // Shows that the credential did reach the service and that a refusal is not retried.
    EXPECT_EQ(service.requestCount({"POST", u"/auth/passkey/register/verify"_s}), 1);
    const QJsonObject sent
        = QJsonDocument::fromJson(*service.lastBody({"POST", u"/auth/passkey/register/verify"_s})).object();
    // Compared as compact text, so a failure prints both credentials; the screen must pass on what
    // it got unchanged.
    EXPECT_EQ(QJsonDocument(sent.value(u"credential"_s).toObject()).toJson(QJsonDocument::Compact).toStdString(),
        QJsonDocument(credential).toJson(QJsonDocument::Compact).toStdString());
    // Only the beginning of the name is pinned; what follows the last separator is left open.
    EXPECT_TRUE(sent.value(u"name"_s).toString().startsWith(u"Mac14,2 \u00B7 iCloud \u00B7 "_s));
}
