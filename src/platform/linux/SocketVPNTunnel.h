// The system's VPN service on this machine: the tunnel service, reached through its socket. The saved configuration
// goes to the service and comes back from it whole; the status follows the service's events and is asked afresh
// whenever the connection to the service opens. While the service cannot be reached the status is invalid, unless
// the service said that its tunnel was down before it went: then it stays disconnected.
#pragma once

#include "base/TaskScope.h"
#include "platform/VPNTunnel.h"
#include "platform/linux/TunnelClient.h"

namespace tavik {

class SocketVPNTunnel : public VPNTunnel {
    Q_OBJECT

public:
    // Opens the client, which then keeps its connection to the service.
    explicit SocketVPNTunnel(TunnelClient& client);
    ~SocketVPNTunnel() override;

    Task<QList<TunnelConfiguration>> loadAll(std::stop_token stop) override;
    Task<> save(TunnelConfiguration configuration, std::stop_token stop) override;
    TunnelStatus status() const override { return m_status; }
    Task<> start(QJsonObject options, std::stop_token stop) override;
    void stop() override;
    Task<std::optional<Error>> lastDisconnectError(std::stop_token stop) override;
    Task<std::optional<QByteArray>> sendProviderMessage(QByteArray message, std::stop_token stop) override;

private:
    Task<> requestStop(std::stop_token stop);
    void connectionChanged(bool connected);
    Task<> refreshStatus(std::stop_token stop);
    // Takes the status that an event or a reply names; a text that names none leaves it as it is.
    void takeStatus(const QJsonObject& members);
    void setStatus(TunnelStatus status);

    TunnelClient& m_client;
    TunnelStatus m_status = TunnelStatus::invalid;
    // A status event came on the connection that is open now.
    bool m_statusEventCame = false;
    // The question asked when the connection opens; it belongs to that connection.
    TaskScope m_statusQuery;
    TaskScope m_stops;
};

} // namespace tavik
