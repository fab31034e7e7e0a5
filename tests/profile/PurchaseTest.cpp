// The price rules of the plans sheet and the purchase flow's store.
#include "ProfileFixture.h"
#include "screens/profile/PurchasePricing.h"

#include <gtest/gtest.h>
#include <limits>

using namespace tavik;
using namespace tavik::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Checks the pricing functions with tables of plain values, then the purchase flow's store inside
// the fixture's world. The functions follow the order in which a list of plans becomes text:
// plansForCurrency() picks the plans and the currency, displayPrice() the price of one plan in it,
// and formatPrice() its wording. The store's tests need the remote configuration, which decides
// whether the sheet may be up, and the virtual clock, which times the second reload after a
// payment.
PurchasePlan plan(const QString& id, QMap<QString, PurchasePlanPrice> prices,
    std::optional<QMap<QString, PurchasePersonalPrice>> personal = std::nullopt)
{
    PurchasePlan made;
    made.id = id;
    made.prices = std::move(prices);
    made.personal = std::move(personal);
    return made;
}

// Keeps the order of the plans, so comparing the result checks their sequence as well as their
// choice.
QStringList ids(const QList<PurchasePlan>& plans)
{
    QStringList result;
    for (const PurchasePlan& each : plans)
        result.append(each.id);
    return result;
}

} // namespace

TEST(PlanPrices, OffersThePlansPricedInTheCurrencyElseThoseInRoubles)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // In dollars only "both" qualifies: the others have no dollar price, a price of 0, a NaN, or
    // dollars in the personal prices alone. In roubles "nan-dollars" alone drops out, having no
    // rouble price.
    const QList<PurchasePlan> plans {
        plan(u"rub-only"_s, {{u"RUB"_s, {299, std::nullopt}}}),
        plan(u"both"_s, {{u"RUB"_s, {759, std::nullopt}}, {u"USD"_s, {9.99, std::nullopt}}}),
        plan(u"free-dollars"_s, {{u"RUB"_s, {100, std::nullopt}}, {u"USD"_s, {0, std::nullopt}}}),
        plan(u"nan-dollars"_s, {{u"USD"_s, {nan, std::nullopt}}}),
        plan(u"personal-only"_s, {{u"RUB"_s, {10, std::nullopt}}},
            QMap<QString, PurchasePersonalPrice> {{u"USD"_s, {1, std::nullopt}}}),
    };
    struct Case {
        QList<PurchasePlan> plans;
        QString asked;
        QStringList offered;
        QString currency;
    };
    // Roubles step in only when no plan fits the asked currency: one dollar plan is enough to keep
    // the first case in dollars, while "rub-only" by itself falls back. An empty list also reports
    // RUB, even when asked for USD.
    for (const auto& [given, asked, offered, currency] : {
             Case {plans, u"USD"_s, {u"both"_s}, u"USD"_s},
             Case {plans, u"RUB"_s, {u"rub-only"_s, u"both"_s, u"free-dollars"_s, u"personal-only"_s}, u"RUB"_s},
             Case {{plans[0]}, u"USD"_s, {u"rub-only"_s}, u"RUB"_s},
             Case {{}, u"USD"_s, {}, u"RUB"_s},
             Case {{}, u"RUB"_s, {}, u"RUB"_s},
             // Currency codes are the service's, exactly.
             Case {{plans[1]}, u"usd"_s, {u"both"_s}, u"RUB"_s},
         }) {
        const PlansForCurrency result = plansForCurrency(given, asked);
        EXPECT_EQ(ids(result.plans), offered) << asked.toStdString();
        EXPECT_EQ(result.currency, currency) << asked.toStdString();
    }
}

