/*
 * Exercises the model behind the application's root window: whether sign-in is shown, the offer to
 * move the application, the update prompt and the reconnect after an update. The usual order is to
 * arrange the fixture, call appeared(), let pass() run the work that follows and then read the
 * model. The update tests link offer(), which sets the release the service answers with, to the
 * preferences, where the pending build, the snooze and the last check are kept between checks.
 */
#include "AppFixture.h"
#include "base/Localization.h"
#include "system/UpdateSnooze.h"

#include <QSignalSpy>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tavik::test {
namespace {

class Root : public AppTest {
protected:
    // The service offers this build to the client's older one.
    void offer(qint64 build, bool required, QString notes = {})
    {
        sandbox::Release release;
        release.version = u"3.0.0"_s;
        release.build = build;
        release.required = required;
        release.notes = std::move(notes);
        service.misc().setRelease(release);
    }
    // Made at the first call, so that a test can set up the fixture before the model is
    // constructed; later calls return the same model.
    RootModel& root()
    {
        if (!m_root)
            m_root = std::make_unique<RootModel>(rootServices());
        return *m_root;
    }

private:
    std::unique_ptr<RootModel> m_root;
};

TEST_F(Root, ShowsSignInUntilATokenIsStoredAndReturnsToItWhenTheSessionEnds)
{
    EXPECT_FALSE(root().isAuthenticated());
    keychain.save(u""_s, u"authToken"_s);
    // The model from root() was made before the token was stored, so a second one plays the next
    // start.
    RootModel again(rootServices());
    EXPECT_TRUE(again.isAuthenticated());
    Q_EMIT notifications.userLoggedOut();
    EXPECT_FALSE(again.isAuthenticated());
}

TEST_F(Root, AtLaunchOffersTheMoveOnlyOutsideTheApplicationsFolder)
{
    location.installed = false;
    root().appeared();
    pass(1s);
    EXPECT_TRUE(root().showMoveToApplications());
    // The move fails here: the offer closes, the error stays until it is dismissed, and nothing is
    // relaunched.
    root().moveToApplicationsAction();
    EXPECT_FALSE(root().showMoveToApplications());
    EXPECT_EQ(root().moveError(), localized("move.error"));
    EXPECT_TRUE(relaunched.isEmpty());
    root().dismissMoveError();
    EXPECT_FALSE(root().hasMoveError());
}

TEST_F(Root, ShowsANewerBuildWithItsNotesAndSnoozesItForADay)
{
    // The spaces and the line break around the notes are there to be trimmed; the expected message
    // has a blank line and then the bare notes.
    offer(99, false, u"  Faster connects.\n "_s);
    root().appeared();
    pass(1s);
    ASSERT_TRUE(root().showUpdateBanner());
    EXPECT_EQ(root().updateMessage(), u"Version 3.0.0 is available\n\nFaster connects."_s);
    EXPECT_EQ(preferences.integer(kUpdatePendingBuild), 99);

    root().snoozeUpdateBanner();
    EXPECT_FALSE(root().showUpdateBanner());
    // An activation a day later asks again, and the snooze of that build has run out by then.
    activity.becomeActive();
    pass(1s);
    EXPECT_FALSE(root().showUpdateBanner()) << "asked again within a day";
    clock.advance(24h);
    activity.becomeActive();
    pass(1s);
    EXPECT_TRUE(root().showUpdateBanner());
}

TEST_F(Root, APromptPutAwayWithoutAnAnswerIsOfferedAgainAtTheNextCheck)
{
    offer(99, false);
    root().appeared();
    pass(1s);
    ASSERT_TRUE(root().showUpdateBanner());
    root().dismissUpdateBanner();
    EXPECT_FALSE(root().showUpdateBanner());
    // Unlike snoozeUpdateBanner(), dismissing stores no snooze for build 99, so the next
    // appeared() can show it again.
    EXPECT_FALSE(isUpdatePromptSnoozed(preferences, 99, clock.now()));
    root().appeared();
    pass(1s);
    EXPECT_TRUE(root().showUpdateBanner());

    // A required build cannot be put away.
    offer(100, true);
    root().appeared();
    pass(1s);
    root().dismissUpdateBanner();
    EXPECT_TRUE(root().showUpdateBanner());
}

TEST_F(Root, ARequiredBuildIsShownWhateverTheSnoozeSays)
{
    offer(99, true);
    // The snooze names the very build on offer and has 3600 seconds left, so only the required
    // flag can bring the banner up.
    preferences.set(kUpdateSnoozeBuild, qint64(99));
    preferences.set(kUpdateSnoozeUntil, double(clock.now().toSecsSinceEpoch() + 3600));
    root().appeared();
    pass(1s);
    EXPECT_TRUE(root().showUpdateBanner());
    EXPECT_TRUE(root().updateRequired());
}

TEST_F(Root, NothingNewIsNotShownButPausesTheChecksOfActivations)
{
    offer(1, false);
    root().appeared();
    pass(1s);
    EXPECT_FALSE(root().showUpdateBanner());
    const auto checks = [this] {
        return std::ranges::count_if(
            http.sent, [](const HttpRequest& request) { return request.url.path().endsWith(u"/version/check"_s); });
    };
    EXPECT_EQ(checks(), 1);
    activity.becomeActive();
    pass(1s);
    // Still one: the answered check keeps this early activation from sending another.
    EXPECT_EQ(checks(), 1);
}

TEST_F(Root, AFailedCheckStoresNothingSoTheNextActivationAsksAgain)
{
    http.handler = [](const HttpRequest&) { return HttpBehaviour::fail(URLError::notConnectedToInternet); };
    root().appeared();
    pass(20s);
    EXPECT_FALSE(preferences.number(kUpdateLastCheck).has_value());
}

TEST_F(Root, ReconnectsOnceAfterAnUpdateThatQuitWithTheTunnelUp)
{
    signInAs(u"update@tavik.test"_s);
    manager.start();
    manager.state().setConnectedServer(firstServer([](const Server& s) { return s.available; }));
    preferences.set(kUpdateReconnect, true);
    root().appeared();
    pass(10s);
    // The flag is removed, not set to false, so a later start finds nothing to act on.
    EXPECT_FALSE(preferences.boolean(kUpdateReconnect).has_value());
    EXPECT_EQ(manager.state().status(), VPNStatus::connected);
}

} // namespace
} // namespace tavik::test
