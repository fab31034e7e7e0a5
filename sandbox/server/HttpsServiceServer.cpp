/*
 * Accepts TLS connections, gathers each one's bytes until a whole HTTP request is there, and has
 * it answered once. Control runs from accept() to read(), which parses the whole buffer again as
 * bytes arrive, then to respond(), which chooses between the test hooks and the service, and to
 * write(), which sends the reply and closes. These steps share one Connection record, which
 * finish() destroys when its socket disconnects. A step that may disconnect the socket must
 * therefore not touch the record afterwards.
 */
#include "sandbox/server/HttpsServiceServer.h"

#include <QSslSocket>

namespace tavik::sandbox {

using namespace Qt::StringLiterals;

// The signal handlers and a delayed reply reach this record through raw pointers, so its address
// must not change while it lives. The socket belongs to the server object, not to the record.
struct HttpsServiceServer::Connection {
    QSslSocket* socket = nullptr;
    QByteArray buffer;
    std::shared_ptr<void> pendingReply;
    // Set once a request is handed on or a reply written. Later bytes are still read but no longer
    // parsed, so the service does not see the same request twice.
    bool answered = false;
};

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 307:
        return "Temporary Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 413:
        return "Payload Too Large";
    case 429:
        return "Too Many Requests";
    default:
        // A status without a phrase above still gets one: 206 reads "OK", 503 reads "Error".
        return status < 400 ? "OK" : "Error";
    }
}

// The request once its head and body have arrived; none while more is to come, or when it cannot be one.
struct Parsed {
    bool complete = false;
    bool malformed = false;
    Request request;
};

Parsed parse(const QByteArray& buffer)
{
    Parsed parsed;
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return parsed;
    // The split is at the line feed alone; trimming the pieces takes off the carriage return left
    // at their ends.
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine[1].startsWith('/')) {
        parsed.malformed = true;
        return parsed;
    }
    parsed.request.method = requestLine[0];
    qint64 length = 0;
    QByteArray host;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = lines[i].left(colon).trimmed();
        const QByteArray value = lines[i].mid(colon + 1).trimmed();
        parsed.request.headers.append({name, value});
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
            bool ok = false;
            length = value.toLongLong(&ok);
            if (!ok || length < 0 || length > HttpsServiceServer::maximumRequest) {
                parsed.malformed = true;
                return parsed;
            }
        }
        if (name.compare("Host", Qt::CaseInsensitive) == 0)
            host = value;
    }
    // The 4 stands for the blank line that ends the head. With headEnd 60 and a length of 5, a
    // buffer of 66 bytes holds 2 of the body and waits; at 69 the body is whole and starts at 64.
    // Without a Content-Length the length stays 0.
    if (buffer.size() - headEnd - 4 < length)
        return parsed;
    parsed.request.body = buffer.mid(headEnd + 4, length);
    parsed.request.url = QUrl(u"https://"_s + QString::fromLatin1(host) + QString::fromLatin1(requestLine[1]));
    parsed.malformed = !parsed.request.url.isValid() || host.isEmpty();
    parsed.complete = !parsed.malformed;
    return parsed;
}

} // namespace

HttpsServiceServer::HttpsServiceServer(AccountService& service, Clock& clock, QSslConfiguration tls)
    : m_service(service)
    , m_clock(clock)
{
    m_server.setSslConfiguration(tls);
    connect(&m_server, &QSslServer::pendingConnectionAvailable, this, &HttpsServiceServer::accept);
}

HttpsServiceServer::~HttpsServiceServer()
{
    m_server.close();
    // The sockets are children of this object and outlive m_connections during destruction.
    // Cutting their signals first keeps finish() from running on members that are already gone.
    for (auto& connection : m_connections)
        connection->socket->disconnect(this);
}

bool HttpsServiceServer::listen(const QHostAddress& address, quint16 port)
{
    return m_server.listen(address, port);
}

void HttpsServiceServer::accept()
{
    while (m_server.hasPendingConnections()) {
        auto* socket = qobject_cast<QSslSocket*>(m_server.nextPendingConnection());
        if (!socket)
            continue;
        socket->setParent(this);
        auto connection = std::make_unique<Connection>();
        connection->socket = socket;
        Connection* raw = connection.get();
        m_connections.push_back(std::move(connection));
        connect(socket, &QSslSocket::readyRead, this, [this, raw] { read(*raw); });
        connect(socket, &QSslSocket::disconnected, this, [this, raw] { finish(*raw); });
    }
}

void HttpsServiceServer::read(Connection& connection)
{
    connection.buffer += connection.socket->readAll();
    if (connection.answered)
        return;
    // The extra 64 KiB leave room for the head beside a body of the largest size.
    if (connection.buffer.size() > maximumRequest + qsizetype(64) * 1024) {
        write(connection, Reply {413, {}, "{}", {}, false});
        return;
    }
    Parsed parsed = parse(connection.buffer);
    if (parsed.malformed) {
        write(connection, Reply {400, {}, "{}", {}, false});
        return;
    }
    if (!parsed.complete)
        return;
    // Set before respond(), because a delayed or stalled reply leaves the socket open and more
    // bytes may arrive meanwhile.
    connection.answered = true;
    parsed.request.remoteAddress = connection.socket->peerAddress().toString();
    respond(connection, parsed.request);
}

void HttpsServiceServer::respond(Connection& connection, const Request& request)
{
    std::optional<Reply> reply = intercept ? intercept(request) : std::nullopt;
    if (!reply)
        reply = m_service.handle(request);
    if (dropAfterHandling && dropAfterHandling(request)) {
        // The service has already acted on the request here. abort() emits disconnected, which
        // runs finish() and destroys the connection, hence the immediate return.
        connection.socket->abort();
        return;
    }
    if (reply->stalled)
        return;
    if (reply->delay > Duration(0)) {
        Connection* raw = &connection;
        // The reply is copied into the callback because the local one is gone by the time the
        // clock fires.
        connection.pendingReply = m_clock.schedule(reply->delay, [this, raw, answer = *reply] { write(*raw, answer); });
        return;
    }
    write(connection, *reply);
}

void HttpsServiceServer::write(Connection& connection, const Reply& reply)
{
    connection.answered = true;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    bool typed = false;
    for (const auto& [name, value] : reply.headers) {
        head += name + ": " + value + "\r\n";
        typed = typed || name.compare("Content-Type", Qt::CaseInsensitive) == 0;
    }
    if (!typed)
        head += "Content-Type: application/json\r\n";
    head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
    connection.socket->write(head + reply.body);
    connection.socket->disconnectFromHost();
}

void HttpsServiceServer::finish(Connection& connection)
{
    connection.pendingReply.reset();
    // finish() runs inside the socket's own signal, so the socket may only be deleted later, from
    // the event loop.
    connection.socket->deleteLater();
    std::erase_if(m_connections, [&](const auto& each) { return each.get() == &connection; });
}

} // namespace tavik::sandbox
