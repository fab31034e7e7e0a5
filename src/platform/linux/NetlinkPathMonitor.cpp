#include "platform/linux/NetlinkPathMonitor.h"

#include <QLoggingCategory>

#include <array>
#include <cerrno>
#include <cstring>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tavik {

Q_LOGGING_CATEGORY(lcPath, "tavik.path")

NetlinkPathMonitor::NetlinkPathMonitor(Clock& clock, LinkSource links, RouteSource routes)
    : m_clock(clock)
    , m_links(std::move(links))
    , m_routes(std::move(routes))
{
}

NetlinkPathMonitor::~NetlinkPathMonitor()
{
    m_notifier.reset();
    if (m_socket >= 0)
        ::close(m_socket);
}

void NetlinkPathMonitor::start()
{
    if (m_started)
        return;
    m_started = true;
    // Told from the event loop, so that the caller has returned from start first.
    QMetaObject::invokeMethod(this, &NetlinkPathMonitor::tell, Qt::QueuedConnection);

    m_socket = ::socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE);
    sockaddr_nl local {};
    local.nl_family = AF_NETLINK;
    local.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_IFADDR | RTMGRP_IPV6_ROUTE;
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the socket call takes the generic address form.
    if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<const sockaddr*>(&local), sizeof(local)) != 0) {
        qCWarning(lcPath) << "the kernel's routing messages cannot be followed:" << std::strerror(errno);
        if (m_socket >= 0)
            ::close(m_socket);
        m_socket = -1;
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(m_socket, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &NetlinkPathMonitor::drain);
}

void NetlinkPathMonitor::drain()
{
    // What the messages say is read afresh from the tables, so they are only counted as "something changed". A
    // burst too long for the socket's buffer (ENOBUFS) is a change too.
    std::array<char, 8192> buffer {};
    while (::recv(m_socket, buffer.data(), buffer.size(), MSG_DONTWAIT) >= 0 || errno == ENOBUFS || errno == EINTR) { }
    if (!m_settling)
        m_settling = m_clock.schedule(settleTime, [this] {
            m_settling.reset();
            tell();
        });
}

void NetlinkPathMonitor::tell()
{
    const NetworkPath path = pathOver(m_routes(), m_links());
    if (m_told == path)
        return;
    m_told = path;
    Q_EMIT pathUpdated(path);
}

} // namespace tavik
