// The carrier's order of LTE bypass servers and the carrier it belongs to, kept in the application group's suite
// for the tunnel service. A suite that cannot be opened reads as nothing and takes no writes.
#pragma once

#include "base/Clock.h"
#include "platform/KeyValueStore.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tavik {

class BypassPlanStore {
public:
    static inline const QString orderKey = QStringLiteral("vpn_bypass_plan");
    static inline const QString carrierKey = QStringLiteral("vpn_mobile_carrier");
    // Seconds since 1970 when the carrier was stored.
    static inline const QString carrierAtKey = QStringLiteral("vpn_mobile_carrier_at");

    BypassPlanStore(AppGroup& appGroup, const Clock& clock)
        : m_appGroup(appGroup)
        , m_clock(clock)
    {
    }

    // Server ids in the carrier's order of preference; empty when nothing usable is stored.
    QStringList storedOrder() const;
    std::optional<QString> storedCarrier() const;
    // An empty order leaves the stored one, and an absent or empty carrier the stored carrier and its time.
    void save(const QStringList& order, const std::optional<QString>& carrier);

private:
    AppGroup& m_appGroup;
    const Clock& m_clock;
};

} // namespace tavik
