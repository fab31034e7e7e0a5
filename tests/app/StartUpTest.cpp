#include "app/StartUp.h"

#include "AppFixture.h"

#include <QSignalSpy>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tavik::test {
namespace {

class Starting : public AppTest {
protected:
    qsizetype catalogueFetches() const
    {
        return std::ranges::count_if(
            http.sent, [](const HttpRequest& request) { return request.url.path().endsWith(u"/servers/available"_s); });
    }
    StartUp startUp {{group, preferences, displayNames, catalogue, activity, notifications}};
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
    EXPECT_EQ(refreshProfile.size(), 1);
    activity.becomeActive();
    pass(1s);
    EXPECT_EQ(refreshProfile.size(), 2);
    EXPECT_EQ(catalogueFetches(), before + 2);
}

} // namespace
} // namespace tavik::test
