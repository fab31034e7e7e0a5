/*
 * Reduces values to the few types a store holds, and reads them back by exact type. The typed
 * readers all go through value(), which the concrete store supplies, and answer a missing key and
 * a value of another type alike, with none. A list of texts has no stored type of its own: it
 * becomes a general list, and its reader checks each element again.
 */
#include "platform/KeyValueStore.h"

namespace tavik {

std::optional<QVariant> storableValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return value;
    case QMetaType::Int:
    case QMetaType::UInt:
        // Both fit a signed 64-bit integer, so 4294967295 stays positive. Unsigned 64-bit values
        // are not listed and end in the default refusal.
        return QVariant(value.toLongLong());
    case QMetaType::QDateTime:
        // Keeps the instant but not the zone: 12:00 at +02:00 is stored as 10:00 UTC.
        return value.toDateTime().isValid() ? std::optional(QVariant(value.toDateTime().toUTC())) : std::nullopt;
    case QMetaType::QStringList: {
        QVariantList list;
        for (const QString& text : value.toStringList())
            list.append(text);
        return QVariant(list);
    }
    case QMetaType::QVariantList: {
        QVariantList list;
        for (const QVariant& element : value.toList()) {
            // Recursion covers any nesting. One refused element refuses the whole container, so
            // nothing is dropped unnoticed; an empty one passes.
            auto stored = storableValue(element);
            if (!stored)
                return std::nullopt;
            list.append(*stored);
        }
        return QVariant(list);
    }
    case QMetaType::QVariantMap: {
        QVariantMap map;
        const QVariantMap source = value.toMap();
        for (auto it = source.begin(); it != source.end(); ++it) {
            auto stored = storableValue(it.value());
            if (!stored)
                return std::nullopt;
            map.insert(it.key(), *stored);
        }
        return QVariant(map);
    }
    default:
        return std::nullopt;
    }
}

namespace {
template <typename T> std::optional<T> typed(const std::optional<QVariant>& value, QMetaType::Type type)
{
    // Compared before reading because value<T>() converts by itself: the text "5" would otherwise
    // pass for the integer 5.
    if (!value || value->typeId() != type)
        return std::nullopt;
    return value->value<T>();
}
} // namespace

std::optional<bool> KeyValueStore::boolean(const QString& key) const
{
    return typed<bool>(value(key), QMetaType::Bool);
}

std::optional<qint64> KeyValueStore::integer(const QString& key) const
{
    return typed<qint64>(value(key), QMetaType::LongLong);
}

std::optional<double> KeyValueStore::number(const QString& key) const
{
    const auto stored = value(key);
    // Integers beyond 2^53 lose precision here: 9007199254740993 reads as 9007199254740992.
    if (stored && (stored->typeId() == QMetaType::Double || stored->typeId() == QMetaType::LongLong))
        return stored->toDouble();
    return std::nullopt;
}

std::optional<QString> KeyValueStore::string(const QString& key) const
{
    return typed<QString>(value(key), QMetaType::QString);
}

std::optional<QDateTime> KeyValueStore::date(const QString& key) const
{
    return typed<QDateTime>(value(key), QMetaType::QDateTime);
}

std::optional<QByteArray> KeyValueStore::data(const QString& key) const
{
    return typed<QByteArray>(value(key), QMetaType::QByteArray);
}

std::optional<QVariantList> KeyValueStore::list(const QString& key) const
{
    return typed<QVariantList>(value(key), QMetaType::QVariantList);
}

std::optional<QVariantMap> KeyValueStore::map(const QString& key) const
{
    return typed<QVariantMap>(value(key), QMetaType::QVariantMap);
}

std::optional<QStringList> KeyValueStore::stringList(const QString& key) const
{
    const auto stored = list(key);
    if (!stored)
        return std::nullopt;
    QStringList texts;
    for (const QVariant& element : *stored) {
        // One element of another type makes the whole list absent, while an empty list reads as an
        // empty one.
        if (element.typeId() != QMetaType::QString)
            return std::nullopt;
        texts.append(element.toString());
    }
    return texts;
}

void KeyValueStore::set(const QString& key, const QStringList& value)
{
    // stringList() finds this again only when the store keeps it as a general list, the form
    // storableValue() gives it.
    setValue(key, QVariant(value));
}

} // namespace tavik
