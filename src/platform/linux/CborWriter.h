// The few CBOR items a passkey's data is made of (RFC 8949): integers, byte and text strings, arrays and maps, each
// in its shortest head. A map takes its members encoded already and in the order given; callers list them in the
// canonical order that authenticators use (shorter keys first, then bytewise).
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

namespace tavik::cbor {

QByteArray integer(qint64 value);
QByteArray bytes(const QByteArray& value);
QByteArray text(const QString& value);
QByteArray array(const QList<QByteArray>& items);
QByteArray map(const QList<std::pair<QByteArray, QByteArray>>& members);

} // namespace tavik::cbor
