// The complete proxy-core configuration of one server, from the service or the configuration feed. A list of them
// is also cached in the preferences, written and read back with these same strict rules.
#pragma once

#include "base/Json.h"

#include <QList>
#include <QString>

#include <optional>

namespace tavik {

struct XrayServerConfig {
    QString serverName;
    QString host;
    qint64 port = 0;
    // The server's share link, when known.
    std::optional<QString> vlessLink;
    // The proxy-core configuration as JSON text, kept exactly as it came.
    QString xrayJson;

    static constexpr auto fields = std::tuple {
        json::field("serverName", &XrayServerConfig::serverName),
        json::field("host", &XrayServerConfig::host),
        json::field("port", &XrayServerConfig::port),
        json::field("vlessLink", &XrayServerConfig::vlessLink),
        json::field("xrayJson", &XrayServerConfig::xrayJson),
    };
};

struct XrayConfigResponse {
    bool success = false;
    QList<XrayServerConfig> configs;

    static constexpr auto fields = std::tuple {
        json::field("success", &XrayConfigResponse::success),
        json::field("configs", &XrayConfigResponse::configs),
    };
};

} // namespace tavik
