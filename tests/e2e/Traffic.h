// Traffic of every kind a machine sends, kept going on a timer: TCP to the echo site, UDP to it, name lookups to the
// resolver on port 53, ICMP echo requests and IPv6 over TCP and UDP. A capture on the uplink shows where each went;
// the answers to TCP and to the lookups are counted.
#pragma once

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>
#include <QtEndian>

#include <memory>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace tavik::e2e {

inline const QHostAddress echoSite {QStringLiteral("192.88.99.60")};
inline const QHostAddress resolver {QStringLiteral("192.88.99.53")};
// An IPv6 address of the client's own network, given to the uplink by the test, and a peer on it.
inline const QString clientIPv6 = QStringLiteral("2001:db8:99::100");
inline const QHostAddress echoSiteIPv6 {QStringLiteral("2001:db8:99::60")};

class Traffic {
public:
    Traffic()
    {
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { sendRound(); });
    }
    ~Traffic()
    {
        if (m_icmp >= 0)
            ::close(m_icmp);
    }
    Traffic(const Traffic&) = delete;
    Traffic& operator=(const Traffic&) = delete;

    void start(int intervalMilliseconds = 100) { m_timer.start(intervalMilliseconds); }
    void stop() { m_timer.stop(); }
    int rounds() const { return m_rounds; }
    // The TCP exchanges with the echo site that were answered, and the name lookups (one a round) that the resolver
    // answered with the echo site's address.
    int tcpAnswers() const { return m_tcpAnswers; }
    int dnsAnswers() const { return m_dnsAnswers; }
    int icmpSent() const { return m_icmpSent; }

    void sendRound()
    {
        ++m_rounds;
        tcp(echoSite);
        tcp(echoSiteIPv6);
        m_udp.writeDatagram("tavik", echoSite, 9999);
        m_udp.writeDatagram("tavik", echoSiteIPv6, 9999);
        lookUp();
        ping();
        // The answers to the lookups, read so that they do not pile up.
        while (m_dns.hasPendingDatagrams()) {
            if (isEchoSiteAnswer(m_dns.receiveDatagram()))
                ++m_dnsAnswers;
        }
        while (m_udp.hasPendingDatagrams())
            m_udp.receiveDatagram();
    }

private:
    void tcp(const QHostAddress& address)
    {
        auto socket = std::make_shared<QTcpSocket>();
        QTcpSocket* raw = socket.get();
        QObject::connect(raw, &QTcpSocket::connected, raw,
            [raw] { raw->write("GET / HTTP/1.1\r\nHost: echo.tavik.test\r\nConnection: close\r\n\r\n"); });
        QObject::connect(raw, &QTcpSocket::readyRead, raw, [this, raw] {
            if (raw->readAll().startsWith("HTTP/1.1 200"))
                ++m_tcpAnswers;
        });
        // A socket lives until its exchange ends, or a few rounds later.
        QObject::connect(raw, &QTcpSocket::disconnected, raw, [this, raw] { release(raw); });
        QObject::connect(raw, &QTcpSocket::errorOccurred, raw, [this, raw] { release(raw); });
        m_sockets.push_back(socket);
        if (m_sockets.size() > 64)
            m_sockets.erase(m_sockets.begin());
        raw->connectToHost(address, 80);
    }
    void release(QTcpSocket* socket)
    {
        QTimer::singleShot(0, &m_timer,
            [this, socket] { std::erase_if(m_sockets, [socket](const auto& held) { return held.get() == socket; }); });
    }
    // The resolver's answer to the query below, from the resolver's own address and port, with the echo site's
    // address as the last record: not a reply that came back some other way.
    static bool isEchoSiteAnswer(const QNetworkDatagram& datagram)
    {
        const QByteArray data = datagram.data();
        const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
        return QHostAddress(datagram.senderAddress().toIPv4Address()) == resolver && datagram.senderPort() == 53
            && data.size() >= 16 && data.startsWith("\xbe\xef") && (bytes[2] & 0x80) != 0
            && qFromBigEndian<quint16>(bytes + 6) > 0
            && qFromBigEndian<quint32>(bytes + data.size() - 4) == echoSite.toIPv4Address();
    }
    // An A query for the echo site, the way a stub resolver asks.
    void lookUp()
    {
        QByteArray query = QByteArray::fromHex("beef01000001000000000000");
        for (const char* label : {"echo", "tavik", "test"})
            query += char(qstrlen(label)) + QByteArray(label);
        query += QByteArray::fromHex("0000010001");
        m_dns.writeDatagram(query, resolver, 53);
    }
    // An ICMP echo request from a raw socket that is bound to no interface.
    void ping()
    {
        if (m_icmp < 0)
            m_icmp = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_ICMP);
        if (m_icmp < 0)
            return;
        icmphdr header {};
        header.type = ICMP_ECHO;
        header.un.echo.id = htons(0x7456);
        header.un.echo.sequence = htons(quint16(m_rounds));
        // The checksum of a header with no payload.
        const auto* words = reinterpret_cast<const quint16*>(&header);
        quint32 sum = 0;
        for (size_t i = 0; i < sizeof header / 2; ++i)
            sum += words[i];
        sum = (sum & 0xFFFF) + (sum >> 16);
        header.checksum = quint16(~(sum + (sum >> 16)));
        sockaddr_in to {};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(echoSite.toIPv4Address());
        if (::sendto(m_icmp, &header, sizeof header, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) > 0)
            ++m_icmpSent;
    }

    QTimer m_timer;
    QUdpSocket m_udp;
    QUdpSocket m_dns;
    std::vector<std::shared_ptr<QTcpSocket>> m_sockets;
    int m_icmp = -1;
    int m_rounds = 0;
    int m_tcpAnswers = 0;
    int m_dnsAnswers = 0;
    int m_icmpSent = 0;
};

} // namespace tavik::e2e
