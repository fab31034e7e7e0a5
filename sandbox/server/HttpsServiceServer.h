// The stand-in service served over HTTP/1.1 with TLS: every connection carries one request, which goes to the
// service's handle(), and the reply goes back before the connection closes. A stalled reply is never written; a
// delayed one waits on the clock.
#pragma once

#include "sandbox/service/AccountService.h"

#include <QHostAddress>
#include <QSslConfiguration>
#include <QSslServer>

#include <functional>
#include <memory>

namespace tavik::sandbox {

class HttpsServiceServer : public QObject {
    Q_OBJECT
public:
    HttpsServiceServer(AccountService& service, Clock& clock, QSslConfiguration tls);
    ~HttpsServiceServer() override;

    bool listen(const QHostAddress& address, quint16 port = 0);
    quint16 port() const { return m_server.serverPort(); }
    QString errorString() const { return m_server.errorString(); }
    void close() { m_server.close(); }

    // Lets a test answer a request itself (a redirect, say) before the service sees it.
    std::function<std::optional<Reply>(const Request&)> intercept;
    // Lets a test drop the connection after the service has seen the request, without a reply.
    std::function<bool(const Request&)> dropAfterHandling;

    // Requests above this size are refused with 413 before they are read further. The largest that the client
    // sends is a support attachment of 25 MiB, a third larger in Base64.
    static constexpr qsizetype maximumRequest = qsizetype(36) * 1024 * 1024;

private:
    struct Connection;
    void accept();
    void read(Connection& connection);
    void respond(Connection& connection, const Request& request);
    void write(Connection& connection, const Reply& reply);
    void finish(Connection& connection);

    AccountService& m_service;
    Clock& m_clock;
    QSslServer m_server;
    std::vector<std::unique_ptr<Connection>> m_connections;
};

} // namespace tavik::sandbox
