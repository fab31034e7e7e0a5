// One VPN session as the service recorded it. Its data amounts are megabytes with fractions.
#pragma once

#include "base/Json.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace tavik {

struct VPNSession {
    qint64 id = 0;
    std::optional<qint64> keyId;
    std::optional<QString> serverName;
    std::optional<QDateTime> startedAt;
    std::optional<QDateTime> endedAt;
    std::optional<qint64> durationSeconds;
    std::optional<double> dataUploadedMb;
    std::optional<double> dataDownloadedMb;
    // Held on its own; nothing here adds it up from the two amounts above.
    std::optional<double> dataTotalMb;

    // The initializer sees only members declared above it, so a new field goes before this table.
    static constexpr auto fields = std::tuple {
        json::field("id", &VPNSession::id),
        json::field("keyId", &VPNSession::keyId),
        json::field("serverName", &VPNSession::serverName),
        json::field("startedAt", &VPNSession::startedAt),
        json::field("endedAt", &VPNSession::endedAt),
        json::field("durationSeconds", &VPNSession::durationSeconds),
        json::field("dataUploadedMb", &VPNSession::dataUploadedMb),
        json::field("dataDownloadedMb", &VPNSession::dataDownloadedMb),
        json::field("dataTotalMb", &VPNSession::dataTotalMb),
    };
};

} // namespace tavik
