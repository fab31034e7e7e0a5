// The records of buying a plan: the plans on sale with their prices per currency and the user's personal prices,
// and the order the service makes for one, which the web payment page then takes.
#pragma once

#include "base/Json.h"

#include <QMap>
#include <QString>
#include <QUrl>

#include <optional>

namespace tavik {

// A number, or a text that is wholly a C-locale floating-point number; anything else is absent.
struct FlexibleNumber {
    static std::optional<double> read(const json::Slot& slot);
    static std::optional<QJsonValue> write(const std::optional<double>& value, const json::WriteOptions& options)
    {
        return json::Strict<std::optional<double>>::write(value, options);
    }
};
inline constexpr FlexibleNumber flexibleNumber;

struct PurchasePlanPrice {
    double price = 0;
    std::optional<double> oldPrice;

    friend bool operator==(const PurchasePlanPrice&, const PurchasePlanPrice&) = default;

    struct PriceOrZero {
        static double read(const json::Slot& slot) { return FlexibleNumber::read(slot).value_or(0); }
        static std::optional<QJsonValue> write(double value, const json::WriteOptions&) { return QJsonValue(value); }
    };
    static constexpr auto fields = std::tuple {
        json::field("price", &PurchasePlanPrice::price, PriceOrZero {}),
        json::field("oldPrice", &PurchasePlanPrice::oldPrice, flexibleNumber),
    };
};

struct PurchasePersonalPrice {
    double price = 0;
    std::optional<double> discount;

    friend bool operator==(const PurchasePersonalPrice&, const PurchasePersonalPrice&) = default;

    struct RequiredPrice {
        static double read(const json::Slot& slot);
        static std::optional<QJsonValue> write(double value, const json::WriteOptions&) { return QJsonValue(value); }
    };
    static constexpr auto fields = std::tuple {
        json::field("price", &PurchasePersonalPrice::price, RequiredPrice {}),
        json::field("discount", &PurchasePersonalPrice::discount, flexibleNumber),
    };
};

struct PurchasePersonalDiscount {
    std::optional<QString> type;
    std::optional<double> value;
    // Kept as the text received; it is not read as a date.
    std::optional<QString> validUntil;

    friend bool operator==(const PurchasePersonalDiscount&, const PurchasePersonalDiscount&) = default;

    static constexpr auto fields = std::tuple {
        json::field("type", &PurchasePersonalDiscount::type, json::softOptional<QString>),
        json::field("value", &PurchasePersonalDiscount::value, flexibleNumber),
        json::field("validUntil", &PurchasePersonalDiscount::validUntil, json::softOptional<QString>),
    };
};

struct PurchasePlan {
    QString id;
    std::optional<QString> name;
    std::optional<QString> nameEn;
    std::optional<QString> description;
    std::optional<QString> descriptionEn;
    std::optional<qint64> days;
    // By currency code exactly as the service sends it ("RUB", "USD", "KZT").
    std::optional<QMap<QString, PurchasePlanPrice>> prices;
    std::optional<QMap<QString, PurchasePersonalPrice>> personal;

    // The description in the interface language; an empty one counts as none.
    std::optional<QString> descriptionText(bool english) const;

    friend bool operator==(const PurchasePlan&, const PurchasePlan&) = default;

    static constexpr auto fields = std::tuple {
        json::field("id", &PurchasePlan::id),
        json::field("name", &PurchasePlan::name, json::softOptional<QString>),
        json::field("nameEn", &PurchasePlan::nameEn, json::softOptional<QString>),
        json::field("description", &PurchasePlan::description, json::softOptional<QString>),
        json::field("descriptionEn", &PurchasePlan::descriptionEn, json::softOptional<QString>),
        json::field("days", &PurchasePlan::days, json::softOptional<qint64>),
        json::field("prices", &PurchasePlan::prices),
        json::field("personal", &PurchasePlan::personal, json::softOptional<QMap<QString, PurchasePersonalPrice>>),
    };
};

struct PurchasePlansResponse {
    bool success = false;
    std::optional<QList<PurchasePlan>> plans;
    std::optional<PurchasePersonalDiscount> personalDiscount;

    static constexpr auto fields = std::tuple {
        json::field("success", &PurchasePlansResponse::success),
        json::field("plans", &PurchasePlansResponse::plans),
        json::field(
            "personalDiscount", &PurchasePlansResponse::personalDiscount, json::softOptional<PurchasePersonalDiscount>),
    };
};

struct PurchaseOrderInfo {
    std::optional<QString> token;
    std::optional<QString> currency;
    std::optional<double> amountRub;
    std::optional<double> amountUsd;
    std::optional<double> amountKzt;

    // The total in the order's own currency.
    std::optional<double> amountInOrderCurrency() const;

    static constexpr auto fields = std::tuple {
        json::field("token", &PurchaseOrderInfo::token, json::softOptional<QString>),
        json::field("currency", &PurchaseOrderInfo::currency, json::softOptional<QString>),
        json::field("amountRub", &PurchaseOrderInfo::amountRub, flexibleNumber),
        json::field("amountUsd", &PurchaseOrderInfo::amountUsd, flexibleNumber),
        json::field("amountKzt", &PurchaseOrderInfo::amountKzt, flexibleNumber),
    };
};

struct PurchaseOrderResponse {
    bool success = false;
    std::optional<PurchaseOrderInfo> order;
    std::optional<bool> free;

    static constexpr auto fields = std::tuple {
        json::field("success", &PurchaseOrderResponse::success),
        json::field("order", &PurchaseOrderResponse::order),
        json::field("free", &PurchaseOrderResponse::free),
    };
};

// The payment page of an order: the page's base address and the trimmed token, percent-encoded as a path.
std::optional<QUrl> payURL(const QString& orderToken, const QString& paymentPageBase);
// The pricing section of the web site.
QUrl pricingPageURL(const QString& siteBase);

} // namespace tavik
