// The proxy-core configurations of the subscription's servers, cached whole in the preferences, and the automatic
// Wi-Fi and LTE entries that come with them.
#include "access/AccessConfiguration.h"
#include "base/Console.h"
#include "base/Enumeration.h"
#include "models/LinkComponents.h"
#include "models/ServerProtocol.h"
#include "models/VPNSubscription.h"

#include <QRegularExpression>
#include <QTimer>

namespace tavik {

using namespace Qt::StringLiterals;
using SubscriptionAutoEntry::Kind;

namespace {

// Link and configuration families: which configurations a link may be given.
enum class Family { vless, hysteria2, grpc };

Family familyOfLink(const QString& link)
{
    if (isHysteria2Link(link))
        return Family::hysteria2;
    if (isGrpcLink(link))
        return Family::grpc;
    return Family::vless;
}

Family familyOfConfiguration(const QString& xrayJson)
{
    static const QRegularExpression hysteria(uR"("protocol"\s*:\s*"hysteria2?")"_s);
    static const QRegularExpression grpc(uR"("network"\s*:\s*"grpc")"_s);
    if (hysteria.match(xrayJson).hasMatch())
        return Family::hysteria2;
    if (grpc.match(xrayJson).hasMatch())
        return Family::grpc;
    return Family::vless;
}

// The per-user configurations; none when the request fails, which is reported as an empty reply is.
Task<QList<XrayServerConfig>> userXrayConfigs(APIClient& api, std::stop_token stop)
{
    try {
        co_return (co_await api.request<XrayConfigResponse>(APIClient::get(u"/user/xray-config"_s), stop)).configs;
    } catch (const APIError&) {
        co_return QList<XrayServerConfig>();
    }
}

// The subscription's feed address; none when the request fails.
Task<std::optional<QString>> subscriptionAddress(APIClient& api, std::stop_token stop)
{
    try {
        co_return (co_await api.request<SubscriptionResponse>(APIClient::get(u"/user/subscription"_s), stop))
            .subscription.subscriptionUrl;
    } catch (const APIError&) {
        co_return std::nullopt;
    }
}

void reportNoConfigurations()
{
    consoleLine(u"⚠️ Xray config cache: не удалось получить конфиги"_s);
}

} // namespace

void AccessConfiguration::writeXrayConfigCache(const QList<XrayServerConfig>& configs)
{
    m_preferences.set(kXrayConfigsCache, json::write(configs));
}

Task<> AccessConfiguration::refreshXrayConfigCache(std::stop_token stop)
{
    const Account account = m_account;
    QList<XrayServerConfig> configs;
    if (const QString address = subscriptionUrl(); !address.isEmpty()) {
        const auto fetched = co_await m_api.fetchXrayConfigs(address, stop);
        if (!isCurrent(account))
            co_return;
        if (fetched) {
            storeAutoEntries(fetched->autoEntries);
            configs = fetched->configs;
        }
    }
    if (!configs.isEmpty()) {
        writeXrayConfigCache(configs);
        co_return;
    }

    configs = co_await userXrayConfigs(m_api, stop);
    if (!isCurrent(account))
        co_return;
    if (!configs.isEmpty())
        writeXrayConfigCache(configs);
    else
        reportNoConfigurations();
}

void AccessConfiguration::refreshXrayConfigCacheInBackground()
{
    m_tasks.spawn(
        u"proxy-core configuration refresh"_s, [this](std::stop_token stop) { return refreshXrayConfigCache(stop); });
}

void AccessConfiguration::storeAutoEntries(const QList<SubscriptionAutoEntry::Entry>& entries)
{
    m_state.bookkeeping().lastAutoEntriesFetchAt = m_clock.now();
    SubscriptionAutoEntry::saveAutoEntries(m_preferences, entries);

    QList<Server> servers;
    QStringList kinds;
    for (const auto& entry : entries) {
        servers.append(SubscriptionAutoEntry::server(entry));
        kinds.append(rawValue(entry.kind));
    }
    // Published in a step of its own on the main thread; dropped when this object goes first, or when the account
    // was signed out meanwhile.
    QTimer::singleShot(
        0, &m_mainThreadSteps, [this, account = m_account, servers = std::move(servers), kinds = std::move(kinds)] {
            if (isCurrent(account))
                publishAutoServers(servers, kinds);
        });
}

void AccessConfiguration::publishAutoServers(const QList<Server>& servers, const QStringList& kinds)
{
    const QList<Server> current = m_state.autoServers();
    const auto sameServers = [&] {
        if (current.size() != servers.size())
            return false;
        for (qsizetype i = 0; i < servers.size(); ++i)
            if (current[i].id != servers[i].id || current[i].ipAddress != servers[i].ipAddress)
                return false;
        return true;
    };
    if (sameServers())
        return;
    m_state.setAutoServers(servers);
    m_log.log(LogCategory::info, u"Subscription Auto entries: "_s + kinds.join(u", "_s));
}

void AccessConfiguration::refreshAutoEntriesIfNeeded()
{
    if (!m_keychain.read(KeychainManager::kAuthToken))
        return;
    auto& kept = m_state.bookkeeping();
    const QDateTime now = m_clock.now();
    if (isRecent(kept.lastAutoEntriesFetchAt, now, backgroundRefreshSpacing))
        return;
    kept.lastAutoEntriesFetchAt = now;
    const Account account = m_account;
    m_tasks.spawn(u"automatic entries refresh"_s,
        [this, account](std::stop_token stop) { return refreshAutoEntries(account, stop); });
}

Task<> AccessConfiguration::refreshAutoEntries(Account account, std::stop_token stop)
{
    if (subscriptionUrl().isEmpty()) {
        // Only the address is wanted here; the links are the configuration refresh's business. Without one, the
        // per-user configurations are asked for all the same.
        const std::optional<QString> address = co_await subscriptionAddress(m_api, stop);
        if (!isCurrent(account))
            co_return;
        if (address && !address->isEmpty())
            m_preferences.set(kSubscriptionUrl, *address);
    }
    co_await refreshXrayConfigCache(stop);
}

Task<> AccessConfiguration::ensureAutoEntries(Kind kind, Server server, std::stop_token stop)
{
    const Account account = m_account;
    m_state.bookkeeping().lastConfigRefreshFailure.reset();
    if (subscriptionUrl().isEmpty() || m_state.bookkeeping().cachedSubscriptionLinks.isEmpty()) {
        co_await fetchSubscriptionLinksInBackground(stop);
        if (!isCurrent(account))
            co_return;
    }
    if (SubscriptionAutoEntry::autoEntry(kind, m_preferences)) {
        refreshXrayConfigCacheInBackground();
    } else {
        co_await refreshXrayConfigCache(stop);
        if (!isCurrent(account))
            co_return;
    }

    const std::optional<qint64> keyId = m_state.bookkeeping().cachedSubscriptionKeyId;
    const auto entry = SubscriptionAutoEntry::autoEntry(kind, m_preferences);
    if (!entry) {
        m_log.log(LogCategory::error,
            u"No Auto "_s + (kind == Kind::lte ? u"lte"_s : u"wifi"_s) + u" entry in the subscription"_s);
        storeConnectionString(m_preferences, QString(), std::nullopt, keyId, server.id);
        co_return;
    }
    const Server fromEntry = SubscriptionAutoEntry::server(*entry);
    if (fromEntry.ipAddress != server.ipAddress || fromEntry.port != server.port)
        m_state.setConnectedServer(fromEntry);
    storeConnectionString(m_preferences, kAutoLinkScheme + rawValue(kind), std::nullopt, keyId, server.id);
    m_state.bookkeeping().lastConfiguredServerId = server.id;
    m_tasks.spawn(
        u"bypass candidates update"_s, [this](std::stop_token scope) { return updateBypassCandidates(scope); });
}

std::optional<QString> AccessConfiguration::cachedXrayConfig(const QString& link) const
{
    if (link.startsWith(kAutoLinkScheme)) {
        const QString rest = link.mid(kAutoLinkScheme.size());
        for (const Kind kind : {Kind::wifi, Kind::lte})
            if (rest == rawValue(kind)) {
                const auto entry = SubscriptionAutoEntry::autoEntry(kind, m_preferences);
                return entry ? std::optional(entry->xrayJson) : std::nullopt;
            }
    }

    const auto stored = m_preferences.data(kXrayConfigsCache);
    if (!stored)
        return std::nullopt;
    QList<XrayServerConfig> configs;
    try {
        configs = json::decode<QList<XrayServerConfig>>(*stored);
    } catch (const json::DecodeError&) {
        return std::nullopt;
    }
    const auto components = LinkComponents::parse(link);
    if (!components || !components->host || components->host->isEmpty())
        return std::nullopt;
    // Exactly as written: a configuration is found by the host the link names.
    const QString host = *components->host;
    const qint64 port = components->port.value_or(443);
    const Family family = familyOfLink(link);

    QList<XrayServerConfig> sameFamily;
    for (const XrayServerConfig& config : configs)
        if (familyOfConfiguration(config.xrayJson) == family)
            sameFamily.append(config);
    for (const XrayServerConfig& config : sameFamily)
        if (config.host == host && config.port == port)
            return config.xrayJson;
    // Only VLESS configurations carry over to another port of the same host.
    if (family == Family::vless)
        for (const XrayServerConfig& config : sameFamily)
            if (config.host == host)
                return config.xrayJson;
    return std::nullopt;
}

} // namespace tavik
