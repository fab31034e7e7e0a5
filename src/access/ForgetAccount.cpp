// Sign-out: nothing of one account's access may reach the next one.
#include "access/AccessConfiguration.h"

namespace tavik {

void AccessConfiguration::forgetAccount()
{
    // Work of this account that is still running sees the change after its next wait and stores nothing more.
    ++m_account;
    m_tasks.cancelAll();

    auto& kept = m_state.bookkeeping();
    kept.cachedSubscriptionLinks.clear();
    kept.cachedSubscriptionKeyId.reset();
    kept.lastConfiguredServerId.reset();
    kept.lastSubscriptionFetchAt.reset();
    kept.lastAutoEntriesFetchAt.reset();
    kept.isRefreshingConfig = false;
    kept.isRefreshingSubscriptionInBackground = false;
    kept.lastConfigRefreshFailure.reset();
    m_state.setAutoServers({});
    m_state.setGrpcAvailable(false);

    const QStringList accountKeys {
        StoredLink::kConnectionString,
        StoredLink::kConnectionStringServerId,
        StoredLink::kConnectionStringXhttp,
        StoredLink::kCurrentKeyId,
        kSubscriptionUrl,
        kXrayConfigsCache,
        SubscriptionAutoEntry::kAutoEntries,
        kCachedSubscriptionStatus,
        kWidgetSubscriptionLinks,
        kGrpcEndpoints,
        kVlessEndpoints,
        kBypassCandidates,
    };
    KeyValueStore* suite = m_appGroup.suite();
    for (const QString& key : accountKeys) {
        m_preferences.remove(key);
        if (suite)
            suite->remove(key);
    }
}

} // namespace tavik
