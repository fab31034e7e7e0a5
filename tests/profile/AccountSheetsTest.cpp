// The account's sheets against the stand-in service: deleting the account, a new address, the password. Each
// shows its success and a refusal, and a reply that only says it did not succeed is a refusal too.
#include "ProfileFixture.h"
#include "screens/profile/DeleteAccountModel.h"
#include "screens/profile/EmailManagementModel.h"
#include "screens/profile/PasswordSheetModel.h"

#include <gtest/gtest.h>

using namespace tavik;
using namespace tavik::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

class AccountSheets : public ::testing::Test, protected ProfileWorld {
protected:
    AccountSheets() { signIn(u"Sheets@Tavik.test"_s); }

    std::optional<User> currentUser()
    {
        return drive(api.request<ProfileResponse>(APIClient::get(u"/user/profile"_s))).user;
    }

    int completions = 0;
};

} // namespace

TEST_F(AccountSheets, DeletionNeedsTheAddressTypedAndAConfirmation)
{
    DeleteAccountModel sheet(api, clock, [this] { ++completions; });
    std::optional<User> user = currentUser();
    sheet.open(user);
    struct Case {
        QString typed;
        bool enables;
    };
    for (const auto& [typed, enables] : {Case {u""_s, false}, Case {u"  SHEETS@tavik.TEST \n"_s, true},
             Case {u"sheets@tavik.test"_s, true}, Case {u"sheets@ tavik.test"_s, false}})
        EXPECT_EQ((sheet.setTyped(typed), sheet.canDelete()), enables) << typed.toStdString();

    // An account without an address can never be deleted here.
    User anonymous = *user;
    anonymous.email.clear();
    sheet.open(anonymous);
    sheet.setTyped(u""_s);
    EXPECT_FALSE(sheet.canDelete());

    // What is lost: the days left when there is a full one.
    for (const auto& [left, days] : {std::pair {36h, true}, std::pair {20h, false}, std::pair {-24h, false}}) {
        user->subscriptionExpiresAt = clock.now().addSecs(std::chrono::seconds(left).count());
        sheet.open(user);
        EXPECT_EQ(sheet.subscriptionLossText().contains(u"1"_s), days) << sheet.subscriptionLossText().toStdString();
    }
}

TEST(DeleteAccountDays, CountsWholeDaysByTheCalendar)
{
    // A zone with clock changes: the day of the spring change has 23 hours, that of the autumn change 25.
    const QTimeZone berlin("Europe/Berlin");
    ASSERT_TRUE(berlin.isValid());
    const auto at = [&berlin](int month, int day, int hour, int minute = 0) {
        return QDateTime(QDate(2026, month, day), QTime(hour, minute), berlin);
    };
    struct Case {
        QDateTime from;
        QDateTime to;
        qint64 days;
    };
    for (const auto& [from, to, days] : {
             Case {at(3, 28, 12), at(3, 29, 12), 1},
             Case {at(10, 24, 12), at(10, 25, 11, 30), 0},
             Case {at(10, 24, 12), at(10, 25, 12), 1},
             Case {at(1, 10, 12), at(1, 11, 23, 59), 1},
             Case {at(1, 10, 23), at(1, 11, 1), 0},
             Case {at(1, 10, 12), at(2, 10, 12), 31},
             Case {at(1, 10, 12), at(1, 9, 13), 0},
             Case {at(1, 10, 12), at(1, 9, 12), -1},
         })
        EXPECT_EQ(DeleteAccountModel::calendarDaysBetween(from, to.toUTC(), berlin), days)
            << from.toString(Qt::ISODate).toStdString() << " to " << to.toString(Qt::ISODate).toStdString();
}

