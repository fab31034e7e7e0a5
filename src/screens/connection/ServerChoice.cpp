/*
 * Narrows a server list by the preference and endpoint lists read from the group's store at each
 * call, then picks a default from a list already narrowed. The pick itself depends on nothing but
 * its arguments.
 */
#include "screens/connection/ServerChoice.h"

#include "models/HysteriaServerPolicy.h"
#include "models/ProtocolPreference.h"
#include "platform/KeyValueStore.h"

namespace tavik::ServerChoice {

QList<Server> usableServers(const QList<Server>& servers, AppGroup& group)
{
    const KeyValueStore* suite = group.suite();
    return HysteriaServerPolicy::visibleServers(
        servers, protocolOrder(loadProtocolPreference(suite)), true, vpnGrpcEndpoints(suite), vpnVlessEndpoints(suite));
}

std::optional<Server> automaticChoice(const QList<Server>& usable, bool onCellular)
{
    QList<Server> candidates;
    // Off cellular this leaves the bypass servers out, so they cannot become the default there.
    for (const Server& server : usable)
        if (server.available && server.isMobileBypass() == onCellular)
            candidates.append(server);
    if (candidates.isEmpty())
        return std::nullopt;
    if (onCellular)
        return candidates.first();
    // Country outranks premium: an ordinary German server is taken before a premium one elsewhere.
    for (const Server& server : candidates)
        if (server.countryCode.toUpper() == u"DE")
            return server;
    for (const Server& server : candidates)
        if (server.premium.value_or(false))
            return server;
    return candidates.first();
}

} // namespace tavik::ServerChoice
