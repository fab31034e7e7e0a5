// Session bookkeeping in the app-group suite, shared with the tunnel service: the session reports not yet delivered
// to the service, and the mark that the application itself asked the tunnel to stop.
#pragma once

#include "platform/KeyValueStore.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace tavik {

// One session report that has not reached the service yet.
struct PendingSessionEnd {
    qint64 sessionId = 0;
    double uploadMb = 0;
    double downloadMb = 0;

    // The stored form is a map, not JSON: "sessionId" an integer above 0, "uploadMb" and "downloadMb" numbers, 0
    // when missing or of another type. None when the session id is unusable.
    static std::optional<PendingSessionEnd> fromDictionary(const QVariantMap& dictionary);
    QVariantMap dictionary() const;

    friend bool operator==(const PendingSessionEnd&, const PendingSessionEnd&) = default;
};

// The queue, oldest first, under "vpn_session_pending_ends". Every change writes the whole list, so the last writer
// wins; a removal after a delivery loads the list again first.
inline const QString kPendingSessionEnds = QStringLiteral("vpn_session_pending_ends");
// At most this many, the newest.
inline constexpr qsizetype kPendingSessionEndsLimit = 5;

// Empty without a suite, without a list, or when one element is not a map; entries with an unusable id are dropped.
QList<PendingSessionEnd> loadPendingSessionEnds(const KeyValueStore* suite);
// The list with the session moved to the newest end with the new figures, keeping the five newest.
QList<PendingSessionEnd> upsertPendingSessionEnd(
    qint64 sessionId, QList<PendingSessionEnd> list, double uploadMb, double downloadMb);
// Writes the list in order; an empty list removes the key, and without a suite nothing happens.
void savePendingSessionEnds(const QList<PendingSessionEnd>& list, KeyValueStore* suite);

// The stop mark, left for the other programs of the group: the moment, in seconds since 1970 with fraction, and
// the reason ("app", or the initiator of a disconnect). Each is written only when the suite opens.
inline const QString kStopMarkedByAppAt = QStringLiteral("vpn_stop_marked_by_app_at");
inline const QString kStopMarkedByAppReason = QStringLiteral("vpn_stop_marked_by_app_reason");
// The moment comes as the clock's seconds since 1970, with their whole fraction.
void markVPNStopByApp(AppGroup& appGroup, double at, const QString& reason);

} // namespace tavik
