// What the plans sheet offers and how it writes prices: the plans that can be sold in a currency (falling back to
// roubles), the price to show for a plan with its struck-through old price and whether it is the user's own, and
// the price text. None of these fails: nothing to offer is an empty list, no price is none.
#pragma once

#include "models/Purchase.h"

#include <QList>
#include <QString>

#include <optional>

namespace tavik {

struct PurchaseDisplayPrice {
    double price = 0;
    // A higher price to show struck through beside it.
    std::optional<double> oldPrice;
    // The price is the user's personal one.
    bool isPersonal = false;
};

struct PlansForCurrency {
    QList<PurchasePlan> plans;
    QString currency;
};

// The plans with a positive price in the currency, in their order; when there are none, those priced in roubles.
PlansForCurrency plansForCurrency(const QList<PurchasePlan>& plans, const QString& currency);

// The price of the plan in the currency, when it has a regular one there: a personal price of zero or more wins.
std::optional<PurchaseDisplayPrice> displayPrice(const PurchasePlan& plan, const QString& currency);

// "$4.99", "199 ₽", "2990 ₸": whole amounts without decimals, others with two; no grouping. Amounts that are not
// finite are written as the C library writes them, never failing.
QString formatPrice(double amount, const QString& currency);

} // namespace tavik
