// The plans sheet against the stand-in service: the plans in the user's currency, an order and its payment page,
// the return that reloads the profile, and a connect with the subscription bought; and each way an order fails.
#include "ProfileFixture.h"

#include <QJsonArray>

#include <algorithm>
#include <gtest/gtest.h>

using namespace tavik;
using namespace tavik::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

class PlanPicker : public ::testing::Test, protected ProfileWorld {
protected:
    // The sheet as the user opens it: up, with its plans loaded.
    PlanPickerModel& openSheet()
    {
        PlanPickerModel& sheet = makePlans();
        flow.present();
        sheet.appeared();
        EXPECT_TRUE(settle([&] { return sheet.phase() != u"loading"; }));
        return sheet;
    }
    int orders() const { return service.requestCount({"POST", u"/payments/create-order"_s}); }
};

} // namespace

TEST_F(PlanPicker, AnAccountWithoutASubscriptionBuysOneOnThePaymentPageAndConnects)
{
    signInWithPassword(u"expired@tavik.test"_s, service.accounts().seededPassword(u"expired@tavik.test"_s).value());
    state.setConnectedServer(firstServer([](const Server& server) { return !server.isMobileBypass(); }));
    drive(manager.connect());
    pass(2s);
    ASSERT_NE(state.status(), VPNStatus::connected) << "the subscription has run out";

    PlanPickerModel& sheet = openSheet();
    ASSERT_EQ(sheet.phase(), u"plans"_s);
    EXPECT_EQ(sheet.currency(), u"USD"_s);
    // An account whose subscription ran out is offered its personal price, with the regular one beside it.
    const QVariantMap month = sheet.plans().first().toMap();
    EXPECT_EQ(month.value(u"name"_s).toString(), u"1 month"_s);
    EXPECT_EQ(month.value(u"description"_s).toString(), u"All servers and devices"_s);
    EXPECT_TRUE(month.value(u"personal"_s).toBool());
    EXPECT_EQ(month.value(u"price"_s).toString(), u"$3.39"_s);
    EXPECT_EQ(month.value(u"oldPrice"_s).toString(), u"$3.99"_s);

    // Two presses make one order; its page opens and the sheet closes.
    sheet.choose(0);
    sheet.choose(0);
    ASSERT_TRUE(settle([&] { return !urls.opened.isEmpty(); }));
    EXPECT_EQ(orders(), 1);
    const QUrl page = urls.opened.first();
    EXPECT_TRUE(page.toString().startsWith(u"https://tavik.test/pay/"_s));
    EXPECT_FALSE(flow.isPresented());
    EXPECT_TRUE(flow.awaitingPaymentReturn());

    // The browser pays the order; back in the application, the profile reloads and the subscription is there.
    EXPECT_EQ(visit(page).status, 200);
    EXPECT_EQ(visit(page).status, 404) << "an order is paid once";
    flow.handleAppActivation();
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(service.accounts().subscriptionActive(account()));
    pass(9s);
    EXPECT_EQ(refreshes, 2);

    drive(manager.connect());
    pass(2s);
    EXPECT_EQ(state.status(), VPNStatus::connected);
}

TEST_F(PlanPicker, AsksBeforeAPaymentWhoseAmountDiffersFromThePriceShown)
{
    signIn();
    PlanPickerModel& sheet = openSheet();
    ASSERT_EQ(sheet.phase(), u"plans"_s);
    // A trial account sees the regular price; the service's order asks for more.
    answerNext("POST", u"/payments/create-order"_s,
        {{u"success"_s, true},
            {u"order"_s,
                QJsonObject {{u"token"_s, u"tok 1?"_s}, {u"currency"_s, u"usd"_s}, {u"amount_usd"_s, u"4.49"_s}}},
            {u"free"_s, false}});
    sheet.choose(0);
    ASSERT_TRUE(settle([&] { return sheet.priceChangeShown(); }));
    EXPECT_TRUE(sheet.priceChangeMessage().contains(u"$4.49"_s)) << sheet.priceChangeMessage().toStdString();
    EXPECT_TRUE(urls.opened.isEmpty());
    const QList<LogEntry> entries = log.readEntries();
    EXPECT_TRUE(std::any_of(entries.cbegin(), entries.cend(), [](const LogEntry& entry) {
        return entry.msg.contains(u"differs from"_s);
    })) << "the mismatch is in the event log";

    sheet.acceptPriceChange();
    ASSERT_EQ(urls.opened.size(), 1);
    // The token is a path segment of the page, whatever it holds.
    EXPECT_EQ(urls.opened.first().toString(QUrl::FullyEncoded), u"https://tavik.test/pay/tok%201%3F"_s);
    EXPECT_TRUE(flow.awaitingPaymentReturn());
}

