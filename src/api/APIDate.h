// Dates in the service's replies: "2026-03-01T10:00:00.250+0000", or the same without milliseconds. The offset may
// also be written with a colon, or as Z.
#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace tavik {

std::optional<QDateTime> decodeAPIDate(const QString& text);

} // namespace tavik
