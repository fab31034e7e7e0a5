#include "vpn/ProtocolVariants.h"

#include "access/StoredLink.h"
#include "models/HysteriaServerPolicy.h"

namespace tavik {

std::optional<Server> protocolCandidates(const QList<Server>& raw, ProtocolPreference preference,
    const QSet<QString>& grpcEndpoints, const std::optional<QSet<QString>>& vlessEndpoints, const Server& server)
{
    if (server.isMobileBypass())
        return std::nullopt;
    const ServerProtocol own = server.serverProtocol();
    const QList<ServerProtocol> order = protocolOrder(preference);
    const qsizetype at = order.indexOf(own);
    // Only the protocols after the server's own are left to try.
    const QList<ServerProtocol> remainder = at < 0 ? order : order.mid(at + 1);
    if (remainder.isEmpty())
        return std::nullopt;
    const QList<Server> variants
        = HysteriaServerPolicy::visibleServers(raw, remainder, false, grpcEndpoints, vlessEndpoints);
    for (const Server& variant : variants) {
        if (variant.id != server.id)
            continue;
        if (variant.isMobileBypass() || protocolForTransport(variant.transport) == own)
            return std::nullopt;
        return variant;
    }
    return std::nullopt;
}

ProtocolVariants::ProtocolVariants(SessionState& state, const ServersCache& catalogue)
    : m_state(state)
    , m_catalogue(catalogue)
{
}

std::optional<Server> ProtocolVariants::effectiveConnectionServer() const
{
    const std::optional<Server> server = m_state.connectedServer();
    if (!server || server->isMobileBypass())
        return std::nullopt;
    const KeyValueStore* suite = m_state.appGroup().suite();
    return protocolCandidates(m_catalogue.rawServers(), loadProtocolPreference(suite), vpnGrpcEndpoints(suite),
        vpnVlessEndpoints(suite), *server);
}

std::optional<std::pair<QString, QString>> ProtocolVariants::fallbackLink(const QString& forHysteriaLink) const
{
    if (!isHysteria2Link(forHysteriaLink))
        return std::nullopt;
    const std::optional<Server> server = effectiveConnectionServer();
    if (!server || server->serverProtocol() == ServerProtocol::hysteria2)
        return std::nullopt;
    const QStringList& links = m_state.bookkeeping().cachedSubscriptionLinks;
    if (links.isEmpty())
        return std::nullopt;
    const SubscriptionLinkPair pair = subscriptionLinks(*server, links);
    const std::optional<QString> chosen = pair.primary ? pair.primary : pair.xhttp;
    if (!chosen || chosen->isEmpty() || isHysteria2Link(*chosen))
        return std::nullopt;
    return std::pair {*chosen, server->ipAddress};
}

std::optional<Server> ProtocolVariants::variantFor(ServerProtocol protocol) const
{
    const std::optional<Server> server = m_state.connectedServer();
    if (!server)
        return std::nullopt;
    if (server->serverProtocol() == protocol)
        return server;
    const std::optional<Server> next = effectiveConnectionServer();
    return next && next->serverProtocol() == protocol ? next : std::nullopt;
}

} // namespace tavik