TEST_F(AccountSheets, DeletingSignsOutOnlyWhenTheServiceDeletedTheAccount)
{
    DeleteAccountModel sheet(api, clock, [this] { ++completions; });
    sheet.open(currentUser());
    sheet.setTyped(u"sheets@tavik.test"_s);

    // A refusal in a successful reply: the message shows, the account and the session stay.
    answerNext("DELETE", u"/auth/delete"_s, {{u"success"_s, false}, {u"message"_s, u"Сначала отмените подписку"_s}});
    sheet.requestDelete();
    EXPECT_TRUE(sheet.showFinalAlert());
    sheet.confirmDelete();
    ASSERT_TRUE(settle([&] { return !sheet.isDeleting(); }));
    EXPECT_EQ(sheet.errorText(), u"Сначала отмените подписку"_s);
    EXPECT_TRUE(sheet.shown());
    EXPECT_TRUE(signedIn());
    EXPECT_EQ(completions, 0);

    // A server failure: its text, the second replacing the first.
    service.fail({"DELETE", u"/auth/delete"_s}, 500, {}, 1);
    sheet.confirmDelete();
    ASSERT_TRUE(settle([&] { return !sheet.isDeleting(); }));
    EXPECT_NE(sheet.errorText(), u"Сначала отмените подписку"_s);
    EXPECT_TRUE(signedIn());

    // Closing the sheet does not stop a deletion that runs; the account goes and the session with it.
    sheet.confirmDelete();
    sheet.close();
    ASSERT_TRUE(settle([&] { return !sheet.isDeleting(); }));
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(signedIn());
    EXPECT_FALSE(preferences.data(ProfileCache::kUser).has_value());
    EXPECT_EQ(service.accounts().byEmail(u"sheets@tavik.test"_s), nullptr);
}

TEST_F(AccountSheets, AnAddressMovesWithTheCodeSentThere)
{
    // An account without a password, whose address the sheet moves without asking for one.
    email = u"google-user@tavik.test"_s;
    drive(api.loginWithGoogle(service.accounts().issueProviderToken(u"google"_s, email)));
    EmailManagementModel sheet(api, u"@relay.tavik.test"_s, [this] { ++completions; });
    sheet.open(currentUser());
    EXPECT_FALSE(sheet.isRelayAccount());
    EXPECT_EQ(sheet.currentEmail(), u"google-user@tavik.test"_s);
    for (const auto& [typed, valid] : {std::pair {u"a@b.c"_s, false}, std::pair {u"a@b.cd"_s, true},
             std::pair {u"ab.cdef"_s, false}, std::pair {u"ab@cdef"_s, false}, std::pair {u" a@b.c "_s, true}})
        EXPECT_EQ((sheet.setNewEmail(typed), sheet.isNewEmailValid()), valid) << typed.toStdString();

    // Taken already: the service's words, on the first step.
    sheet.setNewEmail(u"demo@tavik.test"_s);
    sheet.sendCode();
    ASSERT_TRUE(settle([&] { return !sheet.isLoading(); }));
    EXPECT_FALSE(sheet.showOTPStep());
    EXPECT_EQ(sheet.errorMessage(), u"This address is already taken"_s);

    // A reply that says it did not succeed is no code sent.
    sheet.setNewEmail(u"moved@tavik.test"_s);
    answerNext("POST", u"/auth/request-email-change"_s, {{u"success"_s, false}, {u"message"_s, u"Попробуйте позже"_s}});
    sheet.sendCode();
    ASSERT_TRUE(settle([&] { return !sheet.isLoading(); }));
    EXPECT_FALSE(sheet.showOTPStep());
    EXPECT_EQ(sheet.errorMessage(), u"Попробуйте позже"_s);

    sheet.sendCode();
    ASSERT_TRUE(settle([&] { return !sheet.isLoading(); }));
    ASSERT_TRUE(sheet.showOTPStep()) << sheet.errorMessage().toStdString();
    EXPECT_EQ(sheet.pendingEmail(), u"moved@tavik.test"_s);

    // A wrong code, then the right one; the sheet closes before the presenter reloads.
    sheet.setOtpCode(u"000000"_s);
    sheet.verifyCode();
    ASSERT_TRUE(settle([&] { return !sheet.isLoading(); }));
    EXPECT_FALSE(sheet.errorMessage().isEmpty());
    EXPECT_TRUE(sheet.shown());
    sheet.setOtpCode(service.lastCodeFor(u"moved@tavik.test"_s).value());
    sheet.verifyCode();
    ASSERT_TRUE(settle([&] { return !sheet.isLoading(); }));
    EXPECT_FALSE(sheet.shown());
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(currentUser()->email, u"moved@tavik.test"_s);
}

