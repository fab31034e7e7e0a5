#include "vpn/ProtocolVariants.h"

#include "access/StoredLink.h"

namespace tavik {

std::optional<Server> protocolCandidates(const QList<Server>& raw, ProtocolPreference preference,
    const QSet<QString>& grpcEndpoints, const std::optional<QSet<QString>>& vlessEndpoints, const Server& server)
{
    return server.protocolFallback(raw, preference, grpcEndpoints, vlessEndpoints);
}

ProtocolVariants::ProtocolVariants(SessionState& state, const ServersCache& catalogue)
    : m_state(state)
    , m_catalogue(catalogue)
{
}

std::optional<Server> ProtocolVariants::effectiveConnectionServer() const
{
    const std::optional<Server> selected = m_state.connectedServer();
    if (!selected || selected->isMobileBypass())
        return std::nullopt;
    // Read anew each time: the tunnel service, the widgets and the intents may have changed them since.
    const KeyValueStore* suite = m_state.appGroup().suite();
    return protocolCandidates(m_catalogue.rawServers(), loadProtocolPreference(suite), vpnGrpcEndpoints(suite),
        vpnVlessEndpoints(suite), *selected);
}

std::optional<std::pair<QString, QString>> ProtocolVariants::fallbackLink(const QString& forHysteriaLink) const
{
    if (!isHysteria2Link(forHysteriaLink))
        return std::nullopt;
    const std::optional<Server> variant = effectiveConnectionServer();
    if (!variant || variant->serverProtocol() == ServerProtocol::hysteria2)
        return std::nullopt;
    const QStringList& links = m_state.bookkeeping().cachedSubscriptionLinks;
    if (links.isEmpty())
        return std::nullopt;
    const SubscriptionLinkPair pair = subscriptionLinks(*variant, links);
    const std::optional<QString> chosen = pair.primary ? pair.primary : pair.xhttp;
    if (!chosen || chosen->isEmpty() || isHysteria2Link(*chosen))
        return std::nullopt;
    return std::pair {*chosen, variant->ipAddress};
}

std::optional<Server> ProtocolVariants::variantFor(ServerProtocol protocol) const
{
    std::optional<Server> selected = m_state.connectedServer();
    if (!selected || selected->isMobileBypass())
        return std::nullopt;
    if (selected->serverProtocol() == protocol)
        return selected;
    std::optional<Server> next = effectiveConnectionServer();
    if (!next || next->serverProtocol() != protocol)
        return std::nullopt;
    return next;
}

} // namespace tavik
