#include "models/Server.h"

#include "BuildSettings.h"
#include "models/HysteriaServerPolicy.h"
#include "platform/KeyValueStore.h"

namespace tavik {

using namespace Qt::StringLiterals;

bool Server::isMobileBypass() const
{
    if (mobileBypass)
        return true;
    if (name.contains(u"LTE", Qt::CaseInsensitive) || city.value_or(QString()).contains(u"LTE", Qt::CaseInsensitive))
        return true;
    const QString address = ipAddress.toLower();
    for (const QString& fragment : settings::bypassHostFragments)
        if (!fragment.isEmpty() && address.contains(fragment))
            return true;
    return false;
}

ServerProtocol Server::serverProtocol() const
{
    return protocolForTransport(transport);
}

Server Server::merged(const std::optional<Server>& other) const
{
    QString cleanName = name;
    if (transportLabel && !transportLabel->isEmpty()) {
        const QString suffix = u" ("_s + *transportLabel + u')';
        if (name.endsWith(suffix))
            cleanName.chop(suffix.size());
    }
    const auto fromOther = [&](auto member) { return other && (*other).*member ? (*other).*member : this->*member; };
    return Server {
        .id = other ? other->id : id,
        .name = other ? other->name : cleanName,
        .country = other ? other->country : country,
        .countryCode = other ? other->countryCode : countryCode,
        .city = fromOther(&Server::city),
        .region = fromOther(&Server::region),
        .ipAddress = ipAddress,
        .port = port,
        .protocol = protocol,
        .load = fromOther(&Server::load),
        .pingMs = pingMs,
        .available = available,
        .premium = fromOther(&Server::premium),
        .mobileBypass = false,
        .transport = transport,
        .transportLabel = std::nullopt,
        .nodeId = nodeId,
        .lteMethod = std::nullopt,
        .crimeaOnly = std::nullopt,
        .manualOnly = std::nullopt,
        .translatedCountry = fromOther(&Server::translatedCountry),
        .translatedCity = fromOther(&Server::translatedCity),
    };
}

std::optional<Server> Server::protocolFallback(const QList<Server>& in, ProtocolPreference preference,
    const QSet<QString>& grpcEndpoints, const std::optional<QSet<QString>>& vlessEndpoints) const
{
    if (isMobileBypass())
        return std::nullopt;
    const ServerProtocol current = serverProtocol();
    const QList<ServerProtocol> remaining = protocolsAfter(current, protocolOrder(preference));
    if (remaining.isEmpty())
        return std::nullopt;
    // In the policy's result a node's record for a later protocol carries the id of the node's base server, so this
    // server's variant is found under its own id.
    const QList<Server> candidates
        = HysteriaServerPolicy::visibleServers(in, remaining, false, grpcEndpoints, vlessEndpoints);
    const auto found = std::find_if(
        candidates.begin(), candidates.end(), [&](const Server& candidate) { return candidate.id == id; });
    if (found == candidates.end() || found->isMobileBypass() || found->serverProtocol() == current)
        return std::nullopt;
    return *found;
}

namespace {

std::optional<QSet<QString>> endpointSet(const KeyValueStore* suite, const QString& key)
{
    if (!suite)
        return std::nullopt;
    const auto keys = suite->stringList(key);
    if (!keys)
        return std::nullopt;
    return QSet<QString>(keys->begin(), keys->end());
}

} // namespace

QSet<QString> vpnGrpcEndpoints(const KeyValueStore* suite)
{
    return endpointSet(suite, u"vpn_grpc_endpoints"_s).value_or(QSet<QString>());
}

std::optional<QSet<QString>> vpnVlessEndpoints(const KeyValueStore* suite)
{
    return endpointSet(suite, u"vpn_vless_endpoints"_s);
}

} // namespace tavik
