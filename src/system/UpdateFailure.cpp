/*
 * Builds text keys such as "update.failure.no_key" from a failure kind.
 */
#include "system/UpdateFailure.h"

namespace tavik {

QString failureKey(UpdateFailure kind)
{
    return QStringLiteral("update.failure.") + rawValue(kind);
}

} // namespace tavik
