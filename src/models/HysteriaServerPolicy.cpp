/*
 * Reduces the catalogue to the servers worth showing, in two passes over the same list. traits
 * first works out for each server whether the subscription offers it; the first pass then gathers,
 * per node, its base record and its first usable record of each protocol, and the second walks the
 * catalogue again and decides record by record what to emit. Nodes hold indexes into the input
 * list, and the list of traits runs parallel to it.
 */
#include "models/HysteriaServerPolicy.h"

#include <QHash>

#include <array>

namespace tavik::HysteriaServerPolicy {

using namespace Qt::StringLiterals;

namespace {

// Shadowsocks servers never join a node.
bool isPassThrough(const std::optional<QString>& transport)
{
    if (!transport)
        return false;
    const QString lowered = transport->toLower();
    return lowered == u"shadowsocks" || lowered == u"ss";
}

bool hasNode(const std::optional<QString>& nodeId)
{
    return nodeId && !nodeId->isEmpty();
}

// What a node offers: its base record and the first usable record of each protocol.
struct Node {
    bool hasBaseClassServer = false;
    std::optional<qsizetype> base;
    // Indexed by the numeric value of ServerProtocol, so the size must grow with that enumeration;
    // at() throws when a value lies outside.
    std::array<std::optional<qsizetype>, 3> choice {};

    std::optional<qsizetype>& choiceFor(ServerProtocol protocol) { return choice.at(std::size_t(protocol)); }
};

} // namespace

Traits traits(
    const Server& server, const QSet<QString>& grpcEndpoints, const std::optional<QSet<QString>>& vlessEndpoints)
{
    // A server without a transport gets an empty text here and is checked against the VLESS set.
    const QString transport = server.transport.value_or(QString()).toLower();
    const QString key = endpointKey(server.ipAddress, server.port);
    bool usable = false;
    if (transport == u"hysteria")
        usable = true;
    else if (transport == u"grpc")
        usable = grpcEndpoints.contains(key);
    else
        usable = !vlessEndpoints || vlessEndpoints->contains(key);
    return {server.id, server.nodeId, server.transport, server.isMobileBypass(), usable};
}

QList<Server> visibleServers(const QList<Server>& from, const QList<ServerProtocol>& protocols, bool keepBaseFallback,
    const QSet<QString>& grpcEndpoints, const std::optional<QSet<QString>>& vlessEndpoints)
{
    QList<Traits> all;
    all.reserve(from.size());
    for (const Server& server : from)
        all.append(traits(server, grpcEndpoints, vlessEndpoints));
    const auto isNodeMember = [&](qsizetype i) {
        return !all[i].isMobileBypass && !isPassThrough(all[i].transport) && hasNode(all[i].nodeId);
    };

    QHash<QString, Node> nodes;
    for (qsizetype i = 0; i < from.size(); ++i) {
        if (!isNodeMember(i))
            continue;
        Node& node = nodes[*all[i].nodeId];
        const ServerProtocol protocol = from[i].serverProtocol();
        // Usability is not asked for here: an unusable base record can still complete a Hysteria2
        // or gRPC choice.
        if (protocol == ServerProtocol::xhttp) {
            node.hasBaseClassServer = true;
            // The base is the base record whose id is the node's own, else the node's first base record.
            if (all[i].id == *all[i].nodeId || !node.base)
                node.base = i;
        }
        // The first usable record in catalogue order is kept; later ones do not replace it.
        if (all[i].usable && !node.choiceFor(protocol))
            node.choiceFor(protocol) = i;
    }

    QList<Server> visible;
    QSet<QString> emitted;
    for (qsizetype i = 0; i < from.size(); ++i) {
        const Server& server = from[i];
        if (all[i].isMobileBypass || isPassThrough(all[i].transport)) {
            visible.append(server);
            continue;
        }
        if (!hasNode(all[i].nodeId)) {
            // A gRPC record without a node has no base server to stand for.
            if (server.serverProtocol() != ServerProtocol::grpc)
                visible.append(server);
            continue;
        }
        const QString& nodeId = *all[i].nodeId;
        // The first pass has already made this entry, because the records that get here meet the
        // same conditions as isNodeMember.
        Node& node = nodes[nodeId];
        // The order of protocols decides, not the catalogue's: the first listed protocol with a
        // usable record on the node wins.
        const auto offered = std::find_if(protocols.begin(), protocols.end(),
            [&](ServerProtocol protocol) { return node.choiceFor(protocol).has_value(); });
        const bool isBaseClass = server.serverProtocol() == ServerProtocol::xhttp;
        if (offered == protocols.end()) {
            if (keepBaseFallback && node.hasBaseClassServer && protocols.contains(ServerProtocol::xhttp) && isBaseClass)
                visible.append(server);
            continue;
        }
        // Base records are judged one by one and skip the emitted set, so a node with two usable
        // ones shows both.
        if (*offered == ServerProtocol::xhttp) {
            if (isBaseClass && all[i].usable)
                visible.append(server);
            continue;
        }
        if (emitted.contains(nodeId))
            continue;
        emitted.insert(nodeId);
        // The chosen record may come later in the catalogue than the current one. With a base
        // record at 0, a Hysteria2 record of the same node at 1 and Hysteria2 listed first, index
        // 0 emits record 1 merged with record 0, and index 1 is skipped as already emitted.
        const Server& chosen = from[*node.choiceFor(*offered)];
        visible.append(chosen.merged(node.base ? std::optional(from[*node.base]) : std::nullopt));
    }
    return visible;
}

} // namespace tavik::HysteriaServerPolicy
