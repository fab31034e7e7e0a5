// One request on the wire, from the moment Qt sends it until its reply has ended. The exchange reads the body as it
// arrives and bounds it in time and size; it ends exactly once (answered, failed, timed out, too large or cancelled)
// and resumes its awaiter from the event loop, never from inside Qt's signals or a caller's request_stop().
#pragma once

#include "base/Clock.h"
#include "platform/Http.h"

#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QSslError>

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace tavik {

// Where the body of the reply that is not a redirect goes, piece by piece.
class HttpBodySink {
public:
    virtual ~HttpBodySink() = default;
    // The reply's head has arrived: its status and the length it announces (-1 when none).
    virtual void begin(int status, qint64 length) = 0;
    virtual std::optional<URLError> write(const QByteArray& piece) = 0;
};

class HttpExchange {
public:
    struct Limits {
        Duration timeout;
        // The time-out counts from the last data received, not from the start.
        bool timeoutIsIdle = false;
        qint64 maximumBodySize = 0;
    };

    // Takes the reply over; it is aborted if still running when the exchange goes.
    HttpExchange(QNetworkReply* reply, Clock& clock, Limits limits, HttpBodySink& sink, std::stop_token stop);
    HttpExchange(const HttpExchange&) = delete;
    HttpExchange& operator=(const HttpExchange&) = delete;
    ~HttpExchange();

    bool await_ready() const { return false; }
    void await_suspend(std::coroutine_handle<> handle);
    // The failure, or none when the server answered.
    std::optional<Error> await_resume();

    // An answer that points elsewhere: a redirect status with a Location. Its body is dropped, not given to the sink.
    bool isRedirect() const { return m_redirect; }
    const QNetworkReply& reply() const { return *m_reply; }

private:
    void onHead();
    void onData();
    void onFinished();
    void fail(URLError code);
    void interrupt(URLError code);
    void armTimer();

    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> m_reply;
    Clock& m_clock;
    Limits m_limits;
    HttpBodySink& m_sink;
    std::stop_token m_stop;
    // Owns the connections to the reply's signals, which end with it.
    QObject m_context;
    std::coroutine_handle<> m_handle;
    std::shared_ptr<void> m_timer;
    std::optional<std::stop_callback<std::function<void()>>> m_onStop;
    QList<QSslError> m_certificateErrors;
    std::optional<URLError> m_failure;
    qint64 m_received = 0;
    bool m_requestSent = false;
    bool m_headSeen = false;
    bool m_redirect = false;
    bool m_finished = false;
};

} // namespace tavik
