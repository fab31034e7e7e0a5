// The service's own words in an error reply: its message for people and its machine-readable code.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tavik {

// From a JSON object: the first detail's message, the error's message, the top-level message, a text error, a
// detail, or the first text of the first field's errors. From any other body: the body itself when it is short UTF-8
// text (under 100 characters), so an empty body gives the empty text.
std::optional<QString> errorMessage(const QByteArray& body);
// The text at error.code of a JSON object.
std::optional<QString> errorCode(const QByteArray& body);

} // namespace tavik
