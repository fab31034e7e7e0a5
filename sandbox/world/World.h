// Everything on the far side of the sandbox's link, in one process: the account service over HTTPS on port 443 of
// every address (the API, the fallback host, the web site, the IP-information service, the DNS-over-HTTPS resolvers,
// the connectivity checks and the HTTPS side of the echo site), a resolver on port 53, the echo site over plain HTTP,
// the VLESS servers of the nodes that carry TCP and WebSocket, and a bare listener on each port of another transport
// that no server here speaks (gRPC), so that every listed server answers a connect. Every name and address comes from
// the service's own configuration and catalogue, so that its links, its resolvers and the hosts file agree.
#pragma once

#include "sandbox/server/HttpsServiceServer.h"
#include "sandbox/world/Authority.h"
#include "sandbox/world/EchoSite.h"
#include "sandbox/world/NameServer.h"
#include "sandbox/world/VlessNodes.h"

#include <QTcpServer>

#include <memory>
#include <optional>
#include <vector>

namespace tavik::sandbox {

// The two ends of the link between the client and the world.
inline constexpr auto worldAddress = "192.88.99.1";
inline constexpr auto clientAddress = "192.88.99.100";
inline constexpr int linkPrefix = 24;

class World {
public:
    // Makes the authority and the server's certificate in the folder; throws when it cannot.
    explicit World(const QString& folder);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Every address the world answers on, its end of the link first.
    QStringList addresses() const;
    // The sandbox's names and their addresses, in the form of /etc/hosts.
    QByteArray hostsFile() const;
    const Authority& authority() const { return m_authority; }
    AccountService& service() { return *m_service; }

    // Listens on every service and starts the VPN servers; the addresses must be up. Throws when one cannot start.
    void start();

private:
    std::optional<QString> addressOf(const QString& name) const;
    void listenOnBarePorts();

    QString m_folder;
    SystemClock m_clock;
    std::unique_ptr<VlessNodes> m_nodes;
    std::unique_ptr<AccountService> m_service;
    Authority m_authority;
    std::unique_ptr<HttpsServiceServer> m_https;
    // One for each resolver address: an answer leaves from the address that was asked, as a resolver that a
    // program has connected its socket to must answer.
    std::vector<std::unique_ptr<NameServer>> m_names;
    EchoSite m_echo;
    // Take a connection and close it at once, as a server does that the client's handshake does not suit.
    std::vector<std::unique_ptr<QTcpServer>> m_barePorts;
};

} // namespace tavik::sandbox
