// The application's end of a browser sign-in: a small HTTP listener on 127.0.0.1, at a port of the moment, that
// takes the one request the browser is sent back with. Each request at its path is offered to the sign-in, which
// says whether it is its answer; the browser then gets a page that sends the person back to the application, and the
// listener closes at once. A request that is not the answer is refused with a page saying so and changes nothing.
// Requests are small and slow ones are dropped: the listener holds no more than a few at a time.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>

#include <functional>

class QTcpSocket;

namespace tavik {

class LoopbackRedirect : public QObject {
public:
    // The method of a request ("GET", "POST") and its fields: the query's, or a form body's. True when it was the
    // answer that the listener waited for.
    using Offer = std::function<bool(const QByteArray& method, const QUrlQuery& fields)>;

    // The longest a request may take to arrive, and the most it may hold.
    static constexpr int requestTimeLimitMs = 10000;
    static constexpr qsizetype requestSizeLimit = qsizetype(64) * 1024;
    static constexpr int connectionLimit = 8;

    explicit LoopbackRedirect(Offer offer);
    ~LoopbackRedirect() override;

    // Starts listening; false when no port could be had.
    bool listen();
    bool isListening() const { return m_server.isListening(); }
    // "http://127.0.0.1:PORT/", the address the browser is sent back to; empty before listen.
    QUrl address() const;
    void close();

private:
    void accept();
    void read(QTcpSocket* peer);
    void answer(QTcpSocket* peer, int status, const QByteArray& reason, const QString& title, const QString& text);

    Offer m_offer;
    QTcpServer m_server;
    int m_open = 0;
};

} // namespace tavik
