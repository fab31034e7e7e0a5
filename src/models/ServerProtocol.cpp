#include "models/ServerProtocol.h"

#include "models/LinkComponents.h"

#include <QSet>

namespace tavik {

using namespace Qt::StringLiterals;

ServerProtocol protocolForTransport(const std::optional<QString>& serverProtocolName)
{
    if (!serverProtocolName)
        return ServerProtocol::xhttp;
    const QString transport = serverProtocolName->toLower();
    if (transport == u"hysteria")
        return ServerProtocol::hysteria2;
    if (transport == u"grpc")
        return ServerProtocol::grpc;
    return ServerProtocol::xhttp;
}

bool isHysteria2Link(const QString& link)
{
    return link.startsWith(u"hysteria2://", Qt::CaseInsensitive) || link.startsWith(u"hy2://", Qt::CaseInsensitive);
}

std::optional<QString> queryItemValue(const QString& name, const QString& link)
{
    const auto components = LinkComponents::parse(link);
    if (!components || !components->queryItems)
        return std::nullopt;
    for (const LinkQueryItem& item : *components->queryItems)
        if (item.name == name)
            return item.value;
    return std::nullopt;
}

bool isGrpcLink(const QString& link)
{
    if (isHysteria2Link(link))
        return false;
    const auto type = queryItemValue(u"type"_s, link);
    return type && type->toLower() == u"grpc";
}

ServerProtocol protocolForLink(const QString& link)
{
    if (isHysteria2Link(link))
        return ServerProtocol::hysteria2;
    if (isGrpcLink(link))
        return ServerProtocol::grpc;
    return ServerProtocol::xhttp;
}

std::optional<QString> grpcLink(const QString& forHost, std::optional<qint64> port, const QStringList& in)
{
    const QString host = forHost.toLower();
    for (const QString& link : in) {
        if (!isGrpcLink(link))
            continue;
        const auto components = LinkComponents::parse(link);
        if (!components || !components->host || components->host->toLower() != host)
            continue;
        if (!port || components->port.value_or(443) == *port)
            return link;
    }
    return std::nullopt;
}

QString endpointKey(const QString& host, std::optional<qint64> port)
{
    return host.toLower() + u':' + QString::number(port.value_or(443));
}

QStringList endpointKeys(const QStringList& fromLinks)
{
    QStringList keys;
    QSet<QString> seen;
    for (const QString& link : fromLinks) {
        const auto components = LinkComponents::parse(link);
        if (!components || !components->host || components->host->isEmpty())
            continue;
        const QString key = endpointKey(*components->host, components->port);
        if (!seen.contains(key)) {
            seen.insert(key);
            keys.append(key);
        }
    }
    return keys;
}

QStringList grpcEndpoints(const QStringList& fromLinks)
{
    QStringList links;
    for (const QString& link : fromLinks)
        if (isGrpcLink(link))
            links.append(link);
    return endpointKeys(links);
}

QStringList vlessEndpoints(const QStringList& fromLinks)
{
    QStringList links;
    for (const QString& link : fromLinks)
        if (link.startsWith(u"vless://", Qt::CaseInsensitive) && protocolForLink(link) == ServerProtocol::xhttp)
            links.append(link);
    return endpointKeys(links);
}

QList<ServerProtocol> protocolsAfter(ServerProtocol after, const QList<ServerProtocol>& in)
{
    const qsizetype at = in.indexOf(after);
    return at < 0 ? in : in.sliced(at + 1);
}

} // namespace tavik
