// The profile screen against the stand-in service: the account from its cache at once and offline, a reload when
// the service asks for one, the protocol picker, and a sign-out while connected that leaves nothing of the account.
#include "ProfileFixture.h"

#include <gtest/gtest.h>

using namespace tavik;
using namespace tavik::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

class Profile : public ::testing::Test, protected ProfileWorld {
protected:
    // A running total that includes the first load, so tests compare it with a count taken
    // earlier.
    int profileLoads() const { return service.requestCount({"GET", u"/user/profile"_s}); }
};

} // namespace

TEST_F(Profile, ShowsTheCachedAccountAtOnceAndKeepsItOffline)
{
    signIn();
    ProfileModel& first = makeProfile();
    first.appeared();
    ASSERT_TRUE(settle([&] { return first.hasUser() && !first.isLoading(); }));
    EXPECT_EQ(first.email(), email);
    EXPECT_FALSE(first.showsCachedProfile());
    // Held as a copy because the next makeProfile() destroys the model that `first` refers to.
    const QString title = first.subscriptionTitle();
    ASSERT_FALSE(title.isEmpty());

    // The next start, offline: the account is there before any reply, and stays when the reload fails.
    service.fail({"GET", u"/user/profile"_s}, 503);
    // No event loop turn comes between building this model and the two checks below, so the
    // account they see comes from what the first load stored.
    ProfileModel& next = makeProfile();
    EXPECT_TRUE(next.hasUser());
    EXPECT_EQ(next.email(), email);
    next.appeared();
    ASSERT_TRUE(settle([&] { return !next.isLoading(); }));
    EXPECT_TRUE(next.hasUser());
    EXPECT_TRUE(next.showsCachedProfile());
    EXPECT_EQ(next.subscriptionTitle(), title);
}

TEST_F(Profile, ReloadsWhenTheServiceAsksAndForgetsTheTelegramWaitOnceLinked)
{
    signIn();
    ProfileModel& screen = makeProfile();
    screen.appeared();
    ASSERT_TRUE(settle([&] { return screen.hasUser() && !screen.isLoading(); }));
    const int before = profileLoads();

    preferences.set(SignInMethodsModel::kLoginPendingTelegram, true);
    // Set on the service's side only; the screen can find the link, and drop the pending mark, no
    // earlier than its next load.
    account().telegramUsername = u"rabbit"_s;
    Q_EMIT notifications.refreshProfile();
    ASSERT_TRUE(settle([&] { return profileLoads() > before && !screen.isLoading(); }));
    // One signal costs exactly one request, not one for each thing that changed.
    EXPECT_EQ(profileLoads(), before + 1);
    EXPECT_FALSE(preferences.value(SignInMethodsModel::kLoginPendingTelegram).has_value());

    // Off screen, the profile hears nothing of it.
    screen.disappeared();
    Q_EMIT notifications.refreshProfile();
    // Gives an unwanted reload time to reach the service before the count is read again.
    pass(1s);
    EXPECT_EQ(profileLoads(), before + 1);
}

TEST_F(Profile, ThePickedProtocolIsTheSessionsAndOutOfRangeRowsChangeNothing)
{
    signIn();
    ProfileModel& screen = makeProfile();
    const QVariantList options = screen.protocolOptions();
    ASSERT_GE(options.size(), 2);
    EXPECT_TRUE(options.first().toMap().value(u"selected"_s).toBool());
    EXPECT_EQ(state.protocolPreference(), ProtocolPreference::automatic);

    screen.selectProtocol(1);
    EXPECT_EQ(state.protocolPreference(), ProtocolPreference::hysteria2);
    // Read back from the stored suite rather than from the session's state, which the line above
    // already covers.
    EXPECT_EQ(loadProtocolPreference(group.suite()), ProtocolPreference::hysteria2) << "kept for the next start";
    EXPECT_TRUE(screen.protocolOptions().at(1).toMap().value(u"selected"_s).toBool());
    // Just below the first row, just past the last, and far outside. The cast gives the list one
    // element type, which the braces need.
    for (int row : {-1, int(options.size()), 99}) {
        screen.selectProtocol(row);
        EXPECT_EQ(state.protocolPreference(), ProtocolPreference::hysteria2) << row;
    }

    screen.setAlwaysOn(true);
    EXPECT_TRUE(state.alwaysOnMode());
}

