// A packet capture on the client's uplink, the one way out of the sandbox's client: tcpdump, a child of the test
// ended by its pid, and what it saw read back as the endpoints of each packet.
#pragma once

#include "InSandbox.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>

namespace tavik::e2e {

class Capture {
public:
    struct Packet {
        QString line;
        // The addresses of an IPv4 or IPv6 packet; empty for anything else (ARP).
        QString source;
        QString destination;
        bool ipv6 = false;
    };

    ~Capture() { stop(); }

    // Starts capturing and returns once tcpdump says it listens.
    bool start(const QString& interface = QStringLiteral("uplink"))
    {
        m_file = m_folder.filePath(QStringLiteral("uplink.pcap"));
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        // Packets are written as they come (-U), headers only, and tcpdump keeps the root of the sandbox.
        m_process.start(QStringLiteral("tcpdump"),
            {QStringLiteral("-i"), interface, QStringLiteral("-n"), QStringLiteral("-U"), QStringLiteral("-s"),
                QStringLiteral("128"), QStringLiteral("-Z"), QStringLiteral("root"), QStringLiteral("-w"), m_file});
        if (!m_process.waitForStarted(10000))
            return false;
        return waitUntil([&] {
            m_errors += m_process.readAllStandardError();
            return m_errors.contains("listening on") || m_process.state() == QProcess::NotRunning;
        }, 10000) && m_process.state() == QProcess::Running;
    }
    // Ends the capture and reads every packet it holds.
    QList<Packet> stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return m_packets;
        ::kill(pid_t(m_process.processId()), SIGINT);
        if (!waitUntil([&] { return m_process.state() == QProcess::NotRunning; }, 10000))
            ::kill(pid_t(m_process.processId()), SIGKILL);
        waitUntil([&] { return m_process.state() == QProcess::NotRunning; }, 5000);
        QProcess reader;
        reader.start(QStringLiteral("tcpdump"), {QStringLiteral("-r"), m_file, QStringLiteral("-n"),
                                                    QStringLiteral("-q"), QStringLiteral("-tt")});
        reader.waitForFinished(30000);
        // "1700000000.000000 IP 192.88.99.100.40000 > 192.88.99.14.443: tcp 0", "... IP6 a.port > b.port: ...".
        static const QRegularExpression ip(QStringLiteral(R"(^\S+ (IP6?) (\S+) > (\S+): )"));
        for (const QByteArray& raw : reader.readAllStandardOutput().split('\n')) {
            if (raw.isEmpty())
                continue;
            Packet packet {QString::fromLatin1(raw), {}, {}, false};
            const QRegularExpressionMatch match = ip.match(packet.line);
            if (match.hasMatch()) {
                packet.ipv6 = match.captured(1) == QStringLiteral("IP6");
                packet.source = address(match.captured(2));
                packet.destination = address(match.captured(3));
            }
            m_packets.append(packet);
        }
        return m_packets;
    }

private:
    // The address of "192.88.99.100.40000", "192.88.99.60" or "2001:db8::1.80".
    static QString address(const QString& endpoint)
    {
        if (endpoint.contains(u':'))
            return endpoint.section(u'.', 0, 0);
        return endpoint.section(u'.', 0, 3);
    }

    QTemporaryDir m_folder;
    QString m_file;
    QProcess m_process;
    QByteArray m_errors;
    QList<Packet> m_packets;
};

} // namespace tavik::e2e
