// Connect timing over a non-blocking socket bound to the chosen link (SO_BINDTODEVICE), so that the connection
// leaves by that link and around the tunnel's routing rules. Where the kernel refuses the binding to an
// unprivileged process, the socket connects unbound and says so once in the log.
#pragma once

#include "platform/ConnectProbe.h"
#include "platform/linux/NetworkLinks.h"

#include <functional>

namespace tavik {

class SocketConnectProbe : public ConnectProbe {
public:
    using LinkSource = std::function<QList<NetworkLink>()>;

    explicit SocketConnectProbe(Clock& clock, LinkSource links = systemLinks);

    Task<Duration> connectTime(
        QHostAddress address, quint16 port, InterfaceKind over, Duration timeout, std::stop_token stop) override;

    // The links are read again after this long, not for every connect of a run.
    static constexpr auto linksValidity = std::chrono::seconds(5);

private:
    const QList<NetworkLink>& links();

    Clock& m_clock;
    LinkSource m_links;
    QList<NetworkLink> m_knownLinks;
    std::optional<Duration> m_linksReadAt;
    bool m_bindingRefusedLogged = false;
};

} // namespace tavik
