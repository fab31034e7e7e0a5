#include "access/BypassPlanStore.h"

namespace tavik {

QStringList BypassPlanStore::storedOrder() const
{
    const KeyValueStore* suite = m_appGroup.suite();
    if (!suite)
        return {};
    return suite->stringList(orderKey).value_or(QStringList());
}

std::optional<QString> BypassPlanStore::storedCarrier() const
{
    const KeyValueStore* suite = m_appGroup.suite();
    if (!suite)
        return std::nullopt;
    auto carrier = suite->string(carrierKey);
    if (!carrier || carrier->isEmpty())
        return std::nullopt;
    return carrier;
}

void BypassPlanStore::save(const QStringList& order, const std::optional<QString>& carrier)
{
    KeyValueStore* suite = m_appGroup.suite();
    if (!suite)
        return;
    if (!order.isEmpty())
        suite->set(orderKey, order);
    if (carrier && !carrier->isEmpty()) {
        suite->set(carrierKey, *carrier);
        suite->set(carrierAtKey, double(m_clock.now().toMSecsSinceEpoch()) / 1000.0);
    }
}

} // namespace tavik
