// The configuration refresh: one run at a time, guarded by a flag that a time-out clears after fifteen seconds.
#include "access/AccessConfiguration.h"
#include "base/Console.h"
#include "models/VPNConfig.h"
#include "models/VPNConfigEntry.h"
#include "models/VPNSubscription.h"

#include <QStringList>

namespace tavik {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

QString protocolName(ServerProtocol protocol)
{
    switch (protocol) {
    case ServerProtocol::hysteria2:
        return u"Hysteria2"_s;
    case ServerProtocol::grpc:
        return u"gRPC"_s;
    case ServerProtocol::xhttp:
        break;
    }
    return u"XHTTP"_s;
}

// The first link that is neither Hysteria2 nor gRPC: a link the XHTTP server can still use when the subscription
// does not name it.
std::optional<QString> firstPlainLink(const QStringList& links, bool alsoWithoutServiceName)
{
    for (const QString& link : links)
        if (!isHysteria2Link(link) && !isGrpcLink(link)
            && !(alsoWithoutServiceName && link.contains(u"serviceName="_s)))
            return link;
    return std::nullopt;
}

} // namespace

AccessConfiguration::AccessConfiguration(Services services)
    : m_state(services.state)
    , m_api(services.api)
    , m_preferences(services.preferences)
    , m_appGroup(services.appGroup)
    , m_log(services.log)
    , m_keychain(services.keychain)
    , m_clock(services.clock)
    , m_resolver(services.resolver)
    , m_catalogue(services.catalogue)
    , m_bypassPlan(services.bypassPlan)
{
}

bool AccessConfiguration::storePair(const SubscriptionLinkPair& pair, std::optional<qint64> keyId, const Server& server)
{
    if (pair.primary)
        storeConnectionString(m_preferences, *pair.primary, pair.xhttp, keyId, server.id);
    else if (pair.xhttp)
        storeConnectionString(m_preferences, *pair.xhttp, pair.xhttp, keyId, server.id);
    return !pair.isEmpty();
}

Task<> AccessConfiguration::refreshConfig(std::stop_token stop)
{
    const std::optional<Server> selected = m_state.connectedServer();
    if (!selected)
        co_return;
    // The run serves the server it started with, whatever is selected meanwhile.
    const Server& server = *selected;
    if (server.id == kAutoWifiServerId || server.id == kAutoLteServerId) {
        const auto kind
            = server.id == kAutoLteServerId ? SubscriptionAutoEntry::Kind::lte : SubscriptionAutoEntry::Kind::wifi;
        co_await ensureAutoEntries(kind, server, stop);
        co_return;
    }

    if (m_state.bookkeeping().isRefreshingConfig) {
        for (int sleeps = 0; sleeps < 80 && m_state.bookkeeping().isRefreshingConfig && !stop.stop_requested();
            ++sleeps)
            co_await m_clock.sleepUnlessStopped(200ms, stop);
        if (stop.stop_requested() || hasStoredLinkFor(m_preferences, server.id)
            || m_state.bookkeeping().isRefreshingConfig)
            co_return;
    }

    const Account account = m_account;
    m_state.bookkeeping().isRefreshingConfig = true;
    m_state.bookkeeping().lastConfigRefreshFailure.reset();
    const auto timeout = std::make_shared<std::stop_source>();
    m_tasks.spawn(u"configuration refresh time-out"_s, [this, account, timeout](std::stop_token scope) {
        return expireRefresh(account, scope, timeout->get_token());
    });

    try {
        co_await runOwnRefresh(server, account, stop);
    } catch (const std::exception& error) {
        // A run whose caller has gone ends quietly, as every run ends; anything else is worth a line.
        if (dynamic_cast<const Cancelled*>(&error) == nullptr)
            consoleLine(u"⚠️ refreshConfig: "_s + errorDescription(error));
    }

    timeout->request_stop();
    // After a sign-out the flag and the follow-ups belong to the next account.
    if (!isCurrent(account))
        co_return;
    m_state.bookkeeping().isRefreshingConfig = false;
    if (hasStoredLinkFor(m_preferences, server.id))
        m_state.bookkeeping().lastConfiguredServerId = server.id;
    spawnFollowUps();
}

