/*
 * Keeps a single snoozed build with its end time in the preferences; a later snooze overwrites
 * both.
 */
#include "system/UpdateSnooze.h"

namespace tavik {

void snoozeUpdatePrompt(KeyValueStore& preferences, const QDateTime& now)
{
    const std::optional<qint64> pending = preferences.integer(kUpdatePendingBuild);
    if (!pending)
        return;
    preferences.set(kUpdateSnoozeBuild, *pending);
    preferences.set(kUpdateSnoozeUntil, double(now.toSecsSinceEpoch() + 86400));
}

bool isUpdatePromptSnoozed(const KeyValueStore& preferences, qint64 build, const QDateTime& now)
{
    const qint64 snoozed = preferences.integer(kUpdateSnoozeBuild).value_or(0);
    const double until = preferences.number(kUpdateSnoozeUntil).value_or(0);
    // Both sides are in seconds, the left with its fraction; at exactly the stored time the snooze
    // is over.
    return snoozed == build && double(now.toMSecsSinceEpoch()) / 1000.0 < until;
}

} // namespace tavik
