#include "vpn/AddressResolution.h"

#include "models/IPv4.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace tavik {

using namespace Qt::StringLiterals;

namespace {

bool isPublicIPv4(const QString& address)
{
    return isIPv4Address(address) && !isReservedIPv4(address);
}

// The first record of type A whose data is a public IPv4 address.
std::optional<QString> acceptedRecord(const HttpResponse& response)
{
    if (response.status != 200)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(response.body);
    if (!document.isObject())
        return std::nullopt;
    const QJsonValue answer = document.object().value(u"Answer"_s);
    if (!answer.isArray())
        return std::nullopt;
    for (const QJsonValue& record : answer.toArray()) {
        const QJsonObject object = record.toObject();
        const QJsonValue type = object.value(u"type"_s);
        const QJsonValue data = object.value(u"data"_s);
        if (type.isDouble() && type.toDouble() == 1 && data.isString() && isPublicIPv4(data.toString()))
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
    const QString name = QString::fromUtf8(QUrl::toPercentEncoding(host, ".-_~"));
    const QString query = u"?name="_s + name + u"&type=A"_s;
    for (const QString& address :
        {m_primaryOrigin + u"/dns-query"_s + query, m_secondaryOrigin + u"/resolve"_s + query}) {
        const QUrl url(address, QUrl::StrictMode);
        if (!url.isValid() || url.scheme() != u"https")
            continue;
        HttpRequest request;
        request.url = url;
        request.timeout = dohTimeout;
        request.setHeader("Accept", "application/dns-json");
        try {
            const HttpResponse response = co_await m_http.send(request, stop);
            if (std::optional<QString> record = acceptedRecord(response))
                co_return record;
        } catch (const Error&) {
            // The next resolver is asked.
        }
        if (stop.stop_requested())
            throw Cancelled();
    }
    co_return std::nullopt;
}

Task<QString> AddressResolution::resolvePublicIPv4(QString address, QString link, std::stop_token stop)
{
    if (isPublicIPv4(address))
        co_return address;
    const QUrl url(link);
    const QString host = url.isValid() && !url.host().isEmpty() ? url.host() : address;
    std::optional<QString> system = co_await resolveIPv4(m_resolver, address, stop);
    if (!system)
        system = co_await resolveIPv4(m_resolver, host, stop);
    if (system && !isReservedIPv4(*system))
        co_return *system;
    if (std::optional<QString> answer = co_await resolveViaDoH(host, stop))
        co_return *answer;
    co_return system.value_or(address);
}

Task<QMap<QString, QString>> AddressResolution::resolveAutoServerIPs(QStringList hosts, std::stop_token stop)
{
    QMap<QString, QString> addresses;
    QSet<QString> asked;
    for (const QString& host : hosts) {
        if (asked.contains(host))
            continue;
        asked.insert(host);
        // A literal is its own address, reserved or not.
        if (isIPv4Address(host)) {
            addresses.insert(host, host);
            continue;
        }
        const std::optional<QString> system = co_await resolveIPv4(m_resolver, host, stop);
        if (system && !isReservedIPv4(*system)) {
            addresses.insert(host, *system);
            continue;
        }
        if (const std::optional<QString> answer = co_await resolveViaDoH(host, stop))
            addresses.insert(host, *answer);
    }
    co_return addresses;
}

} // namespace tavik
