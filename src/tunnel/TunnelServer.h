// The tunnel service's socket: one JSON object a line each way. Requests carry an "id" that their reply repeats;
// every change of status, and every notification the service posts, goes to every client as an event. A line is
// bounded in length, and anything that is not a request is answered with an error, never a crash: garbage ends
// nothing, and an overlong line ends that client's connection only. Only peers of the service's own user are served.
#pragma once

#include "base/TaskScope.h"
#include "tunnel/TunnelService.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QLocalServer>
#include <QPointer>

#include <functional>

class QLocalSocket;

namespace tavik::tunnel {

class TunnelServer : public QObject {
    Q_OBJECT

public:
    // A configuration with a core configuration inside stays well below this.
    static constexpr qsizetype maximumLineLength = qsizetype(1024) * 1024;

    // Decides from a connected socket's descriptor whether its peer may be served.
    using PeerCheck = std::function<bool(qintptr socketDescriptor)>;

    TunnelServer(TunnelService& service, PeerCheck peerAllowed);
    ~TunnelServer() override;

    // Listens on the path, replacing a socket left by an earlier run, with the socket file 0600. The folder must
    // be private already. False when it cannot listen.
    bool listen(const QString& path);
    // On the way out, after the event loop: what was written to the clients reaches them, within a bounded
    // wait, before their connections end.
    void closeClients();

private:
    void accept();
    void read(QLocalSocket* client);
    void handle(QLocalSocket* client, const QByteArray& line);
    Task<> answer(QPointer<QLocalSocket> client, QJsonObject request, std::stop_token stop);
    void broadcast(TunnelStatus status);
    void sendToAll(const QJsonObject& event);
    QJsonObject statusMembers() const;

    TunnelService& m_service;
    PeerCheck m_peerAllowed;
    QLocalServer m_server;
    QHash<QLocalSocket*, QByteArray> m_buffers;
    TaskScope m_requests;
};

// The members of a reply or event that tell an error.
QJsonObject errorObject(const Error& error);

} // namespace tavik::tunnel
