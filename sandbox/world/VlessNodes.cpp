/*
 * Runs one v2ray process for each node and hands it a JSON configuration built from the node's
 * ports and the current users. The user list is fixed when a process starts, so a change of users
 * goes through serve, which stops every server, starts them all again and blocks until each
 * configured port accepts a connection.
 */
#include "sandbox/world/VlessNodes.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>

namespace tavik::sandbox {

using namespace Qt::StringLiterals;

namespace {

// Tries a fresh socket each time until one connects. A refused connect returns at once, so the
// short sleep keeps the loop from spinning; a deadline that has already passed gives false without
// a try.
bool listening(const QString& address, quint16 port, const QDeadlineTimer& deadline)
{
    while (!deadline.hasExpired()) {
        QTcpSocket probe;
        probe.connectToHost(address, port);
        if (probe.waitForConnected(200)) {
            probe.abort();
            return true;
        }
        QThread::msleep(20);
    }
    return false;
}

} // namespace

VlessNodes::VlessNodes(
    QString program, std::vector<VlessNode> nodes, QString certificate, QString key, QString logFolder)
    : m_program(std::move(program))
    , m_nodes(std::move(nodes))
    , m_certificate(std::move(certificate))
    , m_key(std::move(key))
    , m_logFolder(std::move(logFolder))
{
}

VlessNodes::~VlessNodes()
{
    stop();
}

// Reads m_users, so serve must set them before it calls this. Each user appears twice: as a VLESS
// id and as a trojan password.
QJsonObject VlessNodes::configuration(const VlessNode& node) const
{
    QJsonArray clients;
    QJsonArray passwords;
    for (const QString& user : m_users) {
        clients.append(QJsonObject {{u"id"_s, user}});
        passwords.append(QJsonObject {{u"password"_s, user}});
    }
    const QJsonObject tls {
        {u"certificates"_s, QJsonArray {QJsonObject {{u"certificateFile"_s, m_certificate}, {u"keyFile"_s, m_key}}}}};
    const auto inbound = [&](quint16 port, QJsonObject stream) {
        stream.insert(u"security"_s, u"tls"_s);
        stream.insert(u"tlsSettings"_s, tls);
        return QJsonObject {{u"listen"_s, node.address}, {u"port"_s, port}, {u"protocol"_s, u"vless"_s},
            {u"settings"_s, QJsonObject {{u"clients"_s, clients}, {u"decryption"_s, u"none"_s}}},
            {u"streamSettings"_s, stream}};
    };
    // A node that carries one of the two has no port for the other.
    QJsonArray inbounds;
    if (node.tcpPort != 0)
        inbounds.append(inbound(node.tcpPort, {{u"network"_s, u"tcp"_s}}));
    if (node.wsPort != 0)
        inbounds.append(
            inbound(node.wsPort, {{u"network"_s, u"ws"_s}, {u"wsSettings"_s, QJsonObject {{u"path"_s, node.wsPath}}}}));
    // Built apart from the lambda because trojan's clients carry passwords and its settings have
    // no "decryption" entry.
    if (node.trojanPort != 0)
        inbounds.append(QJsonObject {{u"listen"_s, node.address}, {u"port"_s, node.trojanPort},
            {u"protocol"_s, u"trojan"_s}, {u"settings"_s, QJsonObject {{u"clients"_s, passwords}}},
            {u"streamSettings"_s,
                QJsonObject {{u"network"_s, u"tcp"_s}, {u"security"_s, u"tls"_s}, {u"tlsSettings"_s, tls}}}});
    return {
        {u"log"_s, QJsonObject {{u"loglevel"_s, u"warning"_s}}},
        {u"inbounds"_s, inbounds},
        {u"outbounds"_s,
            QJsonArray {QJsonObject {{u"protocol"_s, u"freedom"_s}, {u"sendThrough"_s, node.address},
                {u"settings"_s, QJsonObject {{u"domainStrategy"_s, u"UseIPv4"_s}}}}}},
    };
}

bool VlessNodes::serve(const QStringList& users)
{
    // The old processes hold the same ports, so they must be gone before new ones bind them.
    stop();
    m_users = users;
    for (const VlessNode& node : m_nodes) {
        auto process = std::make_unique<QProcess>();
        // A server ends with the world that started it, however the world ends.
        process->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->setStandardOutputFile(u"%1/vpn-%2.log"_s.arg(m_logFolder, node.address), QIODevice::Append);
        // The users' identifiers go in on standard input, never on a command line.
        process->start(m_program, {u"-config"_s, u"stdin:"_s});
        if (!process->waitForStarted(10000))
            return false;
        process->write(QJsonDocument(configuration(node)).toJson(QJsonDocument::Compact));
        // Nothing turns the event loop until the servers listen: the configuration must be out before the wait.
        process->waitForBytesWritten(5000);
        // The end of input tells the server that its configuration is complete.
        process->closeWriteChannel();
        m_processes.push_back(std::move(process));
    }
    // One deadline covers all ports of all nodes: if the first takes 15 seconds, 5 are left for
    // the rest. On false, the processes already in m_processes keep running until stop.
    const QDeadlineTimer deadline(20000);
    for (const VlessNode& node : m_nodes)
        for (const quint16 port : {node.tcpPort, node.wsPort, node.trojanPort})
            if (port != 0 && !listening(node.address, port, deadline))
                return false;
    return true;
}

// Open tunnels of all users break here, since every server restarts. The new user stays in m_users
// even when serve fails, so a later call includes it.
void VlessNodes::addUser(const QString& user)
{
    QStringList users = m_users;
    users.append(user);
    if (!serve(users))
        qWarning("The VPN servers did not come back with the new key");
}

void VlessNodes::stop()
{
    // Each process gets 5 seconds to end by itself before it is killed, one after another, so the
    // waits add up.
    for (auto& process : m_processes) {
        process->terminate();
        if (!process->waitForFinished(5000)) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
    m_processes.clear();
}

} // namespace tavik::sandbox