TEST_F(AccountSheets, ARelayAccountAddsItsFirstRealAddress)
{
    const QString relay = u"x7k2@relay.tavik.test"_s;
    service.accounts().create(relay, u"Relay pass 42"_s, true);
    signInWithPassword(relay, u"Relay pass 42"_s);
    EmailManagementModel sheet(api, u"@relay.tavik.test"_s, [this] { ++completions; });
    sheet.open(currentUser());
    EXPECT_TRUE(sheet.isRelayAccount());
    EXPECT_TRUE(sheet.currentEmail().isEmpty());
    EXPECT_EQ(sheet.titleText(), localized("profile.add_email"));

    sheet.setNewEmail(u"real@tavik.test"_s);
    sheet.sendCode();
    ASSERT_TRUE(settle([&] { return sheet.showOTPStep(); }));
    // A confirmation the service does not count as done keeps the sheet on the code.
    answerNext("POST", u"/auth/verify-add-email"_s, {{u"success"_s, false}, {u"message"_s, u"Код устарел"_s}});
    sheet.setOtpCode(service.lastCodeFor(u"real@tavik.test"_s).value());
    sheet.verifyCode();
    ASSERT_TRUE(settle([&] { return !sheet.isLoading(); }));
    EXPECT_EQ(sheet.errorMessage(), u"Код устарел"_s);
    EXPECT_EQ(completions, 0);

    sheet.verifyCode();
    ASSERT_TRUE(settle([&] { return !sheet.shown(); }));
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(currentUser()->email, u"real@tavik.test"_s);
}

TEST(PasswordStrength, ScoresLengthCapitalsAndDigits)
{
    ProfileWorld world;
    PasswordSheetModel sheet(world.api, [] { });
    sheet.open(false);
    struct Case {
        QString password;
        int score;
        QString tone;
    };
    for (const auto& [password, score, tone] : {
             Case {u""_s, 0, u"critical"_s},
             Case {u"abc"_s, 0, u"critical"_s},
             Case {u"abcdefghijk"_s, 1, u"critical"_s},
             Case {u"abcdefghijkl"_s, 2, u"pending"_s},
             Case {u"Abcdefg1"_s, 3, u"pending"_s},
             Case {u"Abcdefghijk1"_s, 4, u"positive"_s},
             // Capitals and symbols outside ASCII and the eight earn nothing.
             Case {u"Äbcdefgh"_s, 1, u"critical"_s},
             Case {u"abcdefg?"_s, 1, u"critical"_s},
             Case {u"abcdefg!"_s, 2, u"pending"_s},
         }) {
        SCOPED_TRACE(password.toStdString());
        sheet.setNewPassword(password);
        EXPECT_EQ(sheet.strengthScore(), score);
        EXPECT_EQ(sheet.strengthTone(), tone);
    }
}

TEST_F(AccountSheets, APasswordIsSetThenChangedWithTheCurrentOne)
{
    // An account made with a password starts in change mode; one without starts in set mode.
    PasswordSheetModel sheet(api, [this] { ++completions; });
    sheet.open(true);
    sheet.setNewPassword(u"Another horse 7"_s);
    sheet.setConfirmPassword(u"Another horse 8"_s);
    EXPECT_TRUE(sheet.showsMismatch());
    EXPECT_FALSE(sheet.canSave());
    sheet.setConfirmPassword(u"Another horse 7"_s);
    EXPECT_FALSE(sheet.canSave()) << "the current password is missing";

    sheet.setCurrentPassword(u"wrong password"_s);
    ASSERT_TRUE(sheet.canSave());
    sheet.save();
    ASSERT_TRUE(settle([&] { return !sheet.isLoading(); }));
    EXPECT_EQ(sheet.errorMessage(), u"The current password is wrong"_s);
    EXPECT_EQ(sheet.newPassword(), u"Another horse 7"_s) << "the typed texts stay";

    answerNext("POST", u"/auth/change-password"_s, {{u"success"_s, false}, {u"message"_s, u""_s}});
    sheet.setCurrentPassword(u"correct horse 42"_s);
    sheet.save();
    ASSERT_TRUE(settle([&] { return !sheet.isLoading(); }));
    EXPECT_EQ(sheet.errorMessage(), localized("profile.request_failed"));
    EXPECT_TRUE(sheet.shown());

    sheet.save();
    ASSERT_TRUE(settle([&] { return !sheet.shown(); }));
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(sheet.newPassword().isEmpty()) << "typed passwords go with the sheet";
    drive(api.login(u"sheets@tavik.test"_s, u"Another horse 7"_s));

    // Set mode asks for no current password, and the service refuses a second first password.
    sheet.open(false);
    sheet.setNewPassword(u"Third horse 99"_s);
    sheet.setConfirmPassword(u"Third horse 99"_s);
    EXPECT_TRUE(sheet.canSave());
    sheet.save();
    ASSERT_TRUE(settle([&] { return !sheet.isLoading(); }));
    EXPECT_EQ(sheet.errorMessage(), u"A password is already set; change it instead"_s);
}
