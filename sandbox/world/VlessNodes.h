// The sandbox's VPN servers: one v2ray process a node, taking VLESS over TCP and over WebSocket, both with TLS from
// the sandbox's authority, for every access key the service has made; the node of the window's first server also
// takes trojan over TLS on a port of its own, with each access key as a password. A server's own connections leave from
// the node's address, so that the sites behind it see the server, not the client. A new key restarts the servers with
// it, and the servers listen again before the key is handed out.
#pragma once

#include <QHostAddress>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

#include <memory>
#include <vector>

namespace tavik::sandbox {

struct VlessNode {
    QString address;
    quint16 tcpPort = 0;
    quint16 wsPort = 0;
    QString wsPath;
    quint16 trojanPort = 0;
};

// The trojan server's port on the node that has one; the catalogue does not list it.
inline constexpr quint16 trojanPort = 12443;

class VlessNodes {
public:
    // Each server's output goes to its own file in the log folder.
    VlessNodes(QString program, std::vector<VlessNode> nodes, QString certificate, QString key, QString logFolder);
    ~VlessNodes();
    VlessNodes(const VlessNodes&) = delete;
    VlessNodes& operator=(const VlessNodes&) = delete;

    // Starts (or restarts) every server with these users; false when one is not listening in time.
    bool serve(const QStringList& users);
    void addUser(const QString& user);
    void stop();

    QJsonObject configuration(const VlessNode& node) const;

private:
    QString m_program;
    std::vector<VlessNode> m_nodes;
    QString m_certificate;
    QString m_key;
    QString m_logFolder;
    QStringList m_users;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

} // namespace tavik::sandbox