TEST(PlanPrices, ShowsThePersonalPriceWithTheRegularOneStruckThrough)
{
    struct Case {
        const char* what;
        PurchasePlan plan;
        // Empty when the plan has nothing to show in the currency.
        std::optional<double> price;
        std::optional<double> oldPrice;
        bool personal;
    };
    using Personal = QMap<QString, PurchasePersonalPrice>;
    // An old price shows only when higher: 259 over 199 does, 199 over 199 does not. A personal
    // price puts the regular one in its place, so 254.15 stands beside 299, and zero counts as a
    // personal price. At -1 it is ignored, and the regular 299 keeps its own old price of 399.
    // Without a regular rouble price the personal one shows nothing.
    for (const auto& [what, given, price, oldPrice, personal] :
        {
            Case {"regular with a higher old price", plan(u"a"_s, {{u"RUB"_s, {199, 259.0}}}), 199, 259.0, false},
            Case {
                "an old price that is not higher", plan(u"b"_s, {{u"RUB"_s, {199, 199.0}}}), 199, std::nullopt, false},
            Case {"a personal price",
                plan(u"c"_s, {{u"RUB"_s, {299, std::nullopt}}}, Personal {{u"RUB"_s, {254.15, 15.0}}}), 254.15, 299.0,
                true},
            Case {"a personal price of zero",
                plan(u"d"_s, {{u"RUB"_s, {299, std::nullopt}}}, Personal {{u"RUB"_s, {0, std::nullopt}}}), 0, 299.0,
                true},
            Case {"a negative personal price",
                plan(u"e"_s, {{u"RUB"_s, {299, 399.0}}}, Personal {{u"RUB"_s, {-1, std::nullopt}}}), 299, 399.0, false},
            Case {"a personal price without a regular one",
                plan(u"f"_s, {{u"USD"_s, {5, std::nullopt}}}, Personal {{u"RUB"_s, {1, std::nullopt}}}), std::nullopt,
                std::nullopt, false},
        }) {
        const std::optional<PurchaseDisplayPrice> shown = displayPrice(given, u"RUB"_s);
        // Has to stop the test on a mismatch, since `*price` is read below on the strength of it.
        ASSERT_EQ(shown.has_value(), price.has_value()) << what;
        if (!shown)
            continue;
        // Exact comparison of doubles works here because the amounts are picked, not calculated:
        // 254.15 goes in and comes out.
        EXPECT_EQ(shown->price, *price) << what;
        EXPECT_EQ(shown->oldPrice, oldPrice) << what;
        EXPECT_EQ(shown->isPersonal, personal) << what;
    }
}

TEST(PlanPrices, WritesAmountsWholeOrWithTwoDecimalsAndNeverFails)
{
    struct Case {
        double amount;
        QString currency;
        QString text;
    };
    // Converting infinity, NaN or 1e20 to a 64-bit integer is undefined behaviour in C++, so the
    // choice between whole and two-decimal text must not rest on a bare cast.
    const double infinity = std::numeric_limits<double>::infinity();
    // 199 stays whole while 199.5 gains a second decimal, and 1234567 gets no grouping. The dollar
    // sign goes in front, even of a minus; the other signs follow a space. Codes match exactly, so
    // "usd" is written with the rouble sign.
    for (const auto& [amount, currency, text] : {
             Case {199, u"RUB"_s, u"199 \u20BD"_s},
             Case {199.5, u"RUB"_s, u"199.50 \u20BD"_s},
             Case {4.99, u"USD"_s, u"$4.99"_s},
             Case {2990, u"KZT"_s, u"2990 \u20B8"_s},
             Case {1234567, u"RUB"_s, u"1234567 \u20BD"_s},
             Case {5, u"usd"_s, u"5 \u20BD"_s},
             Case {-3, u"USD"_s, u"$-3"_s},
             // Beyond the range of a 64-bit integer, and not finite: written, not failed.
             Case {1e20, u"RUB"_s, u"100000000000000000000 \u20BD"_s},
             Case {infinity, u"USD"_s, u"$inf"_s},
             Case {std::numeric_limits<double>::quiet_NaN(), u"USD"_s, u"$nan"_s},
         })
        EXPECT_EQ(formatPrice(amount, currency), text) << amount;
}

// gtest derives a class from this one for each TEST_F, which is how the test bodies reach the
// world's protected members.
class PurchaseFlow : public ::testing::Test, protected ProfileWorld { };

TEST_F(PurchaseFlow, PresentsOnlyWhileTheServiceAllowsPurchaseLinks)
{
    // Before the remote configuration has answered, nothing is allowed.
    drive(flow.presentAfterDelay());
    EXPECT_FALSE(flow.isPresented());

    signIn();
    ASSERT_TRUE(remoteConfig.externalPurchaseLinksEnabled());
    // The same call as before the sign-in; what differs is the configuration that signIn()
    // fetched.
    drive(flow.presentAfterDelay());
    EXPECT_TRUE(flow.isPresented());

    // The service turns the links off: the sheet goes.
    service.fail({"GET", u"/app-config"_s}, 500);
    // The reply is a 500, not a refusal in words: a refresh that fails withdraws the permission,
    // and the open sheet closes without a further call to the flow.
    drive(remoteConfig.refresh());
    EXPECT_FALSE(flow.isPresented());
}

TEST_F(PurchaseFlow, ReloadsTheProfileTwiceAfterAReturnFromThePaymentPage)
{
    flow.handleAppActivation();
    // Longer than the wait for the second reload measured below, so a late one would show up here.
    pass(10s);
    EXPECT_EQ(refreshes, 0) << "no visit, no reload";

    flow.setAwaitingPaymentReturn(true);
    flow.handleAppActivation();
    // Read with no time passed, so the first reload belongs to the activation itself.
    EXPECT_EQ(refreshes, 1);
    // Coming back again during the wait adds no reload of its own.
    flow.handleAppActivation();
    pass(7s);
    EXPECT_EQ(refreshes, 1);
    // Makes nine seconds in all since the return: the second reload falls after the seventh and no
    // later than the ninth.
    pass(2s);
    EXPECT_EQ(refreshes, 2);
    EXPECT_FALSE(flow.awaitingPaymentReturn());
}
