// The per-user configuration entries, the fallback source of links when the subscription offers none. Read strictly.
#pragma once

#include "base/Json.h"
#include "models/ServerLinkDetails.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tavik {

struct VPNConfigEntry {
    qint64 keyId = 0;
    QString uuid;
    // The device the key was made for.
    std::optional<QString> deviceId;
    std::optional<QString> subscriptionUrl;
    QList<VPNServerConfig> servers;
    // The share links as plain texts.
    QStringList rawLinks;

    static constexpr auto fields = std::tuple {
        json::field("keyId", &VPNConfigEntry::keyId),
        json::field("uuid", &VPNConfigEntry::uuid),
        json::field("deviceId", &VPNConfigEntry::deviceId),
        json::field("subscriptionUrl", &VPNConfigEntry::subscriptionUrl),
        json::field("servers", &VPNConfigEntry::servers),
        json::field("rawLinks", &VPNConfigEntry::rawLinks),
    };
};

struct VPNConfigResponse {
    bool success = false;
    QList<VPNConfigEntry> configs;

    static constexpr auto fields = std::tuple {
        json::field("success", &VPNConfigResponse::success),
        json::field("configs", &VPNConfigResponse::configs),
    };
};

} // namespace tavik
