// The update prompt's "later": the build it offered is not offered again for a day.
#pragma once

#include "platform/KeyValueStore.h"

#include <QDateTime>

namespace tavik {

inline const QString kUpdateLastCheck = QStringLiteral("mac_update_last_check");
inline const QString kUpdatePendingBuild = QStringLiteral("mac_update_pending_build");
inline const QString kUpdateSnoozeBuild = QStringLiteral("mac_update_snooze_build");
inline const QString kUpdateSnoozeUntil = QStringLiteral("mac_update_snooze_until");
inline const QString kUpdateReconnect = QStringLiteral("mac_update_reconnect");

// Remembers the pending build, when one is stored, as snoozed until a day after now.
void snoozeUpdatePrompt(KeyValueStore& preferences, const QDateTime& now);
// The build is the snoozed one and the day has not passed.
bool isUpdatePromptSnoozed(const KeyValueStore& preferences, qint64 build, const QDateTime& now);

} // namespace tavik
