// A stand-in service on a virtual clock, and the few calls every sandbox test makes through handle().
#pragma once

#include "sandbox/service/AccountService.h"
#include "sandbox/service/Replies.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace tavik::sandbox::test {

using namespace Qt::StringLiterals;

class ServiceTest : public testing::Test {
protected:
    VirtualClock clock;
    AccountService service {clock};

    static QUrl api(const QString& path) { return QUrl(u"https://api.tavik.test/api/v2"_s + path); }

    Reply call(const QByteArray& method, const QString& path, const QJsonObject& body = {}, const QString& token = {})
    {
        Request request;
        request.method = method;
        request.url = api(path);
        request.headers.append(Header {"Content-Type", "application/json"});
        if (!token.isEmpty())
            request.headers.append(Header {"Authorization", "Bearer " + token.toLatin1()});
        if (method != "GET")
            request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
        return service.handle(request);
    }

    static QJsonObject json(const Reply& reply) { return QJsonDocument::fromJson(reply.body).object(); }

    // Registration, the e-mailed code, and the token the code gives.
    QString signUp(const QString& email, const QString& password = u"correct horse"_s)
    {
        call("POST", u"/auth/register"_s, {{u"email"_s, email}, {u"password"_s, password}, {u"device_id"_s, u"D1"_s}});
        const Reply verified = call("POST", u"/auth/verify-email"_s,
            {{u"email"_s, email}, {u"code"_s, service.lastCodeFor(email).value_or(QString())}});
        return json(verified).value(u"token"_s).toString();
    }

    // The status, and the service's error code in its one error shape (empty when the shape is not there).
    static QString errorCode(const Reply& reply)
    {
        const QJsonObject body = json(reply);
        const QJsonObject error = body.value(u"error"_s).toObject();
        if (body.value(u"success"_s) != QJsonValue(false) || !error.value(u"message"_s).isString()
            || error.value(u"message"_s).toString().isEmpty())
            return {};
        return error.value(u"code"_s).toString();
    }
};

} // namespace tavik::sandbox::test