TEST_F(PlanPicker, AsksAboutAChangedAmountInTheCurrencyOfTheList)
{
    device.systemLocale = QLocale(QLocale::Russian, QLocale::Russia);
    signIn();
    PlanPickerModel& sheet = openSheet();
    ASSERT_EQ(sheet.currency(), u"RUB"_s);
    const QString shown = sheet.plans().first().toMap().value(u"price"_s).toString();
    ASSERT_TRUE(shown.endsWith(u" ₽"_s)) << shown.toStdString();

    // An order written in dollars that carries its rouble total too: weighed and told in roubles.
    answerNext("POST", u"/payments/create-order"_s,
        {{u"success"_s, true},
            {u"order"_s,
                QJsonObject {
                    {u"token"_s, u"t1"_s}, {u"currency"_s, u"USD"_s}, {u"amount_usd"_s, 4.49}, {u"amount_rub"_s, 349}}},
            {u"free"_s, false}});
    sheet.choose(0);
    ASSERT_TRUE(settle([&] { return sheet.priceChangeShown(); }));
    EXPECT_TRUE(sheet.priceChangeMessage().contains(u"349 ₽"_s)) << sheet.priceChangeMessage().toStdString();
    EXPECT_FALSE(sheet.priceChangeMessage().contains(u'$')) << sheet.priceChangeMessage().toStdString();
    sheet.declinePriceChange();

    // The same order at the rouble price shown is no change at all, whatever its dollar total.
    const double price = shown.chopped(2).toDouble();
    answerNext("POST", u"/payments/create-order"_s,
        {{u"success"_s, true},
            {u"order"_s,
                QJsonObject {{u"token"_s, u"t2"_s}, {u"currency"_s, u"USD"_s}, {u"amount_usd"_s, 4.49},
                    {u"amount_rub"_s, price}}},
            {u"free"_s, false}});
    sheet.choose(0);
    ASSERT_TRUE(settle([&] { return !urls.opened.isEmpty(); }));
    EXPECT_FALSE(sheet.priceChangeShown());

    // Only an order with no rouble total is told in its own currency, the one it will be paid in.
    PlanPickerModel& again = openSheet();
    answerNext("POST", u"/payments/create-order"_s,
        {{u"success"_s, true},
            {u"order"_s, QJsonObject {{u"token"_s, u"t3"_s}, {u"currency"_s, u"USD"_s}, {u"amount_usd"_s, 4.49}}},
            {u"free"_s, false}});
    again.choose(0);
    ASSERT_TRUE(settle([&] { return again.priceChangeShown(); }));
    EXPECT_TRUE(again.priceChangeMessage().contains(u"$4.49"_s)) << again.priceChangeMessage().toStdString();
}

TEST_F(PlanPicker, AFreeOrderReloadsTheProfileWithoutAPaymentPage)
{
    signIn();
    PlanPickerModel& sheet = openSheet();
    answerNext("POST", u"/payments/create-order"_s, {{u"success"_s, true}, {u"free"_s, true}});
    sheet.choose(1);
    ASSERT_TRUE(settle([&] { return !flow.isPresented(); }));
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(urls.opened.isEmpty());
    EXPECT_FALSE(flow.awaitingPaymentReturn());
}

TEST_F(PlanPicker, AFailedOrderIsToldAndTheSheetStays)
{
    signIn();
    PlanPickerModel& sheet = openSheet();
    struct Case {
        const char* what;
        std::function<void()> arrange;
    };
    for (const auto& [what, arrange] : {
             Case {"refused", [&] { service.fail({"POST", u"/payments/create-order"_s}, 404, {}, 1); }},
             Case {"success false", [&] { answerNext("POST", u"/payments/create-order"_s, {{u"success"_s, false}}); }},
             Case {"no token",
                 [&] {
                     answerNext("POST", u"/payments/create-order"_s,
                         {{u"success"_s, true}, {u"order"_s, QJsonObject {{u"token"_s, u"  \n"_s}}}});
                 }},
         }) {
        arrange();
        sheet.choose(0);
        ASSERT_TRUE(settle([&] { return sheet.orderErrorShown(); })) << what;
        EXPECT_FALSE(sheet.isOrdering()) << what;
        EXPECT_TRUE(flow.isPresented()) << what;
        EXPECT_TRUE(urls.opened.isEmpty()) << what;
        EXPECT_FALSE(flow.awaitingPaymentReturn()) << what;
        sheet.dismissOrderError();
    }
}

TEST_F(PlanPicker, ShowsTheLoadFailureAndTheSitesPricingWhenThereIsNothingToSell)
{
    signIn();
    service.fail({"GET", u"/payments/plans"_s}, 500);
    PlanPickerModel& sheet = openSheet();
    EXPECT_EQ(sheet.phase(), u"failed"_s);
    EXPECT_FALSE(sheet.failureText().isEmpty());

    service.clearFaults();
    answerNext("GET", u"/payments/plans"_s, {{u"success"_s, true}, {u"plans"_s, QJsonArray {}}});
    sheet.retry();
    ASSERT_TRUE(settle([&] { return sheet.phase() != u"loading"; }));
    EXPECT_EQ(sheet.phase(), u"empty"_s);
    sheet.openSite();
    ASSERT_EQ(urls.opened.size(), 1);
    EXPECT_EQ(urls.opened.first(), QUrl(u"https://tavik.test/#pricing"_s));
    EXPECT_FALSE(flow.isPresented());
}

TEST_F(PlanPicker, ARussianInterfaceBuysInRoubles)
{
    device.systemLocale = QLocale(QLocale::Russian, QLocale::Russia);
    signIn();
    PlanPickerModel& sheet = openSheet();
    EXPECT_EQ(sheet.currency(), u"RUB"_s);
    const QVariantMap month = sheet.plans().first().toMap();
    EXPECT_EQ(month.value(u"name"_s).toString(), u"1 месяц"_s);
    EXPECT_EQ(month.value(u"price"_s).toString(), u"299 \u20BD"_s);
    EXPECT_EQ(month.value(u"oldPrice"_s).toString(), u"389 \u20BD"_s);
}
