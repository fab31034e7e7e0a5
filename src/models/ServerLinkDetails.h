// One server's share link and its parameters, as the subscription and the per-user configuration both list them.
// The two lists keep types of their own, VPNServerInfo and VPNServerConfig, with the same fields and strict rules.
#pragma once

#include "base/Json.h"

#include <QString>

#include <optional>

namespace tavik {

template <typename List> struct ServerLinkDetails {
    QString serverName;
    QString transport;
    QString host;
    qint64 port = 0;
    QString uuid;
    QString link;
    std::optional<QString> security;
    std::optional<QString> sni;
    // The REALITY public key and short id.
    std::optional<QString> pbk;
    std::optional<QString> sid;
    std::optional<QString> fingerprint;
    std::optional<QString> flow;
    // Of gRPC links.
    std::optional<QString> serviceName;

    static constexpr auto fields = std::tuple {
        json::field("serverName", &ServerLinkDetails::serverName),
        json::field("transport", &ServerLinkDetails::transport),
        json::field("host", &ServerLinkDetails::host),
        json::field("port", &ServerLinkDetails::port),
        json::field("uuid", &ServerLinkDetails::uuid),
        json::field("link", &ServerLinkDetails::link),
        json::field("security", &ServerLinkDetails::security),
        json::field("sni", &ServerLinkDetails::sni),
        json::field("pbk", &ServerLinkDetails::pbk),
        json::field("sid", &ServerLinkDetails::sid),
        json::field("fingerprint", &ServerLinkDetails::fingerprint),
        json::field("flow", &ServerLinkDetails::flow),
        json::field("serviceName", &ServerLinkDetails::serviceName),
    };
};

// A server of the subscription.
using VPNServerInfo = ServerLinkDetails<struct SubscriptionList>;
// A server of a per-user configuration entry.
using VPNServerConfig = ServerLinkDetails<struct ConfigurationList>;

} // namespace tavik
