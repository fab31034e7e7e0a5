// The plans sheet's state and every decision on it: the plans in the user's currency with their prices (old and
// personal ones), the order for the plan chosen, the question when the order's amount differs from the price shown,
// the free order, and the payment page, before which the flow store learns to reload the profile on return.
// One order at a time: a press while one is being made does nothing.
#pragma once

#include "base/TaskScope.h"
#include "models/Purchase.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <stop_token>

namespace tavik {

class APIClient;
class DeviceFacts;
class LogStore;
class Notifications;
class PurchaseFlowStore;
class UrlOpener;

class PlanPickerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the application's wiring")

    // "loading", "failed", "empty" or "plans".
    Q_PROPERTY(QString phase READ phase NOTIFY changed)
    Q_PROPERTY(QString failureText READ failureText NOTIFY changed)
    // One map a plan: id, name, description, price, oldPrice ("" for none), personal, ordering.
    Q_PROPERTY(QVariantList plans READ plans NOTIFY changed)
    Q_PROPERTY(bool isOrdering READ isOrdering NOTIFY changed)
    // The question about a changed amount, and the alert of a failed order.
    Q_PROPERTY(bool priceChangeShown READ priceChangeShown NOTIFY changed)
    Q_PROPERTY(QString priceChangeMessage READ priceChangeMessage NOTIFY changed)
    Q_PROPERTY(bool orderErrorShown READ orderErrorShown NOTIFY changed)
    Q_PROPERTY(QString orderErrorText READ orderErrorText NOTIFY changed)

public:
    struct Services {
        APIClient& api;
        PurchaseFlowStore& flow;
        UrlOpener& urls;
        const DeviceFacts& device;
        Notifications& notifications;
        LogStore& log;
    };
    struct Addresses {
        // The payment page, an https address ending in "/", before an order's token.
        QString paymentPage;
        // The web site, whose pricing section stands in when there is nothing to sell here.
        QString site;
    };

    PlanPickerModel(Services services, Addresses addresses, QObject* parent = nullptr);
    ~PlanPickerModel() override;

    QString phase() const;
    QString failureText() const { return m_failureText; }
    QVariantList plans() const;
    bool isOrdering() const { return m_orderingPlan.has_value(); }
    bool priceChangeShown() const { return m_pendingPayment.has_value(); }
    QString priceChangeMessage() const { return m_priceChangeMessage; }
    bool orderErrorShown() const { return !m_orderErrorText.isEmpty(); }
    QString orderErrorText() const { return m_orderErrorText; }
    const QString& currency() const { return m_currency; }
    const QList<PurchasePlan>& offeredPlans() const { return m_plans; }

    // Each time the sheet comes up: the plans load anew.
    Q_INVOKABLE void appeared();
    Q_INVOKABLE void retry();
    // A plan's row: orders it.
    Q_INVOKABLE void choose(int row);
    Q_INVOKABLE void acceptPriceChange();
    Q_INVOKABLE void declinePriceChange();
    Q_INVOKABLE void dismissOrderError();
    // Nothing to sell here: the site's pricing section, and the sheet closes.
    Q_INVOKABLE void openSite();
    Q_INVOKABLE void close();

    // "RUB" for a Russian interface, "USD" otherwise.
    QString preferredCurrency() const;

    Task<> load(std::stop_token stop = {});
    Task<> order(QString planId, std::stop_token stop = {});

Q_SIGNALS:
    void changed();

private:
    enum class Phase { loading, failed, loaded };

    bool english() const;
    void openPayment(const QUrl& page);
    void failOrder(const QString& text);

    Services m_services;
    Addresses m_addresses;
    Phase m_phase = Phase::loading;
    QString m_failureText;
    QList<PurchasePlan> m_plans;
    QString m_currency;
    std::optional<QString> m_orderingPlan;
    std::optional<QUrl> m_pendingPayment;
    QString m_priceChangeMessage;
    QString m_orderErrorText;
    TaskScope m_loads;
    // Last, so that an order ends before anything it writes goes.
    TaskScope m_orders;
};

} // namespace tavik
