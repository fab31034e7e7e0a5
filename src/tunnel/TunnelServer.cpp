/*
 * Serves the tunnel service to local clients over a socket, one line of JSON at a time. accept
 * admits a client by giving it an entry in m_buffers; read cuts its bytes into lines, handle
 * parses each one, and answer runs it as a task that calls the service and writes the reply.
 * Signals of the service travel the other way, through sendToAll to every client in m_buffers.
 * That table therefore decides who is served, and a client has to leave it before its socket is
 * deleted.
 */
#include "tunnel/TunnelServer.h"

#include "tunnel/TunnelErrors.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLocalSocket>

#include <sys/stat.h>

namespace tavik::tunnel {

using namespace Qt::StringLiterals;

namespace {

// Compact JSON holds no raw newline, since those inside strings are escaped, so the one added here
// can only mean the end of the message.
QByteArray line(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

QJsonObject refusal(const QJsonValue& id, const Error& error)
{
    return {{u"id"_s, id}, {u"ok"_s, false}, {u"error"_s, errorObject(error)}};
}

void send(QLocalSocket* client, const QJsonObject& object)
{
    if (client != nullptr && client->state() == QLocalSocket::ConnectedState)
        client->write(line(object));
}

} // namespace

QJsonObject errorObject(const Error& error)
{
    return {{u"domain"_s, error.domain()}, {u"code"_s, error.code()}, {u"description"_s, error.description()}};
}

TunnelServer::TunnelServer(TunnelService& service, PeerCheck peerAllowed)
    : m_service(service)
    , m_peerAllowed(std::move(peerAllowed))
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &TunnelServer::accept);
    connect(&m_service, &TunnelService::statusChanged, this, &TunnelServer::broadcast);
    connect(&m_service, &TunnelService::notificationPosted, this,
        [this](const QString& name) { sendToAll({{u"event"_s, u"notification"_s}, {u"name"_s, name}}); });
}

TunnelServer::~TunnelServer()
{
    // Requests in flight use this object, so they are cancelled first. m_buffers is declared after
    // m_server and so is destroyed before it, while the sockets live until m_server goes: a
    // disconnected signal from one of them would then reach a table that no longer exists.
    m_requests.cancelAll();
    // The clients go with the server; their ends must not reach the table of buffers.
    for (QLocalSocket* client : m_buffers.keys())
        QObject::disconnect(client, nullptr, this, nullptr);
}

bool TunnelServer::listen(const QString& path)
{
    // On Unix a socket file left by a crash makes listen fail, so it has to go first.
    QLocalServer::removeServer(path);
    if (!m_server.listen(path))
        return false;
    return ::chmod(QFile::encodeName(path).constData(), S_IRUSR | S_IWUSR) == 0;
}

void TunnelServer::closeClients()
{
    static constexpr int flushMilliseconds = 1000;
    for (QLocalSocket* client : m_buffers.keys()) {
        // Disconnected first, because ending the connection can emit its signal at once, and the
        // handler from accept would then change m_buffers and delete the client as well.
        QObject::disconnect(client, nullptr, this, nullptr);
        if (client->state() == QLocalSocket::ConnectedState) {
            // With the event loop over, nothing else writes out the pending bytes. The limit holds
            // for each wait: a client that keeps reading gets everything, one that has stopped
            // costs a single second.
            while (client->bytesToWrite() > 0 && client->waitForBytesWritten(flushMilliseconds)) { }
            client->disconnectFromServer();
        }
        client->deleteLater();
    }
    m_buffers.clear();
}

void TunnelServer::accept()
{
    while (QLocalSocket* client = m_server.nextPendingConnection()) {
        // The check comes before the client enters m_buffers and before its signals are connected,
        // so a refused peer has no request read and gets no event.
        if (!m_peerAllowed(client->socketDescriptor())) {
            client->abort();
            client->deleteLater();
            continue;
        }
        m_buffers.insert(client, {});
        connect(client, &QLocalSocket::readyRead, this, [this, client] { read(client); });
        connect(client, &QLocalSocket::disconnected, this, [this, client] {
            m_buffers.remove(client);
            client->deleteLater();
        });
    }
}

