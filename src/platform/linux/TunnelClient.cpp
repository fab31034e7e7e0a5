/*
 * Exchanges JSON objects, one per line, over a local socket and lets coroutines wait for their
 * replies. request() enters itself in m_pending under its id, writes its line and sleeps on the
 * clock until its stop source fires; readLines() files the matching reply and wakes it. lost()
 * empties the map instead, so a woken request finds no entry and throws noReply. open() has to
 * come first, since request() never connects by itself. No lock guards the shared map, buffer and
 * retry handle, so calls belong on the object's own thread.
 */
#include "platform/linux/TunnelClient.h"

#include "base/Error.h"

#include <QJsonDocument>

namespace tavik {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {
// The longest a reply may take; a server switch restarts the core, which takes the longest (its caller waits up to
// 52 s, so this is longer still).
constexpr Duration replyTimeout = 60s;
// A service that sends a line longer than this is not ours.
constexpr qsizetype maximumLineLength = qsizetype(4) * 1024 * 1024;

Error clientError(TunnelClient::Code code, QString description)
{
    return {TunnelClient::errorDomain.toString(), code, std::move(description)};
}
} // namespace

TunnelClient::TunnelClient(QString socketPath, Clock& clock, Duration retryAfter)
    : m_path(std::move(socketPath))
    , m_clock(clock)
    , m_retryAfter(retryAfter)
{
    connect(&m_socket, &QLocalSocket::connected, this, [this] { Q_EMIT connectionChanged(true); });
    connect(&m_socket, &QLocalSocket::readyRead, this, &TunnelClient::readLines);
    connect(&m_socket, &QLocalSocket::disconnected, this, &TunnelClient::lost);
    // A connection attempt that fails never reaches disconnected, so the retry has to start from
    // here; errors that leave the socket in another state are passed over.
    connect(&m_socket, &QLocalSocket::errorOccurred, this, [this] {
        if (m_socket.state() == QLocalSocket::UnconnectedState)
            lost();
    });
}

TunnelClient::~TunnelClient()
{
    m_open = false;
    m_retry.reset();
    // m_socket is destroyed after this body and may still signal as it closes; lost() would then
    // use members that are already gone.
    QObject::disconnect(&m_socket, nullptr, this, nullptr);
}

void TunnelClient::open()
{
    m_open = true;
    connectNow();
}

void TunnelClient::connectNow()
{
    m_retry.reset();
    if (m_socket.state() == QLocalSocket::UnconnectedState)
        m_socket.connectToServer(m_path);
}

void TunnelClient::lost()
{
    m_buffer.clear();
    // What was waiting gets no reply now: each waiter finds its entry gone.
    for (const auto& [id, pending] : m_pending)
        wake(pending.waiter);
    m_pending.clear();
    Q_EMIT connectionChanged(false);
    // One failure can arrive through both signals; the handle already set keeps the second call
    // from scheduling another attempt.
    if (m_open && !m_retry)
        m_retry = m_clock.schedule(m_retryAfter, [this] { connectNow(); });
}

void TunnelClient::readLines()
{
    m_buffer += m_socket.readAll();
    qsizetype end = 0;
    // A read may end in the middle of a line: of {"id":3}, a newline and {"id", the first 9 bytes
    // are taken and 5 stay for the next read.
    while ((end = m_buffer.indexOf('\n')) >= 0) {
        const QJsonObject line = QJsonDocument::fromJson(m_buffer.left(end)).object();
        m_buffer.remove(0, end + 1);
        const QString event = line.value(u"event"_s).toString();
        if (event == u"status") {
            Q_EMIT statusEvent(line);
            continue;
        }
        if (event == u"notification") {
            Q_EMIT notificationPosted(line.value(u"name"_s).toString());
            continue;
        }
        // Ids start at 1, so the -1 of a line without an id, or of one that is not JSON, matches
        // no request.
        const qint64 id = line.value(u"id"_s).toInteger(-1);
        if (const auto pending = m_pending.find(id); pending != m_pending.end() && !pending->second.reply) {
            pending->second.reply = line;
            wake(pending->second.waiter);
        }
    }
    if (m_buffer.size() > maximumLineLength)
        m_socket.abort();
}

void TunnelClient::wake(const std::shared_ptr<std::stop_source>& waiter)
{
    QMetaObject::invokeMethod(this, [waiter] { waiter->request_stop(); }, Qt::QueuedConnection);
}

Task<QJsonObject> TunnelClient::request(QString op, QJsonObject members, std::stop_token stop)
{
    if (!isConnected())
        throw clientError(serviceUnavailable, u"The tunnel service is not running."_s);
    const qint64 id = m_nextId++;
    members.insert(u"id"_s, id);
    members.insert(u"op"_s, op);
    // The shared copy outlives the map entry, which lost() may erase during the wait.
    const std::shared_ptr<std::stop_source> waiter = m_pending[id].waiter;
    m_socket.write(QJsonDocument(members).toJson(QJsonDocument::Compact) + '\n');

    // Woken by the reply, by the end of the connection or by the caller's stop; else the time runs out.
    {
        const std::stop_callback forward(stop, [waiter] { waiter->request_stop(); });
        co_await m_clock.sleepUnlessStopped(replyTimeout, waiter->get_token());
    }
    // Looked up afresh, since the entry may be gone by now. Erasing it after a timeout also makes
    // a late reply match nothing.
    const auto pending = m_pending.find(id);
    std::optional<QJsonObject> reply;
    if (pending != m_pending.end()) {
        reply = std::move(pending->second.reply);
        m_pending.erase(pending);
    }
    if (stop.stop_requested())
        throw Cancelled();
    if (!reply)
        throw clientError(noReply, u"The tunnel service did not reply."_s);
    if (reply->value(u"ok"_s).toBool())
        co_return *reply;
    const QJsonObject error = reply->value(u"error"_s).toObject();
    throw Error(error.value(u"domain"_s).toString(), error.value(u"code"_s).toInteger(),
        error.value(u"description"_s).toString());
}

} // namespace tavik
