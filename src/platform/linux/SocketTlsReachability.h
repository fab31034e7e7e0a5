// Reachability over a TLS handshake on a socket bound to a link of the chosen kind (SO_BINDTODEVICE), so that it
// leaves by that link and around the tunnel's routing rules. The host's name goes through the system resolver, and
// the server's certificate must be valid for it under the trust that the configuration gives. Where the kernel
// refuses the binding to an unprivileged process, the socket connects unbound and says so once in the log.
#pragma once

#include "platform/NameResolver.h"
#include "platform/TlsReachability.h"
#include "platform/linux/NetworkLinks.h"

#include <QSslConfiguration>

#include <functional>

namespace tavik {

class SocketTlsReachability : public TlsReachability {
public:
    using LinkSource = std::function<QList<NetworkLink>()>;

    SocketTlsReachability(NameResolver& resolver, Clock& clock, LinkSource links = systemLinks,
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration());

    Task<bool> reachable(
        QString host, quint16 port, InterfaceKind over, Duration timeout, std::stop_token stop) override;

private:
    // Each of the host's addresses in turn, until one completes the handshake. Throws Cancelled once given up.
    Task<bool> handshake(QString host, quint16 port, QString link, std::stop_token stop);
    Task<bool> handshakeWith(QHostAddress address, QString host, quint16 port, QString link, std::stop_token stop);
    // The TCP connection of a socket, made before the socket is handed to TLS.
    Task<bool> connectSocket(int descriptor, QHostAddress address, quint16 port, std::stop_token stop);

    NameResolver& m_resolver;
    Clock& m_clock;
    LinkSource m_links;
    QSslConfiguration m_tls;
    bool m_bindingRefusedLogged = false;
};

} // namespace tavik
