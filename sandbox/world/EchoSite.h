// The site that tells callers the address they came from, one line of plain text, over plain HTTP. (The HTTPS side of
// the same site is the account service's server, which hands it echoReply.)
#pragma once

#include "sandbox/service/Exchange.h"

#include <QHostAddress>
#include <QTcpServer>

namespace tavik::sandbox {

Reply echoReply(const QString& callerAddress);

class EchoSite {
public:
    EchoSite();

    bool listen(const QHostAddress& address, quint16 port = 80);
    quint16 port() const { return m_server.serverPort(); }

    // A request head larger than this is not waited for: the connection closes.
    static constexpr qsizetype maximumHead = qsizetype(16) * 1024;

private:
    void accept();

    QTcpServer m_server;
};

} // namespace tavik::sandbox
