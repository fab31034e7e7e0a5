// A catalogue's collaborators over fakes: the API client of the api tests, answering the catalogue's two
// requests with replies the test sets, and records written the way the service writes them.
#pragma once

#include "api/APIClientFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tavik::test {

using namespace Qt::StringLiterals;

inline QJsonObject serverJson(const QString& id, const QString& transport = {}, const QString& nodeId = {},
    const QString& host = QStringLiteral("203.0.113.1"), qint64 port = 443)
{
    QJsonObject server {{u"id"_s, id}, {u"name"_s, id}, {u"country"_s, u"Germany"_s}, {u"countryCode"_s, u"DE"_s},
        {u"ipAddress"_s, host}, {u"port"_s, port}, {u"available"_s, true}};
    if (!transport.isEmpty())
        server.insert(u"transport"_s, transport);
    if (!nodeId.isEmpty())
        server.insert(u"nodeId"_s, nodeId);
    return server;
}

inline QByteArray jsonText(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The ids of a list of servers, with the transport after a slash when there is one: "n1/hysteria".
template <typename List> QStringList entries(const List& servers)
{
    QStringList out;
    for (const auto& server : servers)
        out.append(server.transport ? server.id + u'/' + *server.transport : server.id);
    return out;
}

class CatalogueTest : public APIClientTest {
protected:
    CatalogueTest()
    {
        signIn();
        http.handler = [this](const HttpRequest& request) {
            const QString path = request.url.path();
            if (path.endsWith(u"/servers/available"_s))
                return serversAnswer;
            if (path.endsWith(u"/servers/countries"_s))
                return countriesAnswer;
            if (path.endsWith(u"/app-config"_s))
                return appConfigAnswer;
            if (path.endsWith(u"/servers/translations"_s))
                return translationsAnswer;
            return HttpBehaviour::answer(404);
        };
    }

    void answerServers(const QJsonArray& servers, QJsonObject more = {})
    {
        more.insert(u"success"_s, true);
        more.insert(u"servers"_s, servers);
        serversAnswer = HttpBehaviour::answer(200, jsonText(more));
    }
    void answerCountries(const QStringList& codes)
    {
        QJsonArray countries;
        for (const QString& code : codes)
            countries.append(QJsonObject {{u"code"_s, code}, {u"name"_s, code}, {u"serversCount"_s, 1}});
        countriesAnswer = HttpBehaviour::answer(200, jsonText({{u"success"_s, true}, {u"countries"_s, countries}}));
    }

    HttpBehaviour serversAnswer = HttpBehaviour::answer(500);
    HttpBehaviour countriesAnswer = HttpBehaviour::answer(500);
    HttpBehaviour appConfigAnswer = HttpBehaviour::answer(500);
    HttpBehaviour translationsAnswer = HttpBehaviour::answer(500);
};

} // namespace tavik::test
