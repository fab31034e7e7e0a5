// The user's direct-routing choice, kept in the user's preferences and again in the app-group suite, so that the
// tunnel service sees it too. Every load repairs both stores: a code that names no region is removed, and an
// enabled setting without a region gets Russia.
#pragma once

#include "models/DirectRoutingRegion.h"
#include "platform/KeyValueStore.h"

#include <QStringView>

#include <optional>

namespace tavik {

struct DirectRoutingSetting {
    bool enabled = false;
    std::optional<DirectRoutingRegion> region;

    friend bool operator==(const DirectRoutingSetting&, const DirectRoutingSetting&) = default;
};

class DirectRoutingPreferences {
public:
    // The same keys in both stores: a Boolean, and the region's code in upper case (missing when none is chosen).
    static constexpr QStringView enabledKey = u"vpn_geosite_split";
    static constexpr QStringView regionKey = u"vpn_direct_country";

    // The suite is absent when it cannot be opened; then only the preferences are used.
    DirectRoutingPreferences(KeyValueStore& primary, KeyValueStore* shared);

    // The stored setting, resolved and written back. The preferences win over the suite.
    DirectRoutingSetting load();
    void save(const DirectRoutingSetting& setting);
    // Switches direct routing off and keeps the chosen region for the next time it is switched on.
    void disable();

private:
    std::optional<QString> storedCode() const;

    KeyValueStore& m_primary;
    KeyValueStore* m_shared;
};

} // namespace tavik
