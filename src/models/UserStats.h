// The account's usage over one period, with a row per day and a row per server. Read strictly: one bad row fails
// the whole statistics.
#pragma once

#include "base/Json.h"

#include <QList>
#include <QString>

#include <optional>

namespace tavik {

struct DailyStats {
    // The day as the service writes it.
    QString date;
    qint64 dataMb = 0;
    qint64 sessions = 0;

    static constexpr auto fields = std::tuple {
        json::field("date", &DailyStats::date),
        json::field("dataMb", &DailyStats::dataMb),
        json::field("sessions", &DailyStats::sessions),
    };
};

struct ServerStats {
    QString serverName;
    qint64 dataMb = 0;
    qint64 sessions = 0;

    static constexpr auto fields = std::tuple {
        json::field("serverName", &ServerStats::serverName),
        json::field("dataMb", &ServerStats::dataMb),
        json::field("sessions", &ServerStats::sessions),
    };
};

struct UserStats {
    // The period that was asked for.
    QString period;
    qint64 totalDataMb = 0;
    qint64 sessionsCount = 0;
    std::optional<qint64> averageSessionMinutes;
    std::optional<QList<DailyStats>> dataByDay;
    std::optional<QList<ServerStats>> dataByServer;

    static constexpr auto fields = std::tuple {
        json::field("period", &UserStats::period),
        json::field("totalDataMb", &UserStats::totalDataMb),
        json::field("sessionsCount", &UserStats::sessionsCount),
        json::field("averageSessionMinutes", &UserStats::averageSessionMinutes),
        json::field("dataByDay", &UserStats::dataByDay),
        json::field("dataByServer", &UserStats::dataByServer),
    };
};

} // namespace tavik
