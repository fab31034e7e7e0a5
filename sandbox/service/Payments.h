// Plans on sale with prices per currency, personal prices for a signed-in user whose subscription has run out,
// and orders, which the web payment page settles; in the sandbox, opening the page pays the order.
#pragma once

#include "sandbox/service/Accounts.h"

#include <QHash>

namespace tavik::sandbox {

class Payments {
public:
    explicit Payments(Accounts& accounts);

    void addRoutes(Router& router);
    // The payment page's part: pays the order, which extends the subscription by the plan's days.
    bool settleOrder(const QString& orderToken);
    // The web payment page of an order, opened in the browser: the sandbox's stand-in pays at once, and says so.
    Reply paymentPage(const QString& orderToken);
    void reset() { m_orders.clear(); }

private:
    struct Plan {
        QString id;
        QString nameRu;
        QString nameEn;
        QString descriptionRu;
        QString descriptionEn;
        qint64 days;
        double rub;
        double usd;
        double kzt;
    };
    struct Order {
        qint64 accountId;
        QString planId;
    };

    Reply plans(Call& call);
    Reply createOrder(Call& call);
    const Plan* plan(const QString& id) const;

    Accounts& m_accounts;
    QList<Plan> m_plans;
    QHash<QString, Order> m_orders;
};

} // namespace tavik::sandbox
