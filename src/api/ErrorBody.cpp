/*
 * Picks the readable message and the code out of the body of an error reply. Both public functions
 * start with the same parse into a JSON object. The helpers then look in one place each and give
 * nullopt when it is missing or has the wrong type, which lets errorMessage fall through to the
 * next place. A body that is no JSON object can still give a message, but never a code.
 */
#include "api/ErrorBody.h"

#include "base/Text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

namespace tavik {

using namespace Qt::StringLiterals;

namespace {

std::optional<QJsonObject> topLevelObject(const QByteArray& body)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

std::optional<QString> textOf(const QJsonValue& value)
{
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

// Every entry must be an object, or the whole list is refused: [{"message":"Too short"}, 5] gives
// nothing, although its first entry would do.
std::optional<QString> firstDetailMessage(const QJsonObject& error)
{
    const QJsonValue details = error.value(u"details"_s);
    if (!details.isArray() || details.toArray().isEmpty())
        return std::nullopt;
    const QJsonArray array = details.toArray();
    for (const auto& each : array)
        if (!each.isObject())
            return std::nullopt;
    return textOf(array.first().toObject().value(u"message"_s));
}

// For {"name":["Taken"],"email":["Bad","Used"]} under errors the result is "Bad", since "email"
// sorts before "name". One entry in that list that is not text refuses it.
std::optional<QString> firstFieldError(const QJsonObject& object)
{
    const QJsonValue errors = object.value(u"errors"_s);
    if (!errors.isObject() || errors.toObject().isEmpty())
        return std::nullopt;
    // The document's own order is not kept by the parser; the first key in sorted order stands for it.
    const QJsonValue first = *errors.toObject().begin();
    if (!first.isArray() || first.toArray().isEmpty())
        return std::nullopt;
    for (const auto& each : first.toArray())
        if (!each.isString())
            return std::nullopt;
    return first.toArray().first().toString();
}

} // namespace

std::optional<QString> errorMessage(const QByteArray& body)
{
    if (const auto object = topLevelObject(body)) {
        const QJsonValue error = object->value(u"error"_s);
        if (error.isObject()) {
            if (auto detail = firstDetailMessage(error.toObject()))
                return detail;
            if (auto message = textOf(error.toObject().value(u"message"_s)))
                return message;
        }
        if (auto message = textOf(object->value(u"message"_s)))
            return message;
        // A text error comes after the top-level message: {"error":"Denied","message":"Wait"}
        // gives "Wait".
        if (auto message = textOf(error))
            return message;
        if (auto detail = textOf(object->value(u"detail"_s)))
            return detail;
        // The last place for an object. If it fails too the result is nullopt, so raw JSON of an
        // unknown shape is not passed off as a message.
        return firstFieldError(*object);
    }
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder(body);
    // A text counted as 99 characters passes and one of 100 does not. Stateless decoding also
    // reports a character cut off at the end of the body.
    if (decoder.hasError() || text::characterCount(decoded) >= 100)
        return std::nullopt;
    return decoded;
}

std::optional<QString> errorCode(const QByteArray& body)
{
    const auto object = topLevelObject(body);
    if (!object)
        return std::nullopt;
    const QJsonValue error = object->value(u"error"_s);
    if (!error.isObject())
        return std::nullopt;
    return textOf(error.toObject().value(u"code"_s));
}

} // namespace tavik
