// The selected server under its other protocols: which variant of it a fallback moves to next, and which second
// link the tunnel may fall back to by itself when it was started on Hysteria2.
#pragma once

#include "access/ServersCache.h"
#include "models/ProtocolPreference.h"
#include "models/Server.h"
#include "platform/KeyValueStore.h"
#include "vpn/SessionState.h"

#include <QSet>

#include <optional>
#include <utility>

namespace tavik {

// The next-protocol variant of a server in a raw catalogue: none for a mobile-bypass server, when no protocol of
// the preference's order follows the server's own, or when the node offers none of those.
std::optional<Server> protocolCandidates(const QList<Server>& raw, ProtocolPreference preference,
    const QSet<QString>& grpcEndpoints, const std::optional<QSet<QString>>& vlessEndpoints, const Server& server);

class ProtocolVariants {
public:
    ProtocolVariants(SessionState& state, const ServersCache& catalogue);

    // The selected server under the next protocol that it offers after its own, with the preference and endpoint
    // sets as the application group holds them now.
    std::optional<Server> effectiveConnectionServer() const;
    // For a Hysteria2 link: a non-Hysteria link of the selected server's next variant, and that server's address.
    std::optional<std::pair<QString, QString>> fallbackLink(const QString& forHysteriaLink) const;
    // The variant of the selected server for a protocol the tunnel moved to: the server itself when it is of that
    // protocol, else its next variant when that is of it.
    std::optional<Server> variantFor(ServerProtocol protocol) const;

private:
    SessionState& m_state;
    const ServersCache& m_catalogue;
};

} // namespace tavik
