#include "models/SubscriptionCache.h"

namespace tavik {

void SubscriptionCache::save(const std::optional<QString>& status, const std::optional<QDateTime>& expiresAt)
{
    if (status)
        m_defaults.set(kStatus, *status);
    else
        m_defaults.remove(kStatus);
    if (expiresAt)
        m_defaults.set(kExpiresAt, *expiresAt);
    else
        m_defaults.remove(kExpiresAt);
    m_defaults.set(kSyncedAt, m_clock.now());
}

} // namespace tavik
