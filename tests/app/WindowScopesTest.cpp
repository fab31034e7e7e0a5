// The window's lifetimes: a sign-in screen that starts from nothing at each showing, an account whose objects are
// made at its sign-in and go at its sign-out, and what a screen still shows kept until that screen has gone.
#include "app/WindowScopes.h"

#include "AppFixture.h"
#include "app/AccountScope.h"
#include "base/Localization.h"
#include "screens/signin/GoogleSignInManager.h"
#include "screens/support/SupportAttachments.h"
#include "screens/support/SupportChatStore.h"
#include "support/FakeFileDialogs.h"
#include "support/FakeSignIn.h"

#include <QPointer>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tavik::test {
namespace {

// Runs the window's scopes over the fixture's fakes. open() builds the root and the scopes, whose
// makers call makeSignIn() or makeAccount() as the root's signed-in state requires; the tests then
// change that state through the root, the sign-in model or signOut() and watch the objects come
// and go.
class Lifetimes : public AppTest {
protected:
    Lifetimes() { manager.start(); }

    // The window's root and its scopes, as a start of the application makes them over what the keychain holds.
    WindowScopes& open()
    {
        // The root has to exist before the scopes: they are built on it, and makeSignIn() connects
        // to it.
        root = std::make_unique<RootModel>(rootServices());
        scopes = std::make_unique<WindowScopes>(
            *root, WindowScopes::Makers {[this] { return makeSignIn(); }, [this] { return makeAccount(); }});
        return *scopes;
    }
    std::unique_ptr<LoginModel> makeSignIn()
    {
        auto login = std::make_unique<LoginModel>(
            LoginModel::Services {api, keychain, identity, urlOpener, clock, preferences, passkeys, google, device});
        // This closes the loop of a sign-in: the model's signal changes the root, and the scopes
        // then put an account in the model's place. With the root as context, the connection ends
        // when either object goes.
        QObject::connect(login.get(), &LoginModel::authenticated, root.get(), [this] { root->setAuthenticated(true); });
        return login;
    }
    std::unique_ptr<AccountScope> makeAccount()
    {
        return std::make_unique<AccountScope>(
            AccountScope::Services {manager, access, api, remoteConfig, preferences, group, subscriptionCache,
                displayNames, catalogue, pings, activity, userNotifications, serverListRequest, supportChat,
                attachments, fileDialogs, urlOpener, log, device, notifications, clock},
            AccountScope::Settings {QUrl(u"https://t.me/tavik_support_bot"_s),
                {u"https://tavik.test/pay/"_s, u"https://tavik.test"_s}, {u"@relay.tavik.test"_s}, {}});
    }
    // The session ends as the service ends it.
    void signOut()
    {
        Q_EMIT notifications.userLoggedOut();
        pass(1s);
    }

