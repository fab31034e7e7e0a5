// The service lists one node once per transport: a base record (XHTTP, or no transport named), a Hysteria2 record
// and a gRPC record, all with the same node id. The user sees each node once, over the first protocol of the
// given order that the subscription really offers on it. Mobile-bypass servers, Shadowsocks servers and servers
// without a node stay as they are.
#pragma once

#include "models/Server.h"
#include "models/ServerProtocol.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace tavik::HysteriaServerPolicy {

// What the policy needs to know of one server.
struct Traits {
    QString id;
    std::optional<QString> nodeId;
    // As the service sent it.
    std::optional<QString> transport;
    bool isMobileBypass = false;
    // The subscription offers this server's endpoint over its transport.
    bool usable = false;
};

// A Hysteria2 server is always usable; a gRPC server when its endpoint is in the gRPC set; any other when its
// endpoint is in the VLESS set, or when no VLESS set is known yet.
Traits traits(
    const Server& server, const QSet<QString>& grpcEndpoints, const std::optional<QSet<QString>>& vlessEndpoints);

// The servers to show or to fall back to, in catalogue order. A node shows at the place of its first member; a
// Hysteria2 or gRPC choice comes completed with the node's base record (its id and name), and an XHTTP choice
// shows every usable base record of the node. keepBaseFallback keeps a node's base records when no listed protocol
// is offered on the node and XHTTP is listed: true for the list the user sees, false for the protocol fallback.
QList<Server> visibleServers(const QList<Server>& from, const QList<ServerProtocol>& protocols, bool keepBaseFallback,
    const QSet<QString>& grpcEndpoints, const std::optional<QSet<QString>>& vlessEndpoints);

} // namespace tavik::HysteriaServerPolicy
