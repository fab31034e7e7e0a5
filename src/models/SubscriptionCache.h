// The subscription status and expiry of the last profile fetch, kept in the user's preferences with the time of the
// save. Nothing in the application reads them back.
#pragma once

#include "base/Clock.h"
#include "platform/KeyValueStore.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace tavik {

class SubscriptionCache {
public:
    static inline const QString kStatus = QStringLiteral("sub_cache_status");
    static inline const QString kExpiresAt = QStringLiteral("sub_cache_expires_at");
    static inline const QString kSyncedAt = QStringLiteral("sub_cache_synced_at");

    SubscriptionCache(KeyValueStore& defaults, const Clock& clock)
        : m_defaults(defaults)
        , m_clock(clock)
    {
    }

    // An absent status or expiry removes its key; the time of the save is written in every case.
    void save(const std::optional<QString>& status, const std::optional<QDateTime>& expiresAt);

private:
    KeyValueStore& m_defaults;
    const Clock& m_clock;
};

} // namespace tavik
