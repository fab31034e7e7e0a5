// The subscription's links as cached in memory and mirrored for the widgets, the endpoint lists the catalogue is
// built from, and the throttled background refresh that keeps them fresh between connects.
#include "access/AccessConfiguration.h"
#include "base/Console.h"
#include "models/ServerProtocol.h"
#include "models/VPNSubscription.h"

#include <QScopeGuard>
#include <QSet>

namespace tavik {

using namespace Qt::StringLiterals;

namespace {

QSet<QString> asSet(const QStringList& list)
{
    return QSet<QString>(list.begin(), list.end());
}

} // namespace

QString AccessConfiguration::subscriptionUrl() const
{
    return m_preferences.string(kSubscriptionUrl).value_or(QString());
}

void AccessConfiguration::updateSubscriptionLinks(const QStringList& links, std::optional<qint64> keyId)
{
    if (links.isEmpty())
        return;
    auto& kept = m_state.bookkeeping();
    const bool changed = links != kept.cachedSubscriptionLinks;
    kept.cachedSubscriptionLinks = links;
    if (keyId)
        kept.cachedSubscriptionKeyId = keyId;
    if (KeyValueStore* suite = m_appGroup.suite())
        suite->set(kWidgetSubscriptionLinks, links);
    publishEndpointLists(links, true);
    if (changed)
        kept.lastConfiguredServerId.reset();
}

bool AccessConfiguration::publishEndpointLists(const QStringList& links, bool rebuildCatalogue)
{
    const QStringList grpc = grpcEndpoints(links);
    const QStringList vless = vlessEndpoints(links);
    m_state.setGrpcAvailable(!grpc.isEmpty());
    if (KeyValueStore* suite = m_appGroup.suite()) {
        const QStringList storedGrpc = suite->stringList(kGrpcEndpoints).value_or(QStringList());
        const std::optional<QStringList> storedVless = suite->stringList(kVlessEndpoints);
        if (asSet(storedGrpc) == asSet(grpc) && storedVless && asSet(*storedVless) == asSet(vless))
            return false;
        suite->set(kGrpcEndpoints, grpc);
        suite->set(kVlessEndpoints, vless);
    }
    m_log.log(LogCategory::info, u"Subscription entries: %1 gRPC, %2 VLESS"_s.arg(grpc.size()).arg(vless.size()));
    if (rebuildCatalogue)
        m_catalogue.rebuildServers();
    return true;
}

void AccessConfiguration::refreshSubscriptionLinksInBackground()
{
    if (!m_keychain.read(KeychainManager::kAuthToken))
        return;
    auto& kept = m_state.bookkeeping();
    if (kept.isRefreshingSubscriptionInBackground)
        return;
    const QDateTime now = m_clock.now();
    if (isRecent(kept.lastSubscriptionFetchAt, now, backgroundRefreshSpacing))
        return;
    kept.lastSubscriptionFetchAt = now;
    kept.isRefreshingSubscriptionInBackground = true;
    const Account account = m_account;
    m_tasks.spawn(u"background subscription refresh"_s,
        [this, account](std::stop_token stop) { return runBackgroundFetch(account, stop); });
}

Task<> AccessConfiguration::runBackgroundFetch(Account account, std::stop_token stop)
{
    const auto done = qScopeGuard([this, account] {
        if (isCurrent(account))
            m_state.bookkeeping().isRefreshingSubscriptionInBackground = false;
    });
    co_await fetchSubscriptionLinksInBackground(stop);
}

Task<> AccessConfiguration::fetchSubscriptionLinksInBackground(std::stop_token stop)
{
    const Account account = m_account;
    std::optional<VPNSubscription> subscription;
    try {
        subscription = (co_await m_api.request<SubscriptionResponse>(APIClient::get(u"/user/subscription"_s), stop))
                           .subscription;
    } catch (const APIError& error) {
        consoleLine(u"⚠️ Фоновое обновление подписки не удалось: "_s + error.errorDescription());
        co_return;
    }
    if (!isCurrent(account))
        co_return;

    QStringList links = subscription->links;
    if (!subscription->subscriptionUrl.isEmpty()) {
        m_preferences.set(kSubscriptionUrl, subscription->subscriptionUrl);
        const QStringList fromFeed = co_await m_api.fetchSubscriptionLinks(subscription->subscriptionUrl, stop);
        if (!isCurrent(account))
            co_return;
        if (!fromFeed.isEmpty())
            links = fromFeed;
    }
    if (links.isEmpty())
        co_return;
    const bool unchanged = links == m_state.bookkeeping().cachedSubscriptionLinks;
    updateSubscriptionLinks(links, subscription->keyId);
    if (unchanged)
        co_return;
    m_log.log(LogCategory::info, u"Subscription links refreshed in the background: %1"_s.arg(links.size()));
    refreshXrayConfigCacheInBackground();
    co_await updateBypassCandidates(stop);
}

} // namespace tavik
