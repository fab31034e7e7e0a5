// The transports a server is reached over, and the rules over share-link texts that say which one a link is and
// which host-and-port endpoints a subscription offers on each.
#pragma once

#include "base/Enumeration.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tavik {

// Derived from transports and links, never stored.
enum class ServerProtocol {
    // VLESS over XHTTP, and every link or transport that is neither of the other two.
    xhttp,
    hysteria2,
    grpc,
};

template <> struct EnumerationCases<ServerProtocol> {
    static constexpr std::array cases {
        std::pair {ServerProtocol::xhttp, std::string_view("xhttp")},
        std::pair {ServerProtocol::hysteria2, std::string_view("hysteria2")},
        std::pair {ServerProtocol::grpc, std::string_view("grpc")},
    };
};

// The protocol of a server's transport text: "hysteria" (in any letter case, and without the digit) is Hysteria2,
// "grpc" is gRPC, and anything else, none included, is XHTTP.
ServerProtocol protocolForTransport(const std::optional<QString>& serverProtocolName);

// Hysteria2 for a "hysteria2://" or "hy2://" link, gRPC for a gRPC link, XHTTP for everything else.
ServerProtocol protocolForLink(const QString& link);

bool isHysteria2Link(const QString& link);

// The percent-decoded value of the first query item of exactly that name; none when the link does not parse, has
// no such item or the item has no value.
std::optional<QString> queryItemValue(const QString& name, const QString& link);

// A link of any scheme but Hysteria2 whose "type" is "grpc", in any letter case.
bool isGrpcLink(const QString& link);

// The first gRPC link of the host (letter case aside) and, when a port is given, of that port (443 for a link
// that names none).
std::optional<QString> grpcLink(const QString& forHost, std::optional<qint64> port, const QStringList& in);

// "host:port" with the host lower-cased and 443 for no port: how endpoints of links and of server records compare.
QString endpointKey(const QString& host, std::optional<qint64> port);

// The endpoint keys of the links that parse and have a host, in first-seen order, without repeats.
QStringList endpointKeys(const QStringList& fromLinks);
QStringList grpcEndpoints(const QStringList& fromLinks);
// Only "vless://" links that are not gRPC.
QStringList vlessEndpoints(const QStringList& fromLinks);

// What is left to try after a protocol failed: the part of the order after it, or the whole order when the
// protocol is not in it.
QList<ServerProtocol> protocolsAfter(ServerProtocol after, const QList<ServerProtocol>& in);

} // namespace tavik
