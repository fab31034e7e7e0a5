#include "models/DirectRoutingRegion.h"

#include "base/Text.h"

namespace tavik {

std::optional<DirectRoutingRegion> directRoutingRegion(const std::optional<QString>& countryCode)
{
    if (!countryCode)
        return std::nullopt;
    const QString code = text::trimmed(*countryCode).toUpper();
    if (code.isEmpty())
        return std::nullopt;
    return fromRawValue<DirectRoutingRegion>(code);
}

QString displayKey(DirectRoutingRegion region)
{
    return QStringLiteral("routing.country.") + rawValue(region);
}

} // namespace tavik
