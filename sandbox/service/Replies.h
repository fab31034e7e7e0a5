// How the service writes its answers, the way a real server would: snake-case keys, one date form, and one error
// shape, {"success":false,"error":{"code":…,"message":…,"details":[{"field":…,"message":…}]}}.
#pragma once

#include "base/Localization.h"
#include "sandbox/service/Exchange.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace tavik::sandbox {

// 2026-01-01T00:00:00.000+0000: milliseconds and an offset, always in UTC.
QString apiDate(const QDateTime& date);

// A text the service has in both of its languages; a reply carries the one that the request asks for.
struct Wording {
    QString english;
    QString russian;

    QString in(Language language) const { return language == Language::russian ? russian : english; }
};

// The language a request asks for: its "lang" query item when it has one (the lists of servers and the version
// check name it so), else the first of its Accept-Language ranges, by weight, that the service speaks. A request
// that names neither gets Russian, the service's own language.
Language requestedLanguage(const Request& request);

Reply jsonReply(int status, const QJsonValue& value);
// {"success":true} followed by the payload's members.
Reply okReply(const QJsonObject& payload = {});
Reply messageReply(const QString& message);
Reply errorReply(int status, const QString& code, const QString& message, const QString& field = {});
Reply textReply(int status, const QByteArray& text, const QByteArray& contentType = "text/plain; charset=utf-8");

// A refusal. Handlers throw it and the router answers with its error reply, so a handler reads top to bottom.
struct Rejection {
    int status;
    QString code;
    Wording message;
    QString field;
};
[[noreturn]] void reject(int status, const QString& code, const Wording& message, const QString& field = {});

// The members of a JSON request body, each read as data: of the right type, within a bound, or refused with 400.
class Body {
public:
    Body() = default;
    explicit Body(QJsonObject object);

    // Absent when missing or null; any other type, or a text longer than the bound, is refused.
    std::optional<QString> text(const QString& key, qsizetype maxLength = 256) const;
    // As text, and missing, null or blank is refused too.
    QString requiredText(const QString& key, qsizetype maxLength = 256) const;
    // A JSON number with an integral value.
    std::optional<qint64> integer(const QString& key) const;
    std::optional<double> number(const QString& key) const;
    std::optional<QJsonObject> object(const QString& key) const;
    const QJsonObject& json() const { return m_object; }

private:
    QJsonObject m_object;
};

} // namespace tavik::sandbox
