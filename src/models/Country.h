// One country of the server catalogue, as the service lists it.
#pragma once

#include "base/Json.h"

#include <QString>

#include <optional>

namespace tavik {

struct Country {
    QString code;
    QString name;
    qint64 serversCount = 0;
    std::optional<QString> flagEmoji;
    std::optional<QString> translatedName;

    static constexpr auto fields = std::tuple {
        json::field("code", &Country::code),
        json::field("name", &Country::name),
        json::field("flagEmoji", &Country::flagEmoji),
        json::field("translatedName", &Country::translatedName),
        json::field("serversCount", &Country::serversCount, json::countOrZero),
    };
};

} // namespace tavik
