/*
 * Serves just enough HTTP to take a browser's return from a sign-in. accept takes connections up
 * to a limit, read gathers each peer's bytes until a whole request is there and offers its fields
 * to m_offer, and answer writes a page and hangs up. The parent of a socket is its state: while
 * the server owns it, the request is still open and close drops it; once answer has detached it,
 * it finishes by itself.
 */
#include "platform/linux/LoopbackRedirect.h"

#include "base/Localization.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace tavik {

using namespace Qt::StringLiterals;

namespace {

// The fields of a query or of a form body: "+" is a space there.
QUrlQuery fieldsOf(const QByteArray& encoded)
{
    // QUrlQuery leaves "+" as it is, so it is rewritten before parsing; an encoded plus is
    // untouched, and "a+b%2Bc" becomes "a%20b%2Bc".
    QByteArray spaced = encoded;
    spaced.replace('+', "%20");
    return QUrlQuery(QString::fromLatin1(spaced));
}

// No such header means a length of 0; one that is malformed or negative gives nullopt, which read
// refuses with 400.
std::optional<qsizetype> contentLength(const QList<QByteArray>& headerLines)
{
    for (const QByteArray& line : headerLines) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length") {
            bool ok = false;
            const qsizetype length = line.mid(colon + 1).trimmed().toLongLong(&ok);
            return ok && length >= 0 ? std::optional(length) : std::nullopt;
        }
    }
    return qsizetype(0);
}

// The name must be given in lower case, since only the line's own name is lowered before
// comparing.
QByteArray headerValue(const QList<QByteArray>& headerLines, const QByteArray& name)
{
    for (const QByteArray& line : headerLines) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

} // namespace

LoopbackRedirect::LoopbackRedirect(Offer offer)
    : m_offer(std::move(offer))
{
    m_server.setMaxPendingConnections(connectionLimit);
    QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] { accept(); });
}

LoopbackRedirect::~LoopbackRedirect() = default;

