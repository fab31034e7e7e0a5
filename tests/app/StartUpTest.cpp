/*
 * Checks what StartUp asks of the service when a window is shown, the application becomes active
 * or a sign-in arrives. Signed in, windowShown() and activations fetch the catalogue, and an
 * activation also emits refreshProfile; signed out, those requests are held back until signedIn()
 * is called with a session present. The tests judge this by the requests recorded in http.sent.
 */
#include "app/StartUp.h"

#include "AppFixture.h"
#include "support/ConsoleLines.h"

#include <QSignalSpy>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tavik::test {
namespace {

class Starting : public AppTest {
protected:
    // Counts over the whole log of requests, so a test that signs in first takes a count
    // beforehand and compares the difference.
    qsizetype catalogueFetches() const
    {
        return std::ranges::count_if(
            http.sent, [](const HttpRequest& request) { return request.url.path().endsWith(u"/servers/available"_s); });
    }
    StartUp startUp {{group, preferences, displayNames, catalogue, activity, notifications, keychain}};
};

TEST_F(Starting, ClearsTheOldKeysAndFetchesTheCatalogueEachTimeAWindowComesUp)
{
    signInAs(u"start@tavik.test"_s);
    const qsizetype before = catalogueFetches();
    preferences.set(u"ru_cidrs_v3"_s, u"10.0.0.0/8"_s);
    startUp.windowShown();
    pass(1s);
    EXPECT_FALSE(preferences.value(u"ru_cidrs_v3"_s).has_value());
    EXPECT_EQ(catalogueFetches(), before + 1);
}

TEST_F(Starting, EveryActivationRefreshesTheCatalogueAndTellsTheScreensAtOnce)
{
    signInAs(u"active@tavik.test"_s);
    const qsizetype before = catalogueFetches();
    QSignalSpy refreshProfile(&notifications, &Notifications::refreshProfile);
    activity.becomeActive();
    // Read before any pass(), which shows that the signal is emitted within becomeActive() itself.
    EXPECT_EQ(refreshProfile.size(), 1);
    activity.becomeActive();
    pass(1s);
    EXPECT_EQ(refreshProfile.size(), 2);
    // Two activations in a row give two fetches; they are not merged.
    EXPECT_EQ(catalogueFetches(), before + 2);
}

// Signed out (no token, or one that is blank), the start and the activations ask for nothing that needs a token;
// the catalogue goes out once the sign-in has come, and only once however often it waited.
TEST_F(Starting, SignedOutNothingThatNeedsATokenIsAskedForAndTheCatalogueWaitsForTheSignIn)
{
    for (const std::optional<QString>& token : {std::optional<QString>(), std::optional<QString>(u" "_s)}) {
        SCOPED_TRACE(token ? "a blank token" : "no token");
        // The round without a token has to come first, since the blank one stays in the keychain
        // afterwards.
        if (token)
            ASSERT_TRUE(keychain.save(*token, KeychainManager::kAuthToken));
        ConsoleLines console;
        QSignalSpy refreshProfile(&notifications, &Notifications::refreshProfile);
        // Only requests from this index on belong to the round.
        const qsizetype sent = http.sent.size();
        startUp.windowShown();
        activity.becomeActive();
        activity.becomeActive();
        pass(1s);
        EXPECT_EQ(refreshProfile.size(), 0);
        EXPECT_EQ(catalogueFetches(), 0);
        for (qsizetype i = sent; i < http.sent.size(); ++i)
            EXPECT_FALSE(http.sent[i].header("Authorization")) << http.sent[i].url.toString().toStdString();
        EXPECT_TRUE(console.lines.isEmpty()) << console.lines.join(u'\n').toStdString();
        // A sign-in event with no session yet sends nothing either.
        startUp.signedIn();
        pass(1s);
        EXPECT_EQ(catalogueFetches(), 0);
    }
    signInAs(u"later@tavik.test"_s);
    const qsizetype before = catalogueFetches();
    startUp.signedIn();
    startUp.signedIn();
    pass(1s);
    EXPECT_EQ(catalogueFetches(), before + 1);
}

} // namespace
} // namespace tavik::test
