#include "models/Traffic.h"

#include <cmath>

namespace tavik::json {

std::optional<qint64> TruncatedCount::read(const Slot& slot)
{
    if (slot.missing() || !slot.value->isDouble())
        return std::nullopt;
    if (auto value = exactInteger(*slot.value))
        return value;
    const double truncated = std::trunc(slot.value->toDouble());
    // 2^63 itself is out of range; every double below it converts exactly.
    if (std::isfinite(truncated) && truncated >= -9223372036854775808.0 && truncated < 9223372036854775808.0)
        return qint64(truncated);
    return std::nullopt;
}

} // namespace tavik::json
