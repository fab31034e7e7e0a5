/*
 * Chooses the plans to offer, the price to show for one of them and the text of that price.
 * plansForCurrency returns the currency it settled on beside the plans; displayPrice and
 * formatPrice suit those plans only when given that one. Nothing is kept between calls.
 */
#include "screens/profile/PurchasePricing.h"

#include <cmath>

namespace tavik {

using namespace Qt::StringLiterals;

namespace {

bool offeredIn(const PurchasePlan& plan, const QString& currency)
{
    if (!plan.prices)
        return false;
    const auto entry = plan.prices->constFind(currency);
    // A price that is not a number is not greater than zero either.
    return entry != plan.prices->cend() && entry->price > 0;
}

QList<PurchasePlan> offered(const QList<PurchasePlan>& plans, const QString& currency)
{
    QList<PurchasePlan> kept;
    for (const PurchasePlan& plan : plans)
        if (offeredIn(plan, currency))
            kept.append(plan);
    return kept;
}

QString number(double amount)
{
    if (std::isfinite(amount) && amount == std::nearbyint(amount)) {
        // Written out in full, also beyond the range of a 64-bit integer; a negative zero is a zero.
        return amount == 0 ? u"0"_s : QString::number(amount, 'f', 0);
    }
    // 4.99 stays "4.99" and 199.0 has already left as "199", but 199.999 is no whole number and so
    // is rounded here to "200.00".
    return QString::asprintf("%.2f", amount);
}

} // namespace

PlansForCurrency plansForCurrency(const QList<PurchasePlan>& plans, const QString& currency)
{
    const QString roubles = u"RUB"_s;
    QList<PurchasePlan> kept = offered(plans, currency);
    // With only rouble prices, a request for USD falls through and comes back with RUB. A request
    // for RUB ends here even when empty, since a second search would find the same nothing.
    if (!kept.isEmpty() || currency == roubles)
        return {kept, currency};
    return {offered(plans, roubles), roubles};
}

std::optional<PurchaseDisplayPrice> displayPrice(const PurchasePlan& plan, const QString& currency)
{
    if (!plan.prices)
        return std::nullopt;
    const auto regular = plan.prices->constFind(currency);
    if (regular == plan.prices->cend())
        return std::nullopt;
    if (plan.personal) {
        const auto personal = plan.personal->constFind(currency);
        if (personal != plan.personal->cend() && personal->price >= 0) {
            std::optional<double> old;
            // With a regular price of 500, a personal 300 shows 500 struck through; a personal 600
            // is still the one returned, without an old price.
            if (regular->price > personal->price)
                old = regular->price;
            return PurchaseDisplayPrice {personal->price, old, true};
        }
    }
    std::optional<double> old;
    if (regular->oldPrice && *regular->oldPrice > regular->price)
        old = regular->oldPrice;
    return PurchaseDisplayPrice {regular->price, old, false};
}

QString formatPrice(double amount, const QString& currency)
{
    if (currency == u"USD")
        return u"$"_s + number(amount);
    if (currency == u"KZT")
        return number(amount) + u" \u20B8"_s;
    return number(amount) + u" \u20BD"_s;
}

} // namespace tavik
