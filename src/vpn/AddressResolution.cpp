/*
 * Turns server names into IPv4 text by asking the system's resolver and then, if needed, the two
 * HTTPS resolvers. Both public entry points, one for a single server and one for a list of hosts,
 * share the same HTTPS lookup and the same test for a public address. Lookups run strictly one
 * after another, so a slow source delays everything behind it. A requested stop is the exception
 * to falling through: it ends the work with Cancelled.
 */
#include "vpn/AddressResolution.h"

#include "base/Error.h"
#include "models/IPv4.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace tavik {

using namespace Qt::StringLiterals;

namespace {

constexpr int recordTypeA = 1;

void throwIfStopped(const std::stop_token& stop)
{
    if (stop.stop_requested())
        throw Cancelled();
}

bool isPublicIPv4(const QString& address)
{
    return isIPv4Address(address) && !isReservedIPv4(address);
}

// The first A record of a JSON answer that holds a public IPv4 address.
std::optional<QString> acceptedRecord(const HttpResponse& response)
{
    if (response.status != 200)
        return std::nullopt;
    // A body that is not valid JSON gives a null document, so the object test below covers parse
    // failures too.
    const QJsonDocument document = QJsonDocument::fromJson(response.body);
    if (!document.isObject())
        return std::nullopt;
    const QJsonValue answer = document.object().value(u"Answer"_s);
    if (!answer.isArray())
        return std::nullopt;
    const QJsonArray records = answer.toArray();
    for (const auto& each : records) {
        // An element that is not an object becomes an empty one and fails the type test below
        // instead of ending the search.
        const QJsonObject record = each.toObject();
        const QJsonValue type = record.value(u"type"_s);
        const QJsonValue data = record.value(u"data"_s);
        // With a type 5 alias first, then an A record in a reserved range, then a public A record,
        // the third is returned.
        if (type.isDouble() && type.toDouble() == recordTypeA && data.isString() && isPublicIPv4(data.toString()))
            return data.toString();
    }
    return std::nullopt;
}

} // namespace

AddressResolution::AddressResolution(
    HttpSession& http, NameResolver& resolver, QString primaryOrigin, QString secondaryOrigin)
    : m_http(http)
    , m_resolver(resolver)
    , m_primaryOrigin(std::move(primaryOrigin))
    , m_secondaryOrigin(std::move(secondaryOrigin))
{
}

Task<std::optional<QString>> AddressResolution::resolveViaDoH(QString host, std::stop_token stop)
{
    // The host goes into the query as a value, so that no host text can add or change a query item.
    const QString name = QString::fromLatin1(QUrl::toPercentEncoding(host));
    const QStringList addresses {
        m_primaryOrigin + u"/dns-query?name="_s + name + u"&type=A"_s,
        m_secondaryOrigin + u"/resolve?name="_s + name + u"&type=A"_s,
    };
    for (const QString& address : addresses) {
        throwIfStopped(stop);
        const QUrl url(address, QUrl::StrictMode);
        if (!url.isValid() || url.host().isEmpty())
            continue;
        HttpRequest request;
        request.url = url;
        // The limit holds for each request, so two silent resolvers can cost one host about 10
        // seconds.
        request.timeout = dohTimeout;
        request.setHeader("Accept", "application/dns-json");
        HttpResponse response;
        try {
            response = co_await m_http.send(std::move(request), stop);
        } catch (const Error&) {
            // A request can fail because of the stop itself; without this check the loop would
            // treat that as a bad resolver.
            throwIfStopped(stop);
            continue;
        }
        if (std::optional<QString> record = acceptedRecord(response))
            co_return record;
    }
    co_return std::nullopt;
}

Task<QString> AddressResolution::resolvePublicIPv4(QString address, QString link, std::stop_token stop)
{
    if (isPublicIPv4(address))
        co_return address;
    const QString linkHost = QUrl(link).host();
    const QString host = linkHost.isEmpty() ? address : linkHost;

    std::optional<QString> system = co_await resolveIPv4(m_resolver, address, stop);
    // Only an empty result leads here. A reserved one is kept as the last resort, and the HTTPS
    // lookup of the link's host comes next.
    if (!system)
        system = co_await resolveIPv4(m_resolver, host, stop);
    throwIfStopped(stop);
    if (system && !isReservedIPv4(*system))
        co_return *system;

    if (std::optional<QString> answer = co_await resolveViaDoH(host, stop))
        co_return *answer;
    // A reserved address the system gave still beats a name the tunnel service cannot use.
    co_return system.value_or(address);
}

Task<QMap<QString, QString>> AddressResolution::resolveAutoServerIPs(QStringList hosts, std::stop_token stop)
{
    QMap<QString, QString> addresses;
    // Hosts that failed are remembered here as well; the map alone could not tell them from hosts
    // not yet tried.
    QSet<QString> asked;
    for (const QString& host : hosts) {
        if (asked.contains(host))
            continue;
        asked.insert(host);
        // The configuration names this address itself, so it is used as it stands, reserved or not.
        if (isIPv4Address(host)) {
            addresses.insert(host, host);
            continue;
        }
        const std::optional<QString> system = co_await resolveIPv4(m_resolver, host, stop);
        throwIfStopped(stop);
        if (system && !isReservedIPv4(*system)) {
            addresses.insert(host, *system);
            continue;
        }
        // A host without an answer gets no entry, so a caller must expect missing keys.
        if (std::optional<QString> answer = co_await resolveViaDoH(host, stop))
            addresses.insert(host, *answer);
    }
    co_return addresses;
}

} // namespace tavik
