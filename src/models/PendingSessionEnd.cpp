#include "models/PendingSessionEnd.h"

#include <cmath>

namespace tavik {

using namespace Qt::StringLiterals;

namespace {

std::optional<double> number(const QVariant& value)
{
    if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Double)
        return value.toDouble();
    return std::nullopt;
}

// A whole number, also when another writer stored it as a double.
std::optional<qint64> integer(const QVariant& value)
{
    if (value.typeId() == QMetaType::LongLong)
        return value.toLongLong();
    if (value.typeId() == QMetaType::Double) {
        const double number = value.toDouble();
        if (std::isfinite(number) && std::trunc(number) == number && std::abs(number) < 9.0e18)
            return qint64(number);
    }
    return std::nullopt;
}

} // namespace

std::optional<PendingSessionEnd> PendingSessionEnd::fromDictionary(const QVariantMap& dictionary)
{
    const std::optional<qint64> sessionId = integer(dictionary.value(u"sessionId"_s));
    if (!sessionId || *sessionId <= 0)
        return std::nullopt;
    return PendingSessionEnd {
        .sessionId = *sessionId,
        .uploadMb = number(dictionary.value(u"uploadMb"_s)).value_or(0),
        .downloadMb = number(dictionary.value(u"downloadMb"_s)).value_or(0),
    };
}

QVariantMap PendingSessionEnd::dictionary() const
{
    return {{u"sessionId"_s, sessionId}, {u"uploadMb"_s, uploadMb}, {u"downloadMb"_s, downloadMb}};
}

QList<PendingSessionEnd> loadPendingSessionEnds(const KeyValueStore* suite)
{
    if (!suite)
        return {};
    const std::optional<QVariantList> stored = suite->list(kPendingSessionEnds);
    if (!stored)
        return {};
    QList<PendingSessionEnd> list;
    for (const QVariant& element : *stored) {
        // Data of another shape is not repaired here; the next save overwrites it.
        if (element.typeId() != QMetaType::QVariantMap)
            return {};
        if (auto entry = PendingSessionEnd::fromDictionary(element.toMap()))
            list.append(*entry);
    }
    return list;
}

QList<PendingSessionEnd> upsertPendingSessionEnd(
    qint64 sessionId, QList<PendingSessionEnd> list, double uploadMb, double downloadMb)
{
    list.removeIf([&](const PendingSessionEnd& entry) { return entry.sessionId == sessionId; });
    list.append({.sessionId = sessionId, .uploadMb = uploadMb, .downloadMb = downloadMb});
    if (list.size() > kPendingSessionEndsLimit)
        list.remove(0, list.size() - kPendingSessionEndsLimit);
    return list;
}

void savePendingSessionEnds(const QList<PendingSessionEnd>& list, KeyValueStore* suite)
{
    if (!suite)
        return;
    if (list.isEmpty()) {
        suite->remove(kPendingSessionEnds);
        return;
    }
    QVariantList stored;
    stored.reserve(list.size());
    for (const PendingSessionEnd& entry : list)
        stored.append(entry.dictionary());
    suite->set(kPendingSessionEnds, stored);
}

void markVPNStopByApp(AppGroup& appGroup, double at, const QString& reason)
{
    if (KeyValueStore* suite = appGroup.suite())
        suite->set(kStopMarkedByAppAt, at);
    if (KeyValueStore* suite = appGroup.suite())
        suite->set(kStopMarkedByAppReason, reason);
}

} // namespace tavik
