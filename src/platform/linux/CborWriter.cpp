/*
 * Builds CBOR items from the inside out: the caller encodes the inner items first and hands the
 * bytes to array() or map(), which join them behind a head without looking into them.
 */
#include "platform/linux/CborWriter.h"

namespace tavik::cbor {

namespace {

enum Major : quint8 {
    unsignedInteger = 0,
    negativeInteger = 1,
    byteString = 2,
    textString = 3,
    arrayOf = 4,
    mapOf = 5
};

// The major type fills the top three bits. The low five hold an argument below 24 itself, or 24 to
// 27 to say that 1, 2, 4 or 8 big-endian bytes follow: an unsigned 500 is 0x19 0x01 0xf4.
QByteArray head(Major major, quint64 argument)
{
    const auto type = char(major << 5);
    QByteArray out;
    const auto appendBigEndian = [&out](quint64 value, int width) {
        for (int shift = (width - 1) * 8; shift >= 0; shift -= 8)
            out.append(char((value >> shift) & 0xff));
    };
    if (argument < 24) {
        out.append(char(type | char(argument)));
    } else if (argument <= 0xff) {
        out.append(char(type | 24));
        appendBigEndian(argument, 1);
    } else if (argument <= 0xffff) {
        out.append(char(type | 25));
        appendBigEndian(argument, 2);
    } else if (argument <= 0xffffffffULL) {
        out.append(char(type | 26));
        appendBigEndian(argument, 4);
    } else {
        out.append(char(type | 27));
        appendBigEndian(argument, 8);
    }
    return out;
}

} // namespace

QByteArray integer(qint64 value)
{
    // A negative n is written as -1 - n, so that -1 is 0x20.
    return value >= 0 ? head(unsignedInteger, quint64(value)) : head(negativeInteger, quint64(-1 - value));
}

QByteArray bytes(const QByteArray& value)
{
    return head(byteString, quint64(value.size())) + value;
}

QByteArray text(const QString& value)
{
    // The head must count UTF-8 bytes, not the string's UTF-16 units: "é" is one unit but two
    // bytes, so its head is 0x62.
    const QByteArray utf8 = value.toUtf8();
    return head(textString, quint64(utf8.size())) + utf8;
}

QByteArray array(const QList<QByteArray>& items)
{
    QByteArray out = head(arrayOf, quint64(items.size()));
    for (const QByteArray& item : items)
        out += item;
    return out;
}

QByteArray map(const QList<std::pair<QByteArray, QByteArray>>& members)
{
    // The head counts pairs, not keys and values apart. Keys are neither sorted nor checked for
    // duplicates here.
    QByteArray out = head(mapOf, quint64(members.size()));
    for (const auto& [key, value] : members)
        out += key + value;
    return out;
}

} // namespace tavik::cbor
