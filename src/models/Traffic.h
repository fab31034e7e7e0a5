// The traffic of the account and of each access key. The counters are read tolerantly, because the service sends
// them as integers or as fractional numbers: an integer is taken, a fraction is cut toward zero, and anything else
// (a digit text included) counts as 0. The key's id and server name are still required.
#pragma once

#include "base/Json.h"

#include <QList>
#include <QString>

#include <optional>

namespace tavik {

namespace json {
// An integer, or a number with a fraction cut toward zero; absent otherwise, also beyond 64 bits.
struct TruncatedCount {
    static std::optional<qint64> read(const Slot& slot);
    static std::optional<QJsonValue> write(const std::optional<qint64>& value, const WriteOptions& options)
    {
        return Strict<std::optional<qint64>>::write(value, options);
    }
};
inline constexpr TruncatedCount truncatedCount;

// As truncatedCount, with 0 for absent.
struct Counter {
    static qint64 read(const Slot& slot) { return TruncatedCount::read(slot).value_or(0); }
    static std::optional<QJsonValue> write(qint64 value, const WriteOptions&) { return QJsonValue(value); }
};
inline constexpr Counter counter;
} // namespace json

struct V2KeyTraffic {
    qint64 keyId = 0;
    std::optional<QString> deviceId;
    QString serverName;
    qint64 uploadBytes = 0;
    qint64 downloadBytes = 0;
    qint64 totalBytes = 0;
    qint64 uploadMb = 0;
    qint64 downloadMb = 0;
    qint64 totalMb = 0;
    // The key's data limit as the service states it.
    std::optional<qint64> dataLimit;
    std::optional<QString> status;
    // When the key was last online, as the service writes it; not parsed.
    std::optional<QString> onlineAt;

    static constexpr auto fields = std::tuple {
        json::field("keyId", &V2KeyTraffic::keyId),
        json::field("deviceId", &V2KeyTraffic::deviceId),
        json::field("serverName", &V2KeyTraffic::serverName),
        json::field("uploadBytes", &V2KeyTraffic::uploadBytes, json::counter),
        json::field("downloadBytes", &V2KeyTraffic::downloadBytes, json::counter),
        json::field("totalBytes", &V2KeyTraffic::totalBytes, json::counter),
        json::field("uploadMb", &V2KeyTraffic::uploadMb, json::counter),
        json::field("downloadMb", &V2KeyTraffic::downloadMb, json::counter),
        json::field("totalMb", &V2KeyTraffic::totalMb, json::counter),
        json::field("dataLimit", &V2KeyTraffic::dataLimit, json::truncatedCount),
        json::field("status", &V2KeyTraffic::status),
        json::field("onlineAt", &V2KeyTraffic::onlineAt),
    };
};

struct V2TrafficData {
    qint64 totalUploadBytes = 0;
    qint64 totalDownloadBytes = 0;
    qint64 totalBytes = 0;
    qint64 totalUploadMb = 0;
    qint64 totalDownloadMb = 0;
    qint64 totalMb = 0;
    QList<V2KeyTraffic> perKey;

    static constexpr auto fields = std::tuple {
        json::field("totalUploadBytes", &V2TrafficData::totalUploadBytes, json::counter),
        json::field("totalDownloadBytes", &V2TrafficData::totalDownloadBytes, json::counter),
        json::field("totalBytes", &V2TrafficData::totalBytes, json::counter),
        json::field("totalUploadMb", &V2TrafficData::totalUploadMb, json::counter),
        json::field("totalDownloadMb", &V2TrafficData::totalDownloadMb, json::counter),
        json::field("totalMb", &V2TrafficData::totalMb, json::counter),
        json::field("perKey", &V2TrafficData::perKey),
    };
};

struct V2TrafficResponse {
    bool success = false;
    V2TrafficData traffic;

    static constexpr auto fields = std::tuple {
        json::field("success", &V2TrafficResponse::success),
        json::field("traffic", &V2TrafficResponse::traffic),
    };
};

} // namespace tavik
