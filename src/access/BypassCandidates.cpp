// The LTE bypass servers in the carrier's order, the carrier itself, and the candidates that the tunnel service
// may fall back to on its own.
#include "access/AccessConfiguration.h"
#include "access/BypassServers.h"
#include "models/IPv4.h"
#include "models/LinkComponents.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

namespace tavik {

using namespace Qt::StringLiterals;

namespace {

// Shared by the list and by the early exit of the candidate update, so that both agree on which
// servers count.
bool isAvailableBypass(const Server& server)
{
    return server.available && server.isMobileBypass();
}

} // namespace

QList<Server> AccessConfiguration::lteBypassServers() const
{
    QList<Server> bypass;
    for (const Server& server : m_catalogue.servers())
        if (isAvailableBypass(server))
            bypass.append(server);
    return orderServers(bypass, m_bypassPlan.storedOrder(),
        [this](const QString& serverId) { return m_catalogue.pingResult(serverId); });
}

Task<> AccessConfiguration::refreshBypassPlan(std::stop_token stop)
{
    // The service can tell the carrier only while the traffic does not go through a tunnel.
    if (m_state.status() != VPNStatus::disconnected)
        co_return;
    // Taken before the request suspends: a sign-out meanwhile moves m_account on, and the late
    // answer is then dropped.
    const Account account = m_account;
    const QString networkType = m_state.isOnCellular() ? u"cellular"_s : u"wifi"_s;
    const std::optional<QString> carrier = co_await m_api.networkWhoami(networkType, stop);
    if (isCurrent(account) && carrier)
        m_bypassPlan.save({}, carrier);
}

Task<> AccessConfiguration::updateBypassCandidates(std::stop_token stop)
{
    if (!m_appGroup.suite())
        co_return;
    // The account, links and servers are read before the first suspension, so the targets all come
    // from one state.
    const Account account = m_account;
    const QStringList links = m_state.bookkeeping().cachedSubscriptionLinks;
    const QList<Server> catalogue = m_catalogue.servers();
    // Removing the key keeps candidates of an earlier run from staying on offer.
    if (links.isEmpty() || std::none_of(catalogue.begin(), catalogue.end(), isAvailableBypass)) {
        m_appGroup.suite()->remove(kBypassCandidates);
        co_return;
    }

    struct Target {
        QString link;
        QString host;
        QString ipAddress;
    };
    QList<Target> targets;
    // The limit counts servers, not links: if two of the first five have no link, three candidates
    // remain and the sixth server is not tried.
    for (const Server& server : lteBypassServers().mid(0, maximumBypassCandidates)) {
        const SubscriptionLinkPair pair = subscriptionLinks(server, links);
        // XHTTP goes first here, the reverse of storePair.
        const std::optional<QString> link = pair.xhttp ? pair.xhttp : pair.primary;
        if (!link)
            continue;
        const auto components = LinkComponents::parse(*link);
        const bool hasHost = components && components->host && !components->host->isEmpty();
        // A link that does not parse or names no host is still kept, with the server's own address
        // as its host.
        targets.append({*link, hasHost ? *components->host : server.ipAddress, server.ipAddress});
    }

    QJsonArray candidates;
    for (const Target& target : targets) {
        // The lookups go through the resolver, which keeps them off the main thread.
        const std::optional<QString> resolved = co_await resolveIPv4(m_resolver, target.host, stop);
        // Checked after every lookup, since writing after a sign-out would bring back links that
        // forgetAccount has removed.
        if (!isCurrent(account))
            co_return;
        // A failed lookup or a reserved address gives way to the catalogue's address.
        const QString address = resolved && !isReservedIPv4(*resolved) ? *resolved : target.ipAddress;
        candidates.append(QJsonObject {{u"connection_string"_s, target.link}, {u"server_ip"_s, address}});
    }

    // Asked for again, because the check at the top was made before the lookups suspended.
    KeyValueStore* suite = m_appGroup.suite();
    if (!suite)
        co_return;
    if (candidates.isEmpty())
        suite->remove(kBypassCandidates);
    else
        suite->set(kBypassCandidates, json::compact(candidates));
}

} // namespace tavik
