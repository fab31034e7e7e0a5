/*
 * Lets a coroutine co_await a running QNetworkReply. await_suspend connects the reply's signals;
 * the head and then the body pieces pass through onHead and onData to the sink, and finished leads
 * through onFinished to a queued resume, where await_resume tells answer from failure. The
 * time-out, the stop token, the size limit and a refusal by the sink meet in fail, which keeps the
 * first code and aborts the reply. The abort makes the reply finish, so these endings reach the
 * coroutine the same way as a normal one.
 */
#include "platform/linux/HttpExchange.h"

#include "platform/linux/HttpErrors.h"

#include <QMetaObject>
#include <QNetworkRequest>

namespace tavik {

namespace {

constexpr qint64 pieceSize = qint64(64) * 1024;

bool isRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Qt reports a reply of status 400 and above as an error as well; such a reply is an answer all the same.
bool isStatusReport(QNetworkReply::NetworkError error)
{
    using E = QNetworkReply;
    switch (error) {
    case E::ContentAccessDenied:
    case E::ContentOperationNotPermittedError:
    case E::ContentNotFoundError:
    case E::AuthenticationRequiredError:
    // A 407 passes as the status it is, for the caller to map like any other.
    case E::ProxyAuthenticationRequiredError:
    case E::ContentConflictError:
    case E::ContentGoneError:
    case E::UnknownContentError:
    case E::ProtocolInvalidOperationError:
    case E::InternalServerError:
    case E::OperationNotImplementedError:
    case E::ServiceUnavailableError:
    case E::UnknownServerError:
        return true;
    default:
        return false;
    }
}

std::optional<int> statusOf(const QNetworkReply& reply)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return std::nullopt;
    return status.toInt();
}

} // namespace

HttpExchange::HttpExchange(QNetworkReply* reply, Clock& clock, Limits limits, HttpBodySink& sink, std::stop_token stop)
    : m_reply(reply, [](QNetworkReply* owned) { owned->deleteLater(); })
    , m_clock(clock)
    , m_limits(limits)
    , m_sink(sink)
    , m_stop(std::move(stop))
{
    // Nothing larger than this waits in Qt's buffer: the rest stays in the socket until it is read.
    m_reply->setReadBufferSize(pieceSize);
}

HttpExchange::~HttpExchange()
{
    // The connections go first, since abort() emits finished and would otherwise call into an
    // object being destroyed.
    QObject::disconnect(m_reply.get(), nullptr, &m_context, nullptr);
    m_onStop.reset();
    m_timer.reset();
    if (!m_finished)
        m_reply->abort();
}

void HttpExchange::await_suspend(std::coroutine_handle<> handle)
{
    m_handle = handle;
    QNetworkReply* reply = m_reply.get();
    QObject::connect(reply, &QNetworkReply::requestSent, &m_context, [this] { m_requestSent = true; });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &m_context, [this] { onHead(); });
    QObject::connect(reply, &QNetworkReply::readyRead, &m_context, [this] { onData(); });
    QObject::connect(reply, &QNetworkReply::sslErrors, &m_context,
        [this](const QList<QSslError>& errors) { m_certificateErrors.append(errors); });
    QObject::connect(reply, &QNetworkReply::finished, &m_context, [this] { onFinished(); });
    armTimer();
    // This comes last because a stop already requested runs the callback inside this very call: it
    // aborts the reply, and the finished that follows needs its connection and m_handle.
    m_onStop.emplace(m_stop, [this] { interrupt(URLError::cancelled); });
}

std::optional<Error> HttpExchange::await_resume()
{
    m_onStop.reset();
    m_timer.reset();
    // Checked before the reply's own error, which after an abort() says only that the operation
    // was cancelled.
    if (m_failure)
        return httpFailure(*m_failure);
    const QNetworkReply::NetworkError error = m_reply->error();
    // A status alone is not enough: a 404 is an answer, but a connection lost in the middle of a
    // 200 body has a status too and is a failure.
    if (error == QNetworkReply::NoError || (statusOf(*m_reply) && isStatusReport(error)))
        return std::nullopt;
    const ExchangeProgress progress {
        .secure = m_reply->url().scheme() == u"https", .requestSent = m_requestSent || m_headSeen};
    return httpFailure(urlErrorFor(error, progress, m_certificateErrors));
}

void HttpExchange::onHead()
{
    const std::optional<int> status = statusOf(*m_reply);
    // Both metaDataChanged and onData lead here, so m_headSeen keeps begin to a single call.
    if (m_headSeen || m_failure || !status)
        return;
    m_headSeen = true;
    m_redirect = isRedirectStatus(*status) && m_reply->hasRawHeader("Location");
    if (m_redirect)
        return;
    const QVariant announced = m_reply->header(QNetworkRequest::ContentLengthHeader);
    const qint64 length = announced.isValid() ? announced.toLongLong() : -1;
    if (length > m_limits.maximumBodySize)
        return fail(URLError::dataLengthExceedsMaximum);
    m_sink.begin(*status, length);
}

void HttpExchange::onData()
{
    // Puts begin before the first write, and, by way of onFinished, gives the sink its begin for
    // an empty body too.
    onHead();
    if (m_failure)
        return;
    if (m_limits.timeoutIsIdle)
        armTimer();
    while (m_reply->bytesAvailable() > 0) {
        const QByteArray piece = m_reply->read(pieceSize);
        m_received += piece.size();
        // Counted before the sink sees the piece: with a limit of 100000, a first piece of 65536
        // is written, and a second full one makes 131072 and fails unwritten.
        if (m_received > m_limits.maximumBodySize)
            return fail(URLError::dataLengthExceedsMaximum);
        if (m_redirect)
            continue;
        if (const std::optional<URLError> refusal = m_sink.write(piece))
            return fail(*refusal);
    }
}

void HttpExchange::onFinished()
{
    if (m_finished)
        return;
    // Set before onData drains what is left, so that a failure found there is recorded without
    // aborting a reply that has already ended.
    m_finished = true;
    if (!m_failure)
        onData();
    // A coroutine resumed in here would run on inside Qt's reply, so it resumes from the event loop instead.
    QMetaObject::invokeMethod(&m_context, [handle = m_handle] { handle.resume(); }, Qt::QueuedConnection);
}

void HttpExchange::fail(URLError code)
{
    if (m_failure)
        return;
    m_failure = code;
    if (!m_finished)
        m_reply->abort();
}

void HttpExchange::interrupt(URLError code)
{
    // Once the reply has ended, what it brought stands.
    if (!m_finished)
        fail(code);
}

void HttpExchange::armTimer()
{
    m_timer = m_clock.schedule(m_limits.timeout, [this] { interrupt(URLError::timedOut); });
}

} // namespace tavik
