// Google and Apple over the identity provider client: configuring once, handing links over, and the client's
// outcomes mapped to the managers' own errors.
#include "screens/signin/AppleSignInManager.h"
#include "screens/signin/GoogleSignInManager.h"
#include "support/FakeSignIn.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

namespace tavik::test {
namespace {

using namespace Qt::StringLiterals;
using Provider = IdentityProviderClient::Provider;
using Authorization = IdentityProviderClient::Authorization;

// Puts both sign-in managers over one fake identity provider client and checks what comes back for
// each scripted outcome. A test pushes an outcome, runs signIn to its end and looks at the
// returned token or the thrown error. With no outcome pushed, the request stays pending until
// settleWaiting ends it, which is how two overlapping requests are staged. The client stands
// before the managers because members are built in order of declaration and both managers are
// built from it.
struct IdentityManagersTest : testing::Test {
    FakeIdentityProviderClient client;
    GoogleSignInManager google {client, u"google-client"_s};
    AppleSignInManager apple {client, u"apple-client"_s};
};

TEST_F(IdentityManagersTest, GoogleIsConfiguredOnceAndAnExistingConfigurationStays)
{
    google.configure();
    client.outcomes.push_back(Authorization {.idToken = u"token"_s});
    EXPECT_EQ(run(google.signIn({})), u"token"_s);
    // The sign-in runs after configure() and the total still stands at one, so a configuration
    // already in place is not set again.
    EXPECT_EQ(client.configurationsSet, 1);
    EXPECT_EQ(client.configuration(Provider::google)->clientID, u"google-client"_s);

    // A separate client is needed here, since the fixture's own already holds a Google
    // configuration by now.
    FakeIdentityProviderClient preset;
    preset.setConfiguration(Provider::google, {.clientID = u"set before"_s});
    GoogleSignInManager(preset, u"google-client"_s).configure();
    EXPECT_EQ(preset.configuration(Provider::google)->clientID, u"set before"_s);
}

TEST_F(IdentityManagersTest, GoogleHandsOnlyItsOwnLinksOver)
{
    client.ownLinks = {QUrl(u"http://127.0.0.1:48123/?code=1&state=2"_s)};
    EXPECT_TRUE(google.handle(client.ownLinks[0]));
    EXPECT_FALSE(google.handle(QUrl(u"tavikvpnapp://servers"_s)));
}

TEST_F(IdentityManagersTest, GoogleMapsTheClientsOutcomes)
{
    // An empty mapped says the manager has no code of its own for the outcome; passedOn is then
    // the code of the client's error, which has to arrive unchanged.
    struct Case {
        Scripted<Authorization> outcome;
        std::optional<GoogleSignInError::Code> mapped;
        qint64 passedOn = 0;
    };
    for (const auto& [outcome, mapped, passedOn] :
        {
            Case {FakeIdentityProviderClient::error(IdentityProviderClient::cancelled), GoogleSignInError::cancelled},
            Case {FakeIdentityProviderClient::error(IdentityProviderClient::noBrowser), GoogleSignInError::noPresenter},
            Case {Authorization {}, GoogleSignInError::noIdToken},
            Case {FakeIdentityProviderClient::error(IdentityProviderClient::invalidRedirect), {},
                IdentityProviderClient::invalidRedirect},
            Case {FakeIdentityProviderClient::error(IdentityProviderClient::notConfigured), {},
                IdentityProviderClient::notConfigured},
        }) {
        client.outcomes.push_back(outcome);
        try {
            run(google.signIn({}));
            ADD_FAILURE() << "signed in";
        } catch (const GoogleSignInError& error) {
            // An empty mapped equals no code, so an outcome that should have been passed on but
            // was turned into a Google error fails here too.
            EXPECT_EQ(error.code(), mapped);
            // A text starting like this would be the localization key itself shown in place of a
            // sentence.
            EXPECT_FALSE(error.description().startsWith(u"login."_s));
        } catch (const Error& error) {
            EXPECT_FALSE(mapped);
            EXPECT_EQ(error.code(), passedOn);
        }
    }
}

TEST_F(IdentityManagersTest, GoogleFailuresSpeakRussianInEveryLanguage)
{
    for (const auto& [code, text] : {
             std::pair {GoogleSignInError::notAvailable, u"Вход через Google недоступен в этой сборке"_s},
             std::pair {GoogleSignInError::noPresenter, u"Не удалось открыть окно входа Google"_s},
             std::pair {GoogleSignInError::noIdToken, u"Google не вернул токен входа"_s},
             std::pair {GoogleSignInError::cancelled, u"Вход отменён"_s},
         })
        EXPECT_EQ(GoogleSignInError(code).description(), text) << code;
}

TEST_F(IdentityManagersTest, AppleJoinsTheNamePartsThatArePresent)
{
    // The name parts and the full name are optional, so an absent value and an empty string remain
    // distinct: an empty family name gives "Ann" with no trailing space, and two absent parts give
    // no name at all, not an empty one.
    struct Case {
        std::optional<QString> given, family, full;
    };
    for (const auto& [given, family, full] : {
             Case {u"Ann"_s, u"Lee"_s, u"Ann Lee"_s},
             Case {u"Ann"_s, u""_s, u"Ann"_s},
             Case {std::nullopt, u"Lee"_s, u"Lee"_s},
             Case {std::nullopt, std::nullopt, std::nullopt},
         }) {
        client.outcomes.push_back(Authorization {.idToken = u"token"_s, .givenName = given, .familyName = family});
        const auto result = run(apple.signIn({}));
        EXPECT_EQ(result.identityToken, u"token"_s);
        EXPECT_EQ(result.fullName, full);
    }
    // Nothing in this test calls configure(), so signIn must have set the client ID itself.
    EXPECT_EQ(client.configuration(Provider::apple)->clientID, u"apple-client"_s);
}

TEST_F(IdentityManagersTest, ASecondAppleRequestFailsAtOnceAndLeavesTheFirstRunning)
{
    // The task is not awaited yet, but signIn has to get as far as the client's request on its
    // own; otherwise the second call would find nothing running.
    auto first = apple.signIn({});
    ASSERT_TRUE(client.isWaiting());
    try {
        run(apple.signIn({}));
        ADD_FAILURE() << "a second request ran";
    } catch (const AppleSignInError& error) {
        EXPECT_EQ(error.code(), AppleSignInError::failed);
        EXPECT_EQ(error.description(), u"Вход уже выполняется"_s) << "the same in every language";
    }
    // The refusal comes before the client is asked, so its record holds the first request alone.
    EXPECT_EQ(client.requests.size(), 1);
    client.settleWaiting(Authorization {.idToken = u"token"_s});
    EXPECT_EQ(run(std::move(first)).identityToken, u"token"_s);
}

TEST_F(IdentityManagersTest, AppleMapsFailuresAndAcceptsANewRequestAfterEach)
{
    // An empty text leaves the description unchecked for that row.
    struct Case {
        Scripted<Authorization> outcome;
        AppleSignInError::Code code;
        QString text;
    };
    for (const auto& [outcome, code, text] : {
             Case {FakeIdentityProviderClient::error(IdentityProviderClient::cancelled), AppleSignInError::cancelled,
                 u"Sign-in cancelled"_s},
             Case {Authorization {}, AppleSignInError::noToken, {}},
             Case {FakeIdentityProviderClient::error(IdentityProviderClient::network, u"No network"_s),
                 AppleSignInError::failed, u"No network"_s},
         }) {
        client.outcomes.push_back(outcome);
        try {
            run(apple.signIn({}));
            ADD_FAILURE() << "signed in";
        } catch (const AppleSignInError& error) {
            EXPECT_EQ(error.code(), code);
            if (!text.isEmpty())
                EXPECT_EQ(error.description(), text);
        }
        // The running mark has to fall on failure as well. If it stayed after the second row, the
        // third would be refused as already running: its code, failed, would still match, and just
        // the text "No network" would tell the two apart.
        EXPECT_FALSE(apple.isRunning());
    }
}

} // namespace
} // namespace tavik::test