void AccessConfiguration::spawnFollowUps()
{
    m_tasks.spawn(
        u"proxy-core configuration refresh"_s, [this](std::stop_token stop) { return refreshXrayConfigCache(stop); });
    m_tasks.spawn(u"bypass candidates update"_s, [this](std::stop_token stop) { return updateBypassCandidates(stop); });
}

Task<> AccessConfiguration::expireRefresh(Account account, std::stop_token scope, std::stop_token run)
{
    std::stop_source either;
    const std::stop_callback onScope(scope, [&either] { either.request_stop(); });
    const std::stop_callback onRun(run, [&either] { either.request_stop(); });
    if (!co_await m_clock.sleepUnlessStopped(configRefreshTimeout, either.get_token()))
        co_return;
    consoleLine(u"⏰ refreshConfig превысил таймаут 15 сек"_s);
    if (isCurrent(account))
        m_state.bookkeeping().isRefreshingConfig = false;
}

Task<> AccessConfiguration::runOwnRefresh(Server server, Account account, std::stop_token stop)
{
    auto& kept = m_state.bookkeeping();
    if (!kept.cachedSubscriptionLinks.isEmpty()
        && storePair(subscriptionLinks(server, kept.cachedSubscriptionLinks), kept.cachedSubscriptionKeyId, server)) {
        refreshSubscriptionLinksInBackground();
        co_return;
    }

    std::optional<VPNSubscription> subscription;
    try {
        subscription = (co_await m_api.request<SubscriptionResponse>(APIClient::get(u"/user/subscription"_s), stop))
                           .subscription;
    } catch (const APIError& error) {
        if (!isCurrent(account))
            co_return;
        if (error.kind() == APIError::Kind::forbidden) {
            consoleLine(u"🚫 Аккаунт заблокирован — прекращаем обновление конфигурации"_s);
            kept.lastConfigRefreshFailure = ConfigRefreshFailure::accountBlocked;
            m_log.log(LogCategory::error, u"The server refused the configuration: account is blocked"_s);
            co_return;
        }
        if (error.kind() == APIError::Kind::subscriptionExpired) {
            consoleLine(u"🚫 Подписка истекла — прекращаем обновление конфигурации"_s);
            kept.lastConfigRefreshFailure = ConfigRefreshFailure::subscriptionExpired;
            m_state.setStatus(VPNStatus::error);
            co_return;
        }
        consoleLine(u"⚠️ /user/subscription не удалось: "_s + error.errorDescription());
    }
    if (!isCurrent(account))
        co_return;
    if (!subscription) {
        co_await refreshFromUserConfig(server, account, stop);
        co_return;
    }

    m_preferences.set(kSubscriptionUrl, subscription->subscriptionUrl);
    QStringList links = subscription->links;
    if (!subscription->subscriptionUrl.isEmpty()) {
        const QStringList fromFeed = co_await m_api.fetchSubscriptionLinks(subscription->subscriptionUrl, stop);
        if (!isCurrent(account))
            co_return;
        if (!fromFeed.isEmpty())
            links = fromFeed;
    }
    kept.lastSubscriptionFetchAt = m_clock.now();
    updateSubscriptionLinks(links, subscription->keyId);
    if (!subscription->subscriptionUrl.isEmpty()) {
        const QString address = subscription->subscriptionUrl;
        m_tasks.spawn(u"subscription device ping"_s,
            [this, address](std::stop_token scope) { return m_api.pingSubscriptionHWID(address, scope); });
    }

    if (storePair(subscriptionLinks(server, links), subscription->keyId, server))
        co_return;
    if (server.serverProtocol() == ServerProtocol::xhttp) {
        if (const auto fallback = firstPlainLink(links, true)) {
            consoleLine(u"⚠️ Используем fallback ссылку (сервер не опознан в подписке)"_s);
            storeConnectionString(m_preferences, *fallback, std::nullopt, subscription->keyId, server.id);
            co_return;
        }
        co_await refreshFromUserConfig(server, account, stop);
        co_return;
    }
    // The previous link would be another server's: the connect must see that there is none for this one.
    const QString protocol = protocolName(server.serverProtocol());
    consoleLine(u"⚠️ "_s + protocol + u"-ссылка для "_s + server.name + u" не найдена в подписке"_s);
    m_log.log(LogCategory::error, u"No "_s + protocol + u" link in the subscription for the selected server"_s);
    storeConnectionString(m_preferences, QString(), std::nullopt, subscription->keyId, server.id);
}

