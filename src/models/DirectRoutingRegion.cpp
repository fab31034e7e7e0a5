/*
 * Converts country codes to regions and regions to the keys of their names.
 */
#include "models/DirectRoutingRegion.h"

namespace tavik {

std::optional<DirectRoutingRegion> directRoutingRegion(const std::optional<QString>& countryCode)
{
    if (!countryCode)
        return std::nullopt;
    // " ru " becomes "RU", the spelling the enumeration's cases use.
    const QString code = countryCode->trimmed().toUpper();
    if (code.isEmpty())
        return std::nullopt;
    return fromRawValue<DirectRoutingRegion>(code);
}

QString regionNameKey(DirectRoutingRegion region)
{
    return QStringLiteral("routing.country.") + rawValue(region).toLower();
}

} // namespace tavik
