/*
 * Loads the purchase plans, shows them as rows and takes one through an order to the payment page.
 * appeared starts load, which sets the plans and their currency together; choose starts order,
 * which ends in an error text, a finished free order, a question about a changed price, or
 * openPayment. A payment page waiting on that question is held in m_pendingPayment until it is
 * accepted, declined or dropped by close. Loads and orders run in separate task scopes, so
 * reloading the list does not cancel an order.
 */
#include "screens/profile/PlanPickerModel.h"

#include "api/APIClient.h"
#include "api/APIError.h"
#include "base/Localization.h"
#include "base/Notifications.h"
#include "models/LogStore.h"
#include "platform/DeviceFacts.h"
#include "platform/UrlOpener.h"
#include "screens/profile/PurchaseFlowStore.h"
#include "screens/profile/PurchasePricing.h"

#include <QVariantMap>

#include <cmath>

namespace tavik {

using namespace Qt::StringLiterals;

namespace {

// Amounts are in whole cents at most; anything smaller is how floating point writes them.
bool sameAmount(double a, double b)
{
    // Half a cent: 9.99 and 9.990001 are the same amount, 9.99 and 10.00 are not.
    return std::abs(a - b) < 0.005;
}

QString errorText(const std::exception& error)
{
    if (const auto* api = dynamic_cast<const APIError*>(&error))
        return api->errorDescription();
    return localized("purchase.order_failed");
}

} // namespace

// preferredCurrency reads m_services through english, so m_services must stay declared ahead of
// m_currency in the class; members are initialized in the order of their declaration.
PlanPickerModel::PlanPickerModel(Services services, Addresses addresses, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_addresses(std::move(addresses))
    , m_currency(preferredCurrency())
{
    // Signed out, there is nobody left to buy for.
    QObject::connect(&services.notifications, &Notifications::userLoggedOut, this, [this] { close(); });
}

PlanPickerModel::~PlanPickerModel() = default;

bool PlanPickerModel::english() const
{
    // Two choices only: any language other than Russian gets the English texts and, through
    // preferredCurrency, US dollars.
    return languageFor(m_services.device.locale()) != Language::russian;
}

QString PlanPickerModel::preferredCurrency() const
{
    return english() ? u"USD"_s : u"RUB"_s;
}

QString PlanPickerModel::phase() const
{
    switch (m_phase) {
    case Phase::loading:
        return u"loading"_s;
    case Phase::failed:
        return u"failed"_s;
    case Phase::loaded:
        break;
    }
    // An empty list counts as "empty" only after a load has succeeded; while loading or after a
    // failure the phase says so, whatever m_plans still holds.
    return m_plans.isEmpty() ? u"empty"_s : u"plans"_s;
}

QVariantList PlanPickerModel::plans() const
{
    const bool inEnglish = english();
    QVariantList rows;
    for (const PurchasePlan& plan : m_plans) {
        // A plan may have no price to show in this currency. It keeps its row, with empty price
        // texts and personal false.
        const std::optional<PurchaseDisplayPrice> price = displayPrice(plan, m_currency);
        const std::optional<QString>& preferredName = inEnglish ? plan.nameEn : plan.name;
        // The name in the user's language, else the one in the other language, else the plan's id,
        // so that a row has something to show even when both names are missing.
        const QString name = preferredName.value_or(plan.name.value_or(plan.nameEn.value_or(plan.id)));
        rows.append(QVariantMap {
            {u"id"_s, plan.id},
            {u"name"_s, name},
            {u"description"_s, plan.descriptionText(inEnglish).value_or(QString())},
            {u"price"_s, price ? formatPrice(price->price, m_currency) : QString()},
            {u"oldPrice"_s, price && price->oldPrice ? formatPrice(*price->oldPrice, m_currency) : QString()},
            {u"personal"_s, price && price->isPersonal},
            {u"ordering"_s, m_orderingPlan == plan.id},
        });
    }
    return rows;
}

void PlanPickerModel::appeared()
{
    // Ends a load still under way, so that a slow older reply does not compete with the new one
    // for the plans and the phase.
    m_loads.cancelAll();
    m_loads.spawn(u"plans"_s, [this](std::stop_token stop) { return load(std::move(stop)); });
}

void PlanPickerModel::retry()
{
    appeared();
}

Task<> PlanPickerModel::load(std::stop_token stop)
{
    m_phase = Phase::loading;
    Q_EMIT changed();
    const QString preferred = preferredCurrency();
    try {
        const APIClient::Plans fetched = co_await m_services.api.fetchPaymentPlans(stop);
        // A reply that reports no success is thrown to join the failures below, so both end in the
        // failed phase with a text.
        if (!fetched.reply.success)
            throw APIError::server(localized("purchase.load_failed"));
        // The currency that comes back with the plans is the one to keep, not the preferred one:
        // rows are priced and orders placed in m_currency, so it has to match the plans stored
        // beside it.
        PlansForCurrency offered = plansForCurrency(fetched.reply.plans.value_or(QList<PurchasePlan>()), preferred);
        m_plans = std::move(offered.plans);
        m_currency = std::move(offered.currency);
        m_phase = Phase::loaded;
    } catch (const Cancelled&) {
        // The phase is left alone and nothing is signalled, because a newer load started by
        // appeared may own the phase by now.
        throw;
    } catch (const APIError& error) {
        m_failureText = error.errorDescription();
        m_phase = Phase::failed;
    } catch (const std::exception&) {
        m_failureText = localized("purchase.load_failed");
        m_phase = Phase::failed;
    }
    Q_EMIT changed();
}

void PlanPickerModel::choose(int row)
{
    if (isOrdering() || row < 0 || row >= m_plans.size())
        return;
    // The id and not the row goes to the order, since a reload can change what stands at that row.
    const QString id = m_plans.at(row).id;
    // Marked before the request leaves, so that a second press finds an order under way.
    m_orderingPlan = id;
    Q_EMIT changed();
    m_orders.spawn(u"order"_s, [this, id](std::stop_token stop) { return order(id, std::move(stop)); });
}

Task<> PlanPickerModel::order(QString planId, std::stop_token stop)
{
    m_orderingPlan = planId;
    Q_EMIT changed();
    const auto plan
        = std::find_if(m_plans.cbegin(), m_plans.cend(), [&](const PurchasePlan& each) { return each.id == planId; });
    // The price the user saw is worked out before the request. During the wait a reload can
    // replace m_plans and m_currency, so after it only the copies are used, not the plan iterator.
    const std::optional<PurchaseDisplayPrice> shown
        = plan != m_plans.cend() ? displayPrice(*plan, m_currency) : std::nullopt;
    const QString currency = m_currency;
    try {
        const PurchaseOrderResponse reply = co_await m_services.api.createPaymentOrder(planId, currency, stop);
        // The mark is taken off as soon as the reply is in, ahead of the branches below, so that
        // another plan can be chosen however this order ends. The view hears of it from the signal
        // that each branch leads to.
        m_orderingPlan.reset();
        if (!reply.success) {
            failOrder(localized("purchase.order_failed"));
            co_return;
        }
        if (reply.free.value_or(false)) {
            // Nothing to pay: the subscription is there already, and the screens reload it.
            Q_EMIT m_services.notifications.refreshProfile();
            close();
            co_return;
        }
        const PurchaseOrderInfo info = reply.order.value_or(PurchaseOrderInfo());
        // A missing order or token becomes an empty token; when no page can be made of what came,
        // the order fails here instead of opening a browser.
        const std::optional<QUrl> page = payURL(info.token.value_or(QString()), m_addresses.paymentPage);
        if (!page) {
            failOrder(localized("purchase.order_failed"));
            co_return;
        }
        // The order is weighed, and its amount told, in the currency of the list it was chosen from whenever the
        // order carries that amount too; only an order with no total in it is told in its own currency.
        PurchaseOrderInfo inListCurrency = info;
        inListCurrency.currency = currency;
        const std::optional<double> listAmount = inListCurrency.amountInOrderCurrency();
        const std::optional<double> amount = listAmount ? listAmount : info.amountInOrderCurrency();
        // With 5.00 shown, an order of 5.00 goes straight to payment, while one of 6.00 keeps the
        // page back and asks first. When either amount is unknown there is nothing to compare, and
        // payment opens.
        if (amount && shown && !sameAmount(*amount, shown->price)) {
            const QString orderCurrency = listAmount ? currency : info.currency.value_or(currency).toUpper();
            m_services.log.log(LogCategory::info,
                u"Purchase: order amount "_s + QString::number(*amount) + u' ' + orderCurrency + u" differs from "_s
                    + QString::number(shown->price) + u' ' + currency + u" shown"_s);
            m_priceChangeMessage = localized("purchase.price_changed_message").arg(formatPrice(*amount, orderCurrency));
            m_pendingPayment = page;
            Q_EMIT changed();
            co_return;
        }
        openPayment(*page);
    } catch (const Cancelled&) {
        m_orderingPlan.reset();
        Q_EMIT changed();
        throw;
    } catch (const std::exception& error) {
        m_orderingPlan.reset();
        failOrder(errorText(error));
    }
}

void PlanPickerModel::acceptPriceChange()
{
    // The page is moved out before anything else, so a second press finds none and does nothing.
    const std::optional<QUrl> page = std::exchange(m_pendingPayment, std::nullopt);
    Q_EMIT changed();
    if (page)
        openPayment(*page);
}

void PlanPickerModel::declinePriceChange()
{
    m_pendingPayment.reset();
    Q_EMIT changed();
}

void PlanPickerModel::dismissOrderError()
{
    m_orderErrorText.clear();
    Q_EMIT changed();
}

void PlanPickerModel::openPayment(const QUrl& page)
{
    // Marked before leaving, so that the activation on return finds the mark.
    m_services.flow.setAwaitingPaymentReturn(true);
    // This clears m_pendingPayment before the page is opened, so callers must pass a page of their
    // own and not a reference into that member; both order and acceptPriceChange pass a local.
    close();
    m_services.urls.open(page);
}

void PlanPickerModel::failOrder(const QString& text)
{
    // The signal below also carries the cleared m_orderingPlan to the view, which order resets
    // before it calls this.
    m_orderErrorText = text;
    Q_EMIT changed();
}

void PlanPickerModel::openSite()
{
    close();
    m_services.urls.open(pricingPageURL(m_addresses.site));
}

void PlanPickerModel::close()
{
    // A question or an error still open goes with the sheet, so neither is there when it is next
    // shown. The flow store is told last, once this state is clean.
    m_pendingPayment.reset();
    m_orderErrorText.clear();
    Q_EMIT changed();
    m_services.flow.dismiss();
}

} // namespace tavik
