/*
 * Builds the replies that the service sends and reads the members of JSON request bodies. okReply
 * and errorReply shape an object and pass it to jsonReply, which writes it out. Body's readers
 * look up one member, treat missing and null alike, and leave through reject when the type or
 * bound is wrong. The Rejection thrown there carries the message in both languages, so the choice
 * between them is left to the code that catches it.
 */
#include "sandbox/service/Replies.h"

#include <QJsonDocument>
#include <QUrlQuery>

#include <cmath>

namespace tavik::sandbox {

using namespace Qt::StringLiterals;

QString apiDate(const QDateTime& date)
{
    // The literal +0000 is true only because of toUTC: 15:00 at +03:00 is written as
    // 12:00:00.000+0000.
    return date.toUTC().toString(u"yyyy-MM-dd'T'HH:mm:ss.zzz"_s) + u"+0000"_s;
}

Language requestedLanguage(const Request& request)
{
    const QUrlQuery query(request.url);
    // A lang item settles the matter without a look at the header, and any value other than
    // exactly "ru", even "ru-RU", means English.
    if (query.hasQueryItem(u"lang"_s))
        return query.queryItemValue(u"lang"_s) == u"ru"_s ? Language::russian : Language::english;
    const std::optional<QByteArray> header = request.header("Accept-Language");
    if (!header)
        return Language::russian;
    // "ru-RU,en;q=0.8,*;q=0.1": each range with its weight (1 when it names none); the heaviest one the service
    // speaks wins, and of equal weights the first.
    std::optional<Language> chosen;
    double chosenWeight = 0;
    for (const QByteArray& part : header->split(',')) {
        const QList<QByteArray> fields = part.split(';');
        const QByteArray range = fields.first().trimmed().toLower();
        double weight = 1;
        for (qsizetype i = 1; i < fields.size(); ++i) {
            const QByteArray parameter = fields[i].trimmed();
            if (parameter.startsWith("q="))
                weight = parameter.mid(2).toDouble();
        }
        std::optional<Language> language;
        // The hyphen belongs to the test, so "ru-RU" fits and "rus" does not.
        if (range == "ru" || range.startsWith("ru-"))
            language = Language::russian;
        else if (range == "en" || range.startsWith("en-") || range == "*")
            language = Language::english;
        if (language && weight > chosenWeight) {
            chosen = language;
            chosenWeight = weight;
        }
    }
    return chosen.value_or(Language::russian);
}

Reply jsonReply(int status, const QJsonValue& value)
{
    Reply reply;
    reply.status = status;
    reply.headers.append(Header {"Content-Type", "application/json"});
    // QJsonDocument has an object or an array at its root, so any other value is written as null.
    if (value.isObject())
        reply.body = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    else if (value.isArray())
        reply.body = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    else
        reply.body = "null";
    return reply;
}

Reply okReply(const QJsonObject& payload)
{
    QJsonObject object = payload;
    // Inserted after the payload is copied, so it overrides a "success" member of the payload.
    object.insert(u"success"_s, true);
    return jsonReply(200, object);
}

Reply messageReply(const QString& message)
{
    return okReply({{u"message"_s, message}});
}

Reply errorReply(int status, const QString& code, const QString& message, const QString& field)
{
    QJsonObject error {{u"code"_s, code}, {u"message"_s, message}};
    if (!field.isEmpty())
        error.insert(u"details"_s, QJsonArray {QJsonObject {{u"field"_s, field}, {u"message"_s, message}}});
    return jsonReply(status, QJsonObject {{u"success"_s, false}, {u"error"_s, error}});
}

Reply textReply(int status, const QByteArray& text, const QByteArray& contentType)
{
    Reply reply;
    reply.status = status;
    reply.headers.append(Header {"Content-Type", contentType});
    reply.body = text;
    return reply;
}

void reject(int status, const QString& code, const Wording& message, const QString& field)
{
    // The readers of Body count on this throw: the lines after their checks run only for an
    // accepted value.
    throw Rejection {status, code, message, field};
}

Body::Body(QJsonObject object)
    : m_object(std::move(object))
{
}

std::optional<QString> Body::text(const QString& key, qsizetype maxLength) const
{
    const QJsonValue value = m_object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        reject(400, u"VALIDATION_ERROR"_s,
            {u"The field %1 must be a string"_s.arg(key), u"Поле %1 должно быть строкой"_s.arg(key)}, key);
    // The size counts UTF-16 units, not bytes, and the bound itself is allowed: with 256, a text
    // of 256 units passes and 257 is refused.
    if (value.toString().size() > maxLength)
        reject(400, u"VALIDATION_ERROR"_s,
            {u"The field %1 is too long"_s.arg(key), u"Поле %1 слишком длинное"_s.arg(key)}, key);
    return value.toString();
}

QString Body::requiredText(const QString& key, qsizetype maxLength) const
{
    const std::optional<QString> value = text(key, maxLength);
    // Trimming serves the blank test only; the text is returned with its outer spaces.
    if (!value || value->trimmed().isEmpty())
        reject(400, u"VALIDATION_ERROR"_s, {u"The field %1 is required"_s.arg(key), u"Поле %1 обязательно"_s.arg(key)},
            key);
    return *value;
}

std::optional<qint64> Body::integer(const QString& key) const
{
    const QJsonValue value = m_object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    const double number = value.toDouble();
    if (!value.isDouble() || std::trunc(number) != number || std::abs(number) > 9.0e15)
        reject(400, u"VALIDATION_ERROR"_s,
            {u"The field %1 must be an integer"_s.arg(key), u"Поле %1 должно быть целым числом"_s.arg(key)}, key);
    return value.toInteger();
}

std::optional<double> Body::number(const QString& key) const
{
    const QJsonValue value = m_object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        reject(400, u"VALIDATION_ERROR"_s,
            {u"The field %1 must be a number"_s.arg(key), u"Поле %1 должно быть числом"_s.arg(key)}, key);
    return value.toDouble();
}

std::optional<QJsonObject> Body::object(const QString& key) const
{
    const QJsonValue value = m_object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isObject())
        reject(400, u"VALIDATION_ERROR"_s,
            {u"The field %1 must be an object"_s.arg(key), u"Поле %1 должно быть объектом"_s.arg(key)}, key);
    return value.toObject();
}

} // namespace tavik::sandbox