Task<> AccessConfiguration::refreshFromUserConfig(Server server, Account account, std::stop_token stop)
{
    std::optional<VPNConfigResponse> reply;
    try {
        reply = co_await m_api.request<VPNConfigResponse>(APIClient::get(u"/user/config"_s), stop);
    } catch (const APIError& error) {
        consoleLine(u"⚠️ /user/config не удалось: "_s + error.errorDescription());
    }
    if (!isCurrent(account))
        co_return;
    if (reply && !reply->configs.isEmpty()) {
        const VPNConfigEntry entry = reply->configs.first();
        updateSubscriptionLinks(entry.rawLinks, entry.keyId);
        const SubscriptionLinkPair pair = subscriptionLinks(server, entry.rawLinks);
        if (pair.primary)
            consoleLine(u"✅ Найдена TCP ссылка для "_s + server.name + u" (fallback /config)"_s);
        if (storePair(pair, entry.keyId, server))
            co_return;
        if (server.serverProtocol() == ServerProtocol::xhttp) {
            if (const auto fallback = firstPlainLink(entry.rawLinks, false)) {
                storeConnectionString(m_preferences, *fallback, std::nullopt, entry.keyId, server.id);
                co_return;
            }
        }
    }
    co_await refreshFromNewKey(server, account, stop);
}

Task<> AccessConfiguration::refreshFromNewKey(Server server, Account account, std::stop_token stop)
{
    consoleLine(u"⚠️ Конфигурация не найдена. Генерируем новый ключ..."_s);
    std::optional<VPNConfig> config;
    try {
        config = (co_await m_api.generateKey(std::nullopt, stop)).config;
    } catch (const APIError& error) {
        consoleLine(u"❌ Генерация ключа не удалась: "_s + errorDescription(error));
        co_return;
    }
    if (!isCurrent(account))
        co_return;

    const bool xhttpServer = server.serverProtocol() == ServerProtocol::xhttp;
    const QStringList links = config->links.value_or(QStringList());
    if (!links.isEmpty()) {
        // The new key's links join the cache, which keeps the key id it had.
        updateSubscriptionLinks(links, std::nullopt);
        const SubscriptionLinkPair pair = subscriptionLinks(server, links);
        if (pair.primary)
            consoleLine(u"✅ Найдена ссылка для "_s + server.name + u" из нового ключа"_s);
        if (storePair(pair, config->keyId, server))
            co_return;
        if (xhttpServer) {
            if (const auto fallback = firstPlainLink(links, false)) {
                storeConnectionString(m_preferences, *fallback, std::nullopt, config->keyId, server.id);
                co_return;
            }
        }
    }

    const QString connectionString = config->connectionString.value_or(QString());
    if (xhttpServer && connectionString.startsWith(u"vless://"_s) && !isHysteria2Link(connectionString)
        && !isGrpcLink(connectionString)) {
        consoleLine(u"✅ Получен ключ с connection_string"_s);
        storeConnectionString(m_preferences, connectionString, std::nullopt, config->keyId, server.id);
        co_return;
    }
    consoleLine(u"❌ Новый ключ не содержит валидных ссылок"_s);
}

} // namespace tavik