    std::optional<Localization> localization {std::in_place, Language::english};
    FakePasskeyAuthenticator passkeys;
    FakeIdentityProviderClient identityProvider;
    GoogleSignInManager google {identityProvider, u"tavik-desktop"_s};
    FakeFileDialogs fileDialogs;
    // Declared before the attachments, whose directories lie inside it, and so removed after them.
    QTemporaryDir files;
    SupportChatStore supportChat {{api, log, userNotifications, notifications, clock}};
    SupportAttachments attachments {api, notifications, {files.filePath(u"images"_s), files.filePath(u"documents"_s)}};
    std::unique_ptr<RootModel> root;
    // Declared last so that it is destroyed first, while the root and the services its objects
    // refer to still exist.
    std::unique_ptr<WindowScopes> scopes;
};

TEST_F(Lifetimes, EachShowingOfTheSignInScreenStartsFromNothing)
{
    WindowScopes& made = open();
    ASSERT_FALSE(made.account());
    // A QPointer becomes null when its object is deleted, which is how these tests see the end of
    // a lifetime.
    QPointer<LoginModel> first = made.signIn();
    ASSERT_TRUE(first);
    // A registration that reaches the code step, with a code typed.
    first->toggleRegistrationMode();
    first->setEmail(u"first@tavik.test"_s);
    first->setPassword(u"Correct horse 42"_s);
    first->submitEmailForm();
    pass(2s);
    ASSERT_TRUE(first->showVerification());
    first->setVerificationCode(service.lastCodeFor(u"first@tavik.test"_s).value_or(QString()));
    first->confirmVerificationCode();
    pass(2s);
    ASSERT_TRUE(root->isAuthenticated());
    EXPECT_FALSE(made.signIn());
    EXPECT_TRUE(made.account());
    // The scopes have already let go of the model, but its deletion may come later through the
    // event loop.
    pass(100ms);
    EXPECT_FALSE(first) << "no screen shows it any more";
    signOut();

    LoginModel* next = made.signIn();
    ASSERT_TRUE(next);
    EXPECT_FALSE(next->showVerification());
    EXPECT_FALSE(next->isRegistering());
    // A null and an empty QString compare equal, so either counts as cleared.
    for (const QString& text : {next->email(), next->password(), next->verificationEmail(), next->verificationCode(),
             next->errorMessage(), next->verificationNotice()})
        EXPECT_EQ(text, QString());
}

TEST_F(Lifetimes, AnAccountsObjectsAreMadeAtItsSignInAndGoAtItsSignOut)
{
    // With the session stored before open(), the root starts signed in and an account is made
    // straight away.
    signInAs(u"first@tavik.test"_s);
    WindowScopes& made = open();
    ASSERT_FALSE(made.signIn());
    QPointer<AccountScope> first = made.account();
    ASSERT_TRUE(first);
    // The steps that follow leave marks across the account: a status, a sheet, an alert, another
    // tab and an open purchase. The reference must not be used after signOut(), which deletes the
    // account.
    ConnectionModel& connection = *first->connection();
    connection.appeared();
    pass(2s);
    ASSERT_EQ(connection.subscriptionStatus(), u"trial");
    connection.openServerSheet();
    Q_EMIT notifications.vpnConnectionFailed(u"serverUnreachable"_s, QString(), QString());
    ASSERT_EQ(connection.alert(), u"failure");
    first->shell()->selectTab(ShellModel::Profile);
    first->purchaseFlow()->present();

    signOut();
    EXPECT_FALSE(made.account());
    EXPECT_FALSE(first);
    // Preferences outlive the account object, so the cached status goes only if it is removed
    // explicitly.
    EXPECT_FALSE(preferences.string(ConnectionModel::kCachedSubscriptionStatus)) << "nor its cached status";

    // The next account, whose subscription has ended.
    signInAs(u"second@tavik.test"_s);
    service.accounts().setSubscription(u"second@tavik.test"_s, u"expired"_s, clock.now().addDays(-1));
    // The root was made before this session, so it is told of the sign-in directly.
    root->setAuthenticated(true);
    AccountScope* second = made.account();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->shell()->selectedTab(), ShellModel::Home);
    EXPECT_FALSE(second->purchaseFlow()->isPresented());
    ConnectionModel& next = *second->connection();
    // Read before appeared(), so that anything left over from the first account would show.
    EXPECT_FALSE(next.badgeShown());
    EXPECT_FALSE(next.serverSheetShown());
    EXPECT_EQ(next.alert(), u"");
    next.appeared();
    pass(2s);
    EXPECT_EQ(next.subscriptionStatus(), u"expired");
    EXPECT_EQ(next.badgeTone(), u"critical");
    next.pressPower();
    EXPECT_EQ(next.alert(), u"subscription") << "its own subscription decides";
    EXPECT_FALSE(next.subPromptIsNew());
}

TEST_F(Lifetimes, WhatAScreenShowsStaysUntilTheScreenHasGone)
{
    signInAs(u"first@tavik.test"_s);
    WindowScopes& made = open();
    QPointer<AccountScope> account = made.account();
    auto screen = std::make_unique<QObject>();
    // A bare QObject plays the screen; shownIn() ties the account's deletion to the destruction of
    // that object.
    made.shownIn(account, screen.get());
    signOut();
    EXPECT_FALSE(made.account());
    ASSERT_TRUE(account) << "the main window is still fading out";
    screen.reset();
    pass(100ms);
    EXPECT_FALSE(account);
    ASSERT_TRUE(made.signIn());
}

} // namespace
} // namespace tavik::test