void TunnelServer::read(QLocalSocket* client)
{
    // This refers into the table, so it must not be touched once the client's entry is gone; that
    // is why the loop below returns in that case instead of breaking off.
    QByteArray& buffer = m_buffers[client];
    buffer += client->readAll();
    qsizetype end = 0;
    while ((end = buffer.indexOf('\n')) >= 0) {
        const QByteArray request = buffer.left(end);
        buffer.remove(0, end + 1);
        if (request.size() > maximumLineLength)
            break;
        handle(client, request);
        // A request may have ended the connection.
        if (!m_buffers.contains(client))
            return;
    }
    // Two cases meet here. A line still without its newline is caught by the size of the buffer,
    // which keeps a client from filling memory. A finished line that was too long has already been
    // cut from the buffer, so only end still tells its length; otherwise end is -1. A line of
    // exactly 1,048,576 bytes passes.
    if (buffer.size() > maximumLineLength || end > maximumLineLength) {
        // The rest of an overlong line cannot be told from the next request, so the connection ends here.
        send(client, refusal(QJsonValue::Null, requestError(lineTooLong, u"The line is too long."_s)));
        client->disconnectFromServer();
    }
}

void TunnelServer::handle(QLocalSocket* client, const QByteArray& text)
{
    // A blank line gets no reply at all, not even a refusal.
    if (text.trimmed().isEmpty())
        return;
    QJsonParseError parseError {};
    const QJsonDocument document = QJsonDocument::fromJson(text, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        send(client, refusal(QJsonValue::Null, requestError(malformedRequest, u"A request is one JSON object."_s)));
        return;
    }
    // The socket can be deleted before the answer is ready, so the task holds a QPointer, which
    // turns null then, and send drops the reply.
    m_requests.spawn(
        u"socket request"_s, [this, client = QPointer(client), request = document.object()](std::stop_token stop) {
            return answer(client, request, stop);
        });
}

// The parameters are taken by value because the coroutine can outlive the call that started it,
// and references would dangle after the first wait.
Task<> TunnelServer::answer(QPointer<QLocalSocket> client, QJsonObject request, std::stop_token stop)
{
    // The id may be any JSON value. When it is missing, the reply has none either, as a
    // QJsonObject does not store an undefined value.
    const QJsonValue id = request.value(u"id"_s);
    const QString op = request.value(u"op"_s).toString();
    QJsonObject reply {{u"id"_s, id}, {u"ok"_s, true}};
    try {
        if (op == u"save") {
            if (!request.value(u"configuration"_s).isObject())
                throw requestError(malformedRequest, u"save needs a configuration object."_s);
            m_service.save(request.value(u"configuration"_s).toObject());
        } else if (op == u"load") {
            const std::optional<QJsonObject> saved = m_service.configuration();
            reply.insert(u"configuration"_s, saved ? QJsonValue(*saved) : QJsonValue(QJsonValue::Null));
        } else if (op == u"start") {
            const QJsonValue initiator = request.value(u"options"_s).toObject().value(u"initiator"_s);
            // An ok here means only that the request was taken: the start goes on as a task of the
            // service, and its outcome reaches the client as status events. It is also the reply
            // when the tunnel is already up or starting.
            m_service.start(initiator.isString() ? initiator.toString() : u"unknown"_s);
        } else if (op == u"stop") {
            // The service changes its status inside this call, so the events of a stop go out
            // ahead of the reply.
            m_service.stop();
        } else if (op == u"status") {
            const QJsonObject members = statusMembers();
            for (auto it = members.begin(); it != members.end(); ++it)
                reply.insert(it.key(), it.value());
        } else if (op == u"message") {
            // This operation can wait, so its reply may come after those to later requests; the
            // client has to match them by id.
            const QString data = co_await m_service.message(request.value(u"data"_s), stop);
            reply.insert(u"data"_s, data);
        } else {
            throw requestError(unknownOperation, u"Unknown operation."_s);
        }
    } catch (const Error& error) {
        // The whole reply is replaced, so that no ok or half-filled member remains beside the
        // error.
        reply = refusal(id, error);
    }
    send(client.data(), reply);
}

QJsonObject TunnelServer::statusMembers() const
{
    QJsonObject members {{u"status"_s, rawValue(m_service.status())}};
    if (const std::optional<Error>& error = m_service.lastDisconnectError())
        members.insert(u"lastDisconnectError"_s, errorObject(*error));
    return members;
}

// The argument is not needed: the service stores its status, and the error of a dropped tunnel,
// before it emits the signal, so statusMembers reads the new values.
void TunnelServer::broadcast(TunnelStatus)
{
    QJsonObject event {{u"event"_s, u"status"_s}};
    const QJsonObject members = statusMembers();
    for (auto it = members.begin(); it != members.end(); ++it)
        event.insert(it.key(), it.value());
    sendToAll(event);
}

void TunnelServer::sendToAll(const QJsonObject& event)
{
    // keys() is a copy, so a client that leaves m_buffers during the loop does not upset it, and
    // deleteLater keeps its pointer valid until control is back in the event loop.
    for (QLocalSocket* client : m_buffers.keys())
        send(client, event);
}

} // namespace tavik::tunnel
