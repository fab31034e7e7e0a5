// The signed-in account as the service describes it. Its two data measures are read leniently and never fail the
// record; everything else is strict, so a text id or a Boolean sent as text fails it.
#pragma once

#include "base/Json.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace tavik {

struct User {
    qint64 id = 0;
    QString email;
    std::optional<QString> name;
    std::optional<QString> telegramUsername;
    // The service's words include "active", "trial", "expired" and "none".
    std::optional<QString> subscriptionStatus;
    std::optional<QDateTime> subscriptionExpiresAt;
    std::optional<qint64> dataUsedMb;
    std::optional<qint64> dataLimitMb;
    std::optional<QDateTime> createdAt;
    std::optional<bool> hasPassword;

    // An expiry date means a subscription, whatever the status says; without one, a missing, "expired" or "none"
    // status (letter case counts) means none.
    bool hasNoSubscription() const
    {
        if (subscriptionExpiresAt)
            return false;
        return !subscriptionStatus || *subscriptionStatus == u"expired" || *subscriptionStatus == u"none";
    }

    static constexpr auto fields = std::tuple {
        json::field("id", &User::id),
        json::field("email", &User::email),
        json::field("name", &User::name),
        json::field("telegramUsername", &User::telegramUsername),
        json::field("subscriptionStatus", &User::subscriptionStatus),
        json::field("subscriptionExpiresAt", &User::subscriptionExpiresAt),
        json::field("createdAt", &User::createdAt),
        json::field("hasPassword", &User::hasPassword),
        json::field("dataUsedMb", &User::dataUsedMb, json::lenientMeasure),
        json::field("dataLimitMb", &User::dataLimitMb, json::lenientMeasure),
    };
};

} // namespace tavik
