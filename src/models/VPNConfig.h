// One access key that the service generated for the user; the access configuration falls back on its links.
#pragma once

#include "base/Json.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace tavik {

struct VPNConfig {
    std::optional<qint64> keyId;
    // The server the key was made for.
    std::optional<qint64> serverId;
    std::optional<QString> serverName;
    // The key's share link, and its link for the gRPC transport.
    std::optional<QString> connectionString;
    std::optional<QString> connectionStringGrpc;
    // The key's user identifier, the one field the service always sends.
    QString uuid;
    std::optional<QList<QString>> links;
    std::optional<QString> subscriptionUrl;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> expiresAt;

    static constexpr auto fields = std::tuple {
        json::field("keyId", &VPNConfig::keyId),
        json::field("serverId", &VPNConfig::serverId),
        json::field("serverName", &VPNConfig::serverName),
        json::field("connectionString", &VPNConfig::connectionString),
        json::field("connectionStringGrpc", &VPNConfig::connectionStringGrpc),
        json::field("uuid", &VPNConfig::uuid),
        json::field("links", &VPNConfig::links),
        json::field("subscriptionUrl", &VPNConfig::subscriptionUrl),
        json::field("createdAt", &VPNConfig::createdAt),
        json::field("expiresAt", &VPNConfig::expiresAt),
    };
};

} // namespace tavik
