// Connect timing over a non-blocking socket bound to the chosen link (SO_BINDTODEVICE), so that the connection
// leaves by that link and around the tunnel's routing rules. Where the kernel refuses the binding to an
// unprivileged process, the socket connects unbound over the system's routes and says so once, through the notice.
#pragma once

#include "platform/ConnectProbe.h"
#include "platform/linux/NetworkLinks.h"

#include <functional>

namespace tavik {

class SocketConnectProbe : public ConnectProbe {
public:
    using LinkSource = std::function<QList<NetworkLink>()>;
    // Takes a line for the event log.
    using Notice = std::function<void(const QString&)>;

    explicit SocketConnectProbe(Clock& clock, LinkSource links = systemLinks, Notice notice = {});

    Task<Duration> connectTime(
        QHostAddress address, quint16 port, InterfaceKind over, Duration timeout, std::stop_token stop) override;

    // The links are read again after this long, not for every connect of a run.
    static constexpr auto linksValidity = std::chrono::seconds(5);

private:
    const QList<NetworkLink>& links();

    Clock& m_clock;
    LinkSource m_links;
    Notice m_notice;
    QList<NetworkLink> m_knownLinks;
    std::optional<Duration> m_linksReadAt;
    bool m_bindingRefusedLogged = false;
};

} // namespace tavik
