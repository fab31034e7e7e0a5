// The labels of transports and protocols, as the connection screen and the event log show them.
#include "access/StoredLink.h"
#include "vpn/Connector.h"

namespace tavik {

using namespace Qt::StringLiterals;

QString transportLabel(const QString& link)
{
    if (link.startsWith(kAutoLinkScheme)) {
        const QStringView kind = QStringView(link).mid(kAutoLinkScheme.size());
        if (kind == u"wifi" || kind == u"lte")
            return u"Auto"_s;
    }
    if (isHysteria2Link(link))
        return u"Hysteria2"_s;
    if (isGrpcLink(link))
        return u"gRPC"_s;
    if (link.contains(u"type=xhttp") || link.contains(u"type=splithttp"))
        return u"XHTTP"_s;
    return u"TCP"_s;
}

QString protocolDisplayName(ServerProtocol protocol)
{
    switch (protocol) {
    case ServerProtocol::xhttp:
        return u"XHTTP"_s;
    case ServerProtocol::hysteria2:
        return u"Hysteria2"_s;
    case ServerProtocol::grpc:
        return u"gRPC"_s;
    }
    return u"XHTTP"_s;
}

} // namespace tavik