TEST_F(Profile, SigningOutWhileConnectedStopsTheTunnelAndLeavesNoCredential)
{
    signIn();
    state.setConnectedServer(firstServer([](const Server& server) { return !server.isMobileBypass(); }));
    drive(manager.connect());
    pass(2s);
    ASSERT_EQ(state.status(), VPNStatus::connected);
    ASSERT_TRUE(tunnel.saved);
    // Must hold something now, or finding it empty after the sign-out would prove nothing.
    ASSERT_FALSE(tunnel.saved->providerConfiguration.isEmpty());

    ProfileModel& screen = makeProfile();
    screen.appeared();
    ASSERT_TRUE(settle([&] { return screen.hasUser() && !screen.isLoading(); }));
    bool left = false;
    QObject::connect(&screen, &ProfileModel::signedOut, [&] { left = true; });
    // The question first; its cancel keeps everything.
    screen.askSignOut();
    EXPECT_TRUE(screen.showingSignOutAlert());
    screen.cancelSignOut();
    EXPECT_FALSE(screen.showingSignOutAlert());
    EXPECT_TRUE(signedIn());

    screen.askSignOut();
    screen.confirmSignOut();
    // A second press with no new question in between must not disturb the sign-out already begun.
    screen.confirmSignOut();
    // Waits for the signal and the tunnel together, so the test does not depend on which comes
    // first.
    ASSERT_TRUE(settle([&] { return left && tunnel.status() == TunnelStatus::disconnected; }));
    EXPECT_EQ(state.status(), VPNStatus::disconnected);
    EXPECT_FALSE(signedIn());
    EXPECT_FALSE(screen.hasUser());
    // The saved tunnel entry itself stays; only its provider configuration is emptied.
    ASSERT_TRUE(tunnel.saved);
    EXPECT_TRUE(tunnel.saved->providerConfiguration.isEmpty());
    EXPECT_FALSE(preferences.value(ProfileCache::kUser).has_value());
}

TEST_F(Profile, WritesTheDaysItShowsAsTheLocaleDoesWithoutAWeekday)
{
    signIn();
    // Noon UTC is still March 8 in local zones from twelve hours behind to eleven ahead.
    const QDateTime day(QDate(2030, 3, 8), QTime(12, 0), QTimeZone::utc());
    account().subscriptionEndsAt = day;
    sandbox::Passkey used;
    used.id = 7;
    used.name = u"Laptop"_s;
    used.createdAt = clock.now();
    used.lastUsedAt = day;
    account().passkeys.append(used);
    ProfileModel& screen = makeProfile();
    screen.appeared();
    ASSERT_TRUE(settle([&] { return !screen.passkeys().isEmpty() && !screen.isLoading(); }));
    screen.openSignInMethods();
    for (const auto& [locale, text] : {std::pair {QLocale(QLocale::English, QLocale::UnitedStates), u"March 8, 2030"_s},
             std::pair {QLocale(QLocale::Russian, QLocale::Russia), u"8 марта 2030 г."_s}}) {
        // Changed under the same screen with no reload, so the dates have to be written from the
        // locale at the time they are read.
        device.systemLocale = locale;
        // The sentence around the date comes from localized() on both sides; only the form of the
        // date is pinned.
        EXPECT_EQ(screen.subscriptionDetail(), localized("profile.sub_until").arg(text));
        EXPECT_EQ(screen.signInMethods()->passkeyRows().first().toMap().value(u"detail"_s).toString(),
            localized("profile.passkey_last_used").arg(text));
    }
}
