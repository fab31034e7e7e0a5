/*
 * Answers plain HTTP callers with the address they came from, or with a download of the size they
 * ask for. Each new connection gets a readyRead handler that waits for a whole request head,
 * replies once and closes. downloadSize decides which reply goes out: a size means a body of that
 * many bytes, none means echoReply's line.
 */
#include "sandbox/world/EchoSite.h"

#include "sandbox/service/Replies.h"

#include <QTcpSocket>

namespace tavik::sandbox {

Reply echoReply(const QString& callerAddress)
{
    return textReply(200, callerAddress.toLatin1() + '\n');
}

std::optional<qint64> downloadSize(const QByteArray& head)
{
    // For "GET /bytes/5 HTTP/1.1" the line has 21 characters; less 11 for the prefix and 9 for "
    // HTTP/1.1", one digit is left.
    static const QByteArray prefix = "GET /bytes/";
    const qsizetype lineEnd = head.indexOf("\r\n");
    const QByteArray line = head.left(lineEnd);
    if (lineEnd < 0 || !line.startsWith(prefix) || !line.endsWith(" HTTP/1.1"))
        return std::nullopt;
    const QByteArray digits = line.mid(prefix.size(), line.size() - prefix.size() - 9);
    bool ok = false;
    const qint64 size = digits.toLongLong(&ok);
    if (!ok || digits.isEmpty() || digits.startsWith('+') || digits.startsWith('-') || size > EchoSite::maximumDownload)
        return std::nullopt;
    return size;
}

EchoSite::EchoSite()
{
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { accept(); });
}

bool EchoSite::listen(const QHostAddress& address, quint16 port)
{
    return m_server.listen(address, port);
}

void EchoSite::accept()
{
    while (QTcpSocket* peer = m_server.nextPendingConnection()) {
        QObject::connect(peer, &QTcpSocket::disconnected, peer, &QObject::deleteLater);
        QObject::connect(peer, &QTcpSocket::readyRead, peer, [peer] {
            if (peer->property("answered").toBool()) {
                peer->readAll();
                return;
            }
            // Peeking leaves a partial head in the socket, so the next readyRead sees it again
            // from its start. The extra byte tells a head over the limit from one that just fills
            // it.
            const QByteArray head = peer->peek(maximumHead + 1);
            if (!head.contains("\r\n\r\n")) {
                if (head.size() > maximumHead)
                    peer->abort();
                return;
            }
            peer->readAll();
            peer->setProperty("answered", true);
            if (const std::optional<qint64> size = downloadSize(head)) {
                peer->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: "
                    + QByteArray::number(*size) + "\r\nConnection: close\r\n\r\n" + QByteArray(*size, 'x'));
                // Closes only after the pending bytes are written, so the body is not cut short.
                peer->disconnectFromHost();
                return;
            }
            const Reply reply = echoReply(peer->peerAddress().toString());
            peer->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: "
                + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n" + reply.body);
            peer->disconnectFromHost();
        });
    }
}

} // namespace tavik::sandbox
