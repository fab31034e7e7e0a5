/*
 * Answers, without any state of its own, the questions a client puts to the wider network, using
 * the catalogue to map addresses to countries and names to addresses. The address lookups compare
 * text exactly, so a caller whose address is empty or written differently counts as being at home.
 */
#include "sandbox/service/Internet.h"

#include "sandbox/service/Replies.h"

#include <QJsonArray>
#include <QUrlQuery>

namespace tavik::sandbox {

using namespace Qt::StringLiterals;

namespace {
constexpr qsizetype maxName = 253;
}

Internet::Internet(const Catalogue& catalogue)
    : m_catalogue(catalogue)
{
}

// A caller that arrives from one of the service's servers is inside the tunnel: it looks like the server's hosting
// provider in the server's country. Anyone else is at home, with an ordinary provider.
Reply Internet::ipInformation(const Request& request) const
{
    QString isp = u"Sandbox Telecom"_s;
    QString country = u"RU"_s;
    if (const CatalogueServer* server = m_catalogue.serverAt(request.remoteAddress)) {
        isp = u"Tavik Hosting"_s;
        country = server->countryCode;
    }
    return jsonReply(200, QJsonObject {{u"country_code"_s, country}, {u"connection"_s, QJsonObject {{u"isp"_s, isp}}}});
}

Reply Internet::trace(const Request& request) const
{
    const CatalogueServer* server = m_catalogue.serverAt(request.remoteAddress);
    const QString country = server ? server->countryCode : u"RU"_s;
    return textReply(200, u"ip=%1\nloc=%2\n"_s.arg(request.remoteAddress, country).toUtf8());
}

Reply Internet::resolve(const Request& request) const
{
    const QUrlQuery query(request.url);
    // addressOf compares exactly, so the name is brought to lower case without its final dot
    // first: "A.test." becomes "a.test". A lone "." ends up empty and gets the 400 below.
    QString name = query.queryItemValue(u"name"_s, QUrl::FullyDecoded).trimmed().toLower();
    if (name.endsWith(u'.'))
        name.chop(1);
    const QString type = query.queryItemValue(u"type"_s);
    if (name.isEmpty() || name.size() > maxName)
        return jsonReply(400, QJsonObject {{u"Status"_s, 1}, {u"Comment"_s, u"Bad name"_s}});
    // A missing type counts as A, and 1 is the number of that record type.
    const bool wantsA = type.isEmpty() || type == u"A"_s || type == u"1"_s;
    const std::optional<QString> address
        = name.endsWith(u".test"_s) || name == u"test"_s ? m_catalogue.addressOf(name) : std::nullopt;
    const QJsonObject question {{u"name"_s, name + u'.'}, {u"type"_s, 1}};
    // Status 3 says the name doesn't exist. A known name asked for another type, such as AAAA,
    // gets status 0 with no Answer, so the client learns that the name exists.
    QJsonObject answer {{u"Status"_s, address ? 0 : 3}, {u"TC"_s, false}, {u"RD"_s, true}, {u"RA"_s, true},
        {u"AD"_s, false}, {u"CD"_s, false}, {u"Question"_s, QJsonArray {question}}};
    if (address && wantsA)
        answer.insert(u"Answer"_s,
            QJsonArray {
                QJsonObject {{u"name"_s, name + u'.'}, {u"type"_s, 1}, {u"TTL"_s, 300}, {u"data"_s, *address}}});
    Reply reply = jsonReply(200, answer);
    // Replaces the whole header list, so that the DNS type is the only content type sent.
    reply.headers = {Header {"Content-Type", "application/dns-json"}};
    return reply;
}

Reply Internet::connectivityCheck()
{
    Reply reply;
    reply.status = 204;
    return reply;
}

Reply Internet::captivePortalPage()
{
    return textReply(200, "<HTML><HEAD><TITLE>Success</TITLE></HEAD><BODY>Success</BODY></HTML>", "text/html");
}

} // namespace tavik::sandbox
