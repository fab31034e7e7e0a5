// The values that the store tests send from one process to another: every storable type, nested and mixed, with the
// look-alikes that a store must keep apart (a Boolean and 1, the double 2.0 and the integer 2, the text "7" and 7).
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QTimeZone>
#include <QVariant>

namespace tavik::test {

using namespace Qt::StringLiterals;

inline QVariantMap sampleValues()
{
    const QDateTime leapDay(QDate(2024, 2, 29), QTime(23, 59, 58, 123), Qt::UTC);
    return {
        {u"flag"_s, true},
        {u"off"_s, false},
        {u"count"_s, qint64(1)},
        {u"huge"_s, qint64(9007199254740993)},
        {u"negative"_s, qint64(-42)},
        {u"ratio"_s, 0.1},
        {u"whole"_s, 2.0},
        {u"numeral"_s, u"7"_s},
        {u"empty"_s, u""_s},
        {u"greeting"_s, u"Привет, мир 🌍"_s},
        {u"when"_s, leapDay},
        {u"bytes"_s, QByteArray("\x00\xff\x01 binary", 10)},
        {u"emptyList"_s, QVariantList {}},
        {u"mixed"_s,
            QVariantList {qint64(1), u"1"_s, true, 1.5, leapDay, QByteArray("x"), QVariantList {false},
                QVariantMap {{u"inner"_s, qint64(0)}}}},
        {u"nested"_s,
            QVariantMap {
                {u"links"_s, QVariantList {u"vless://one"_s, u"vless://two"_s}},
                {u"seen"_s, QVariantMap {{u"at"_s, leapDay}, {u"times"_s, qint64(3)}, {u"ok"_s, false}}},
                {u"blob"_s, QByteArray(3, '\0')},
            }},
    };
}

// The record that a churning writer stores again and again: its number, and a payload that is whole only if the
// write was.
inline QVariantMap churnRecord(qint64 number)
{
    return {{u"number"_s, number}, {u"payload"_s, QByteArray(256 * 1024, char('a' + number % 26))}};
}

// Equal in type as well as in value, all the way down; QVariant's own equality counts true and 1 as the same.
inline bool identical(const QVariant& a, const QVariant& b)
{
    if (a.typeId() != b.typeId())
        return false;
    if (a.typeId() == QMetaType::QVariantList) {
        const QVariantList left = a.toList();
        const QVariantList right = b.toList();
        if (left.size() != right.size())
            return false;
        for (qsizetype i = 0; i < left.size(); ++i) {
            if (!identical(left[i], right[i]))
                return false;
        }
        return true;
    }
    if (a.typeId() == QMetaType::QVariantMap) {
        const QVariantMap left = a.toMap();
        const QVariantMap right = b.toMap();
        if (left.keys() != right.keys())
            return false;
        for (auto it = left.begin(); it != left.end(); ++it) {
            if (!identical(it.value(), right.value(it.key())))
                return false;
        }
        return true;
    }
    if (a.typeId() == QMetaType::QDateTime)
        return a.toDateTime() == b.toDateTime() && a.toDateTime().timeSpec() == b.toDateTime().timeSpec();
    return a == b;
}

} // namespace tavik::test
