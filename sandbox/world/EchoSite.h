// The site that tells callers the address they came from, one line of plain text, over plain HTTP. (The HTTPS side of
// the same site is the account service's server, which hands it echoReply.) Over plain HTTP, "GET /bytes/N" answers
// with a body of exactly N bytes instead, a download of known size for whoever counts the bytes of a tunnel.
#pragma once

#include "sandbox/service/Exchange.h"

#include <QHostAddress>
#include <QTcpServer>

#include <optional>

namespace tavik::sandbox {

Reply echoReply(const QString& callerAddress);
// The size a request head asks for with "GET /bytes/N", none for any other request or a size out of bounds.
std::optional<qint64> downloadSize(const QByteArray& head);

class EchoSite {
public:
    EchoSite();

    bool listen(const QHostAddress& address, quint16 port = 80);
    quint16 port() const { return m_server.serverPort(); }

    // A request head larger than this is not waited for: the connection closes.
    static constexpr qsizetype maximumHead = qsizetype(16) * 1024;
    // The largest download the site hands out.
    static constexpr qint64 maximumDownload = qint64(64) * 1024 * 1024;

private:
    void accept();

    QTcpServer m_server;
};

} // namespace tavik::sandbox
