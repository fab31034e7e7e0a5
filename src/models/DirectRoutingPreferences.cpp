/*
 * Reads the direct-routing choice from two stores, settles it into one consistent setting and
 * writes that to both. Flag and code are looked up separately, so one may come from the
 * preferences and the other from the suite. load saves even when nothing changed, and disable goes
 * through the same save.
 */
#include "models/DirectRoutingPreferences.h"

namespace tavik {

DirectRoutingPreferences::DirectRoutingPreferences(KeyValueStore& primary, KeyValueStore* shared)
    : m_primary(primary)
    , m_shared(shared)
{
}

DirectRoutingSetting DirectRoutingPreferences::load()
{
    std::optional<bool> storedFlag = m_primary.boolean(enabledKey.toString());
    if (!storedFlag && m_shared)
        storedFlag = m_shared->boolean(enabledKey.toString());
    const std::optional<QString> code = storedCode();
    const std::optional<DirectRoutingRegion> storedRegion = directRoutingRegion(code);

    // An unknown code such as "XX" switches routing off even if the flag is true; a region stored
    // with a false flag is kept.
    DirectRoutingSetting setting;
    if (code && !storedRegion)
        setting = {false, std::nullopt};
    else if (storedFlag.value_or(false))
        setting = {true, storedRegion.value_or(DirectRoutingRegion::russia)};
    else
        setting = {false, storedRegion};
    save(setting);
    return setting;
}

void DirectRoutingPreferences::save(const DirectRoutingSetting& setting)
{
    for (KeyValueStore* store : {&m_primary, m_shared}) {
        if (!store)
            continue;
        store->set(enabledKey.toString(), setting.enabled);
        // Without the removal, storedCode would find the earlier region again on the next load.
        if (setting.region)
            store->set(regionKey.toString(), rawValue(*setting.region));
        else
            store->remove(regionKey.toString());
    }
}

void DirectRoutingPreferences::disable()
{
    save({false, directRoutingRegion(storedCode())});
}

std::optional<QString> DirectRoutingPreferences::storedCode() const
{
    if (auto code = m_primary.string(regionKey.toString()))
        return code;
    return m_shared ? m_shared->string(regionKey.toString()) : std::nullopt;
}

} // namespace tavik