bool LoopbackRedirect::listen()
{
    // Port 0 lets the system choose a free port, which address then reports.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QUrl LoopbackRedirect::address() const
{
    if (m_server.serverPort() == 0)
        return {};
    return QUrl(u"http://127.0.0.1:%1/"_s.arg(m_server.serverPort()));
}

void LoopbackRedirect::close()
{
    // Closing the server stops new connections only; accepted sockets stay open and are dropped
    // one by one below.
    m_server.close();
    // Requests still coming in have no answer to give any more.
    for (QTcpSocket* peer : m_server.findChildren<QTcpSocket*>(Qt::FindDirectChildrenOnly)) {
        peer->abort();
        peer->deleteLater();
    }
}

void LoopbackRedirect::accept()
{
    while (QTcpSocket* peer = m_server.nextPendingConnection()) {
        // A peer belongs to the server until it is answered, so that closing the listener drops it.
        if (m_open >= connectionLimit) {
            peer->abort();
            peer->deleteLater();
            continue;
        }
        ++m_open;
        // Counting down on destruction covers every way a peer can end: refused, answered, timed
        // out or hung up.
        QObject::connect(peer, &QObject::destroyed, this, [this] { --m_open; });
        QObject::connect(peer, &QTcpSocket::readyRead, this, [this, peer] { read(peer); });
        QObject::connect(peer, &QTcpSocket::disconnected, peer, &QObject::deleteLater);
        // The limit runs from the connection, not from the last byte, so a request that trickles
        // in gains no time. With the peer as context, the timer goes when the peer does.
        QTimer::singleShot(requestTimeLimitMs, peer, [peer] {
            peer->abort();
            peer->deleteLater();
        });
    }
}

void LoopbackRedirect::read(QTcpSocket* peer)
{
    // A peer with another parent has been answered already; whatever else it sends is ignored.
    if (peer->parent() != &m_server)
        return;
    QByteArray received = peer->property("received").toByteArray() + peer->readAll();
    const auto refuse = [&](int status, const QByteArray& reason) {
        answer(peer, status, reason, localized("login.browser_return.other_title"),
            localized("login.browser_return.other_text"));
    };
    // Head and body count together. What has arrived is kept in the peer's "received" property and
    // parsed from the start each time more comes.
    if (received.size() > requestSizeLimit)
        return refuse(413, "Content Too Large");
    const qsizetype headerEnd = received.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        peer->setProperty("received", received);
        return;
    }
    QList<QByteArray> lines = received.left(headerEnd).split('\n');
    for (QByteArray& line : lines)
        line = line.trimmed();
    const QList<QByteArray> requestLine = lines.takeFirst().split(' ');
    const std::optional<qsizetype> length = contentLength(lines);
    // A body announced as too large is refused at once instead of being waited for.
    if (requestLine.size() != 3 || !length || *length > requestSizeLimit)
        return refuse(400, "Bad Request");
    const QByteArray body = received.mid(headerEnd + 4);
    if (body.size() < *length) {
        peer->setProperty("received", received);
        return;
    }
    const QByteArray& method = requestLine[0];
    const QByteArray& target = requestLine[1];
    const qsizetype queryStart = target.indexOf('?');
    // The path is "/", so "/?code=1" passes, while a browser's own request for "/favicon.ico" gets
    // 404 and leaves the listener waiting.
    if ((queryStart < 0 ? target : target.left(queryStart)) != address().path().toLatin1())
        return refuse(404, "Not Found");
    QUrlQuery fields;
    if (method == "GET") {
        fields = fieldsOf(queryStart < 0 ? QByteArray() : target.mid(queryStart + 1));
    } else if (method == "POST"
        && headerValue(lines, "content-type").toLower().startsWith("application/x-www-form-urlencoded")) {
        fields = fieldsOf(body.left(*length));
    } else {
        return refuse(405, "Method Not Allowed");
    }

    // The sign-in may end while it looks at the answer; neither the listener nor the peer is used after it unless
    // both are still there.
    const QPointer<LoopbackRedirect> self(this);
    const QPointer<QTcpSocket> alive(peer);
    const bool taken = m_offer(method, fields);
    if (!self || !alive)
        return;
    if (!taken)
        return refuse(400, "Bad Request");
    answer(peer, 200, "OK", localized("login.browser_return.title"), localized("login.browser_return.text"));
    // This must follow answer, which detaches the peer; before it, close would abort the
    // connection with the page unsent.
    close();
}

void LoopbackRedirect::answer(
    QTcpSocket* peer, int status, const QByteArray& reason, const QString& title, const QString& text)
{
    // Both texts go into one arg call, so a "%2" inside the title is not taken for a placeholder.
    const QByteArray page
        = u"<!doctype html><html><head><meta charset=\"utf-8\">"
          "<meta name=\"viewport\" content=\"width=device-width\"><title>%1</title>"
          "<style>body{font-family:sans-serif;max-width:28em;margin:4em auto;line-height:1.5}</style>"
          "</head><body><h1>%1</h1><p>%2</p></body></html>"_s.arg(title.toHtmlEscaped(), text.toHtmlEscaped())
              .toUtf8();
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
    reply += "Content-Type: text/html; charset=utf-8\r\n";
    // The page is already UTF-8 here, so this counts bytes, as the header requires, and not
    // characters.
    reply += "Content-Length: " + QByteArray::number(page.size()) + "\r\n";
    // The page may load nothing; the one exception lets its own style block apply.
    reply += "Content-Security-Policy: default-src 'none'; style-src 'unsafe-inline'\r\n";
    reply += "Cache-Control: no-store\r\nReferrer-Policy: no-referrer\r\nConnection: close\r\n\r\n";
    reply += page;
    // The answered peer lives on its own until the page is written, whatever becomes of the listener.
    peer->setProperty("received", QVariant());
    peer->setParent(nullptr);
    peer->write(reply);
    // Qt closes the connection only after the pending bytes are written; disconnected then deletes
    // the peer.
    peer->disconnectFromHost();
}

} // namespace tavik
