/*
 * Sells subscriptions from a fixed list of plans. An order is created for a signed-in account and
 * kept under a random token, and opening the payment page with that token settles it and extends
 * the subscription. An order holds only the account and the plan, so the amounts are worked out
 * when it is created and play no part in settling. Accounts without an active subscription get a
 * reduced price, by the same test in the plan list and in the order.
 */
#include "sandbox/service/Payments.h"

#include "sandbox/service/Secrets.h"

#include <QJsonArray>

#include <cmath>

namespace tavik::sandbox {

using namespace Qt::StringLiterals;

namespace {
// The share left after the 15 percent that plans() writes out as a number in two places; all three
// have to change together.
constexpr double personalShare = 0.85;

// Rounds to two decimals: 3.99 * 0.85 is 3.3915 and becomes 3.39.
double rounded(double price)
{
    return std::round(price * 100) / 100;
}
} // namespace

Payments::Payments(Accounts& accounts)
    : m_accounts(accounts)
{
    m_plans = {
        {u"month"_s, u"1 месяц"_s, u"1 month"_s, u"Все серверы и устройства"_s, u"All servers and devices"_s, 30, 299,
            3.99, 1790},
        {u"quarter"_s, u"3 месяца"_s, u"3 months"_s, u"Выгоднее на 15%"_s, u"Save 15%"_s, 90, 759, 9.99, 4490},
        {u"year"_s, u"12 месяцев"_s, u"12 months"_s, u"Лучшая цена"_s, u"Best price"_s, 365, 2490, 32.99, 14900},
    };
}

void Payments::addRoutes(Router& router)
{
    // Open: a signed-in user's token only adds personal prices, and a stale one is answered 401.
    router.add({"GET", u"/payments/plans"_s, Access::open, [this](Call& call) { return plans(call); }});
    router.add(
        {"POST", u"/payments/create-order"_s, Access::account, [this](Call& call) { return createOrder(call); }});
}

const Payments::Plan* Payments::plan(const QString& id) const
{
    for (const Plan& each : m_plans)
        if (each.id == id)
            return &each;
    return nullptr;
}

Reply Payments::plans(Call& call)
{
    const std::optional<QByteArray> authorization = call.request.header("Authorization");
    // No header means an anonymous caller, who sees the plain prices. A header that matches no
    // account is refused instead of being treated as anonymous.
    const Account* account = authorization ? m_accounts.byAuthorization(authorization) : nullptr;
    if (authorization && !account)
        reject(401, u"UNAUTHORIZED"_s, {u"Sign-in required"_s, u"Требуется вход"_s});
    const bool personal = account && !m_accounts.subscriptionActive(*account);
    QJsonArray list;
    for (const Plan& each : m_plans) {
        // old_price is sent only when it is above the price. The month in roubles has 299 * 1.3 =
        // 388.7, rounded to 389; dollars and tenge pass 0 and so have none.
        const auto price = [&](double value, double old) {
            QJsonObject object {{u"price"_s, value}};
            if (old > value)
                object.insert(u"old_price"_s, old);
            return object;
        };
        QJsonObject object {
            {u"id"_s, each.id},
            {u"name"_s, each.nameRu},
            {u"name_en"_s, each.nameEn},
            {u"description"_s, each.descriptionRu},
            {u"description_en"_s, each.descriptionEn},
            {u"days"_s, each.days},
            {u"prices"_s,
                QJsonObject {{u"RUB"_s, price(each.rub, std::round(each.rub * 1.3))}, {u"USD"_s, price(each.usd, 0)},
                    {u"KZT"_s, price(each.kzt, 0)}}},
        };
        if (personal) {
            QJsonObject prices;
            for (const auto& [currency, value] :
                {std::pair {u"RUB"_s, each.rub}, {u"USD"_s, each.usd}, {u"KZT"_s, each.kzt}})
                prices.insert(
                    currency, QJsonObject {{u"price"_s, rounded(value * personalShare)}, {u"discount"_s, 15}});
            object.insert(u"personal"_s, prices);
        }
        list.append(object);
    }
    QJsonObject payload {{u"plans"_s, list}};
    if (personal)
        payload.insert(u"personal_discount"_s,
            QJsonObject {{u"type"_s, u"percent"_s}, {u"value"_s, 15},
                {u"valid_until"_s, apiDate(account->createdAt.addDays(365))}});
    return okReply(payload);
}

Reply Payments::createOrder(Call& call)
{
    // The pointer is into m_plans and null for an unknown id; it is used below, which relies on
    // reject not returning.
    const Plan* chosen = plan(call.body.requiredText(u"plan_id"_s, 32));
    if (!chosen)
        reject(404, u"PLAN_NOT_FOUND"_s, {u"Plan not found"_s, u"Тариф не найден"_s}, u"plan_id"_s);
    // Upper case first, so "rub" is accepted as RUB.
    const QString currency = call.body.requiredText(u"currency"_s, 8).toUpper();
    if (currency != u"RUB"_s && currency != u"USD"_s && currency != u"KZT"_s)
        reject(400, u"UNSUPPORTED_CURRENCY"_s, {u"This currency is not supported"_s, u"Валюта не поддерживается"_s},
            u"currency"_s);
    // The same rule as the personal prices in plans(), so the order asks what the list showed:
    // 254.15 roubles for a month instead of 299. All three amounts are sent whichever currency was
    // chosen.
    const double share = m_accounts.subscriptionActive(*call.account) ? 1.0 : personalShare;
    const QString token = randomToken(24);
    m_orders.insert(token, {call.account->id, chosen->id});
    return okReply(
        {{u"order"_s,
             QJsonObject {{u"token"_s, token}, {u"currency"_s, currency},
                 {u"amount_rub"_s, rounded(chosen->rub * share)}, {u"amount_usd"_s, rounded(chosen->usd * share)},
                 {u"amount_kzt"_s, rounded(chosen->kzt * share)}}},
            {u"free"_s, false}});
}

bool Payments::settleOrder(const QString& orderToken)
{
    const auto found = m_orders.constFind(orderToken);
    if (found == m_orders.cend())
        return false;
    // Both lookups read the order through the iterator, so they have to come before the erase that
    // invalidates it.
    Account* account = m_accounts.byId(found->accountId);
    const Plan* paid = plan(found->planId);
    // The order is removed even when its account or plan is gone, so a token works at most once
    // and a second visit finds nothing to extend.
    m_orders.erase(found);
    if (!account || !paid)
        return false;
    account->plan = u"active"_s;
    m_accounts.extendSubscription(*account, paid->days);
    return true;
}

// Loading the page is itself the payment. The 404 page also answers an order whose account no
// longer exists.
Reply Payments::paymentPage(const QString& orderToken)
{
    if (!settleOrder(orderToken))
        return textReply(404, "<!doctype html><title>Tavik</title><p>This order is unknown or paid already.</p>\n",
            "text/html; charset=utf-8");
    return textReply(200, "<!doctype html><title>Tavik</title><p>Payment received. You can go back to the app.</p>\n",
        "text/html; charset=utf-8");
}

} // namespace tavik::sandbox
