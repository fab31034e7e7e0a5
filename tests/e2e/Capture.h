// A packet capture on the client's uplink, the one way out of the sandbox's client: a packet socket on the link
// that sees every frame in both directions, read as the event loop runs. (tcpdump cannot run here: it gives up
// root for a user that the sandbox's user namespace does not have.)
#pragma once

#include <QHostAddress>
#include <QSocketNotifier>
#include <QtEndian>

#include <arpa/inet.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <memory>
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tavik::e2e {

class Capture {
public:
    struct Packet {
        // "IPv4", "IPv6", "ARP" or the frame's type in hexadecimal.
        QString kind;
        QString source;
        QString destination;
        // The IP protocol number: 6 TCP, 17 UDP, 1 ICMP, 58 ICMPv6 (the first header of an IPv6 packet).
        int protocol = -1;
        bool outgoing = false;
        // Of TCP over IPv4: the ports, the flags as letters (SYN, ACK, FIN, RST, PSH) and the payload's size.
        QString tcp;

        QString text() const
        {
            return QStringLiteral("%1 %2 %3 > %4 protocol %5 %6")
                .arg(outgoing ? QStringLiteral("out") : QStringLiteral("in"), kind, source, destination)
                .arg(protocol)
                .arg(tcp);
        }
    };

    Capture() = default;
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    ~Capture() { stop(); }

    bool start(const QString& interface = QStringLiteral("uplink"))
    {
        // Opened for no protocol: a packet socket opened for one takes that protocol's frames from every interface
        // (loopback too) until it is bound, and those would be read as the uplink's. The bind below names both.
        m_socket = ::socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (m_socket < 0)
            return false;
        const int buffer = 8 * 1024 * 1024;
        ::setsockopt(m_socket, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
        sockaddr_ll link {};
        link.sll_family = AF_PACKET;
        link.sll_protocol = htons(ETH_P_ALL);
        link.sll_ifindex = int(::if_nametoindex(interface.toLocal8Bit().constData()));
        if (link.sll_ifindex == 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&link), sizeof link) != 0)
            return false;
        m_notifier = std::make_unique<QSocketNotifier>(m_socket, QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { read(); });
        return true;
    }
    // Ends the capture; every packet it saw.
    QList<Packet> stop()
    {
        if (m_socket >= 0) {
            read();
            m_notifier.reset();
            ::close(m_socket);
            m_socket = -1;
        }
        return m_packets;
    }
    // Whether the kernel had to drop frames the capture could not take in time.
    bool lostAny() const { return m_lost; }

private:
    void read()
    {
        unsigned char frame[2048];
        while (true) {
            sockaddr_ll from {};
            socklen_t length = sizeof from;
            const ssize_t size
                = ::recvfrom(m_socket, frame, sizeof frame, MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &length);
            if (size < 0)
                break;
            m_packets.append(parse(frame, qMin(size_t(size), sizeof frame), from));
        }
        tpacket_stats statistics {};
        socklen_t length = sizeof statistics;
        if (::getsockopt(m_socket, SOL_PACKET, PACKET_STATISTICS, &statistics, &length) == 0 && statistics.tp_drops > 0)
            m_lost = true;
    }
    static Packet parse(const unsigned char* frame, size_t size, const sockaddr_ll& from)
    {
        Packet packet;
        packet.outgoing = from.sll_pkttype == PACKET_OUTGOING;
        const quint16 type = size >= 14 ? qFromBigEndian<quint16>(frame + 12) : 0;
        const unsigned char* ip = frame + 14;
        const size_t ipSize = size >= 14 ? size - 14 : 0;
        if (type == ETH_P_IP && ipSize >= 20) {
            packet.kind = QStringLiteral("IPv4");
            packet.protocol = ip[9];
            packet.source = QHostAddress(qFromBigEndian<quint32>(ip + 12)).toString();
            packet.destination = QHostAddress(qFromBigEndian<quint32>(ip + 16)).toString();
            const size_t header = size_t(ip[0] & 0x0f) * 4;
            if (packet.protocol == 6 && ipSize >= header + 20) {
                const unsigned char* segment = ip + header;
                const unsigned char flags = segment[13];
                QString letters;
                for (const auto& [bit, letter] :
                    {std::pair {0x02, 'S'}, {0x10, 'A'}, {0x01, 'F'}, {0x04, 'R'}, {0x08, 'P'}})
                    if (flags & bit)
                        letters += QLatin1Char(letter);
                const size_t total = qFromBigEndian<quint16>(ip + 2);
                const size_t payload = total - header - size_t(segment[12] >> 4) * 4;
                packet.tcp = QStringLiteral("%1 > %2 [%3] %4 bytes")
                                 .arg(qFromBigEndian<quint16>(segment))
                                 .arg(qFromBigEndian<quint16>(segment + 2))
                                 .arg(letters)
                                 .arg(qint64(payload));
            }
        } else if (type == ETH_P_IPV6 && ipSize >= 40) {
            packet.kind = QStringLiteral("IPv6");
            packet.protocol = ip[6];
            packet.source = QHostAddress(ip + 8).toString();
            packet.destination = QHostAddress(ip + 24).toString();
        } else if (type == ETH_P_ARP) {
            packet.kind = QStringLiteral("ARP");
        } else {
            packet.kind = QString::number(type, 16);
        }
        return packet;
    }

    int m_socket = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QList<Packet> m_packets;
    bool m_lost = false;
};

} // namespace tavik::e2e
