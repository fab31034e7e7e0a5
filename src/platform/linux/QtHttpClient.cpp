#include "platform/linux/QtHttpClient.h"

#include "platform/linux/HttpErrors.h"
#include "platform/linux/HttpExchange.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkInformation>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTemporaryFile>

#include <cstdio>
#include <cstring>
#include <optional>
#include <unistd.h>

namespace tavik {

using namespace Qt::StringLiterals;

// The TLS settings of every transport of one client, made at its first request: making them starts the TLS
// library, and reads the system's authorities when more are added, which need not hold up the client's making at
// start. Used on the main thread only.
class TlsSettings {
public:
    explicit TlsSettings(QList<QSslCertificate> extraCertificateAuthorities)
        : m_extra(std::move(extraCertificateAuthorities))
    {
    }

    const QSslConfiguration& configuration()
    {
        if (!m_configuration) {
            QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
            // Adding an authority turns off Qt's loading of the system's on demand, which would leave the system's
            // authorities untrusted; so they are added with it, and nothing is added when there is nothing to add.
            if (!m_extra.isEmpty())
                tls.setCaCertificates(QSslConfiguration::systemCaCertificates() + m_extra);
            m_configuration = std::move(tls);
        }
        return *m_configuration;
    }

private:
    QList<QSslCertificate> m_extra;
    std::optional<QSslConfiguration> m_configuration;
};

// What a session's sends hold on to, so that a session may go while its last send is finishing.
struct QtHttpTransport {
    // Without cookies of its own to keep, the manager has a jar of its own.
    QtHttpTransport(Clock& clock, std::shared_ptr<TlsSettings> tls, std::shared_ptr<QNetworkCookieJar> cookies = {})
        : clock(clock)
        , tls(std::move(tls))
        , cookies(std::move(cookies))
    {
        // Redirects are followed by hand, one checked step at a time.
        manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        if (this->cookies) {
            manager.setCookieJar(this->cookies.get());
            // Shared with the transports before and after this one, so owned by none of their managers.
            this->cookies->setParent(nullptr);
        }
    }

    Clock& clock;
    std::shared_ptr<TlsSettings> tls;
    // Set on a session that waits for a network, when the system can tell whether there is one.
    QNetworkInformation* reachability = nullptr;
    std::shared_ptr<QNetworkCookieJar> cookies;
    QNetworkAccessManager manager;
};

namespace {

constexpr int maximumRedirects = 10;

// A request body that Qt can read again only once the server has answered, so that a connection that closes
// before an answer never makes Qt send the request a second time. (Qt rewinds a body on a redirect that keeps
// the method, whether it follows the redirect or not.)
class OneShotBody final : public QIODevice {
public:
    // Its parent is to be the reply that sends it.
    explicit OneShotBody(QByteArray data)
        : m_data(std::move(data))
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_data.size() - m_position; }

    bool reset() override
    {
        const auto* reply = qobject_cast<const QNetworkReply*>(parent());
        if (!reply || !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
            return false;
        m_position = 0;
        return true;
    }

protected:
    qint64 readData(char* data, qint64 maximum) override
    {
        const qint64 count = std::min(maximum, m_data.size() - m_position);
        std::memcpy(data, m_data.constData() + m_position, size_t(count));
        m_position += count;
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_position = 0;
};

class MemorySink final : public HttpBodySink {
public:
    void begin(int, qint64) override { }
    std::optional<URLError> write(const QByteArray& piece) override
    {
        body.append(piece);
        return std::nullopt;
    }

    QByteArray body;
};

// The reply goes into a hidden owner-only file beside the destination, which takes the destination's place only
// when the reply is complete; otherwise the file goes with the sink.
class FileSink final : public HttpBodySink {
public:
    FileSink(const QString& destination, DownloadProgress progress)
        : m_destination(destination)
        , m_file(QFileInfo(destination).dir().filePath(u"."_s + QFileInfo(destination).fileName() + u".XXXXXX"_s))
        , m_progress(std::move(progress))
    {
    }

    bool open() { return m_file.open(); }

    void begin(int status, qint64 length) override
    {
        m_wanted = status >= 200 && status <= 299;
        m_total = length;
    }

    std::optional<URLError> write(const QByteArray& piece) override
    {
        // Any other reply is only read to its end, so that it ends in its own time.
        if (!m_wanted)
            return std::nullopt;
        if (m_file.write(piece) != piece.size())
            return URLError::cannotWriteToFile;
        m_received += piece.size();
        if (m_progress)
            m_progress(m_received, m_total);
        return std::nullopt;
    }

    std::optional<URLError> commit()
    {
        if (!m_wanted)
            return URLError::badServerResponse;
        if (!m_file.flush() || ::fdatasync(m_file.handle()) != 0
            || std::rename(
                   QFile::encodeName(m_file.fileName()).constData(), QFile::encodeName(m_destination).constData())
                != 0)
            return URLError::cannotWriteToFile;
        m_file.setAutoRemove(false);
        return std::nullopt;
    }

private:
    QString m_destination;
    QTemporaryFile m_file;
    DownloadProgress m_progress;
    qint64 m_received = 0;
    qint64 m_total = -1;
    bool m_wanted = false;
};

bool isWebScheme(const QString& scheme)
{
    return scheme == "http"_L1 || scheme == "https"_L1;
}

// Why an address may not be opened at all, if it may not.
std::optional<URLError> refusalOf(const QUrl& url)
{
    if (!url.isValid() || url.isRelative())
        return URLError::badURL;
    if (!isWebScheme(url.scheme()))
        return URLError::unsupportedURL;
    if (url.host().isEmpty())
        return URLError::badURL;
    return std::nullopt;
}

// QUrl gives schemes and hosts in lower case already.
bool sameOrigin(const QUrl& a, const QUrl& b)
{
    const auto port = [](const QUrl& url) { return url.port(url.scheme() == "https"_L1 ? 443 : 80); };
    return a.scheme() == b.scheme() && a.host() == b.host() && port(a) == port(b);
}

QByteArray methodOf(const HttpRequest& request)
{
    return request.method.isEmpty() ? QByteArrayLiteral("GET") : request.method;
}

// The request that follows a redirect, or the reason not to follow it.
HttpRequest redirected(HttpRequest request, const QNetworkReply& reply)
{
    const QUrl location = QUrl::fromEncoded(reply.rawHeader("Location"));
    const QUrl target = request.url.resolved(location);
    if (!location.isValid() || refusalOf(target) == URLError::badURL)
        throw httpFailure(URLError::redirectToNonExistentLocation);
    if (refusalOf(target))
        throw httpFailure(URLError::unsupportedURL);
    if (request.url.scheme() == "https"_L1 && target.scheme() == "http"_L1)
        throw httpFailure(URLError::badServerResponse);

    // 303 turns every method but HEAD into GET, and 301 and 302 turn POST into GET; 307 and 308 keep both the
    // method and the body.
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QByteArray method = methodOf(request).toUpper();
    if ((status == 303 && method != "HEAD") || ((status == 301 || status == 302) && method == "POST")) {
        method = QByteArrayLiteral("GET");
        request.body.reset();
        request.removeHeader("Content-Type");
    }
    if (!sameOrigin(request.url, target)) {
        // Another origin gets neither what the caller sent on its own behalf nor a request that changes things.
        if (method != "GET" && method != "HEAD")
            throw httpFailure(URLError::badServerResponse);
        request.removeHeader("Authorization");
        request.removeHeader("X-Tavik-Body");
        request.removeHeader("X-Tavik-Method");
    }
    request.method = method;
    request.url = target;
    return request;
}

// No session keeps a cache, so ignoring the local one asks nothing of Qt; AlwaysNetwork also tells proxies with
// "Cache-Control: no-cache" not to answer from theirs.
QNetworkRequest::CacheLoadControl cacheLoadControl(HttpRequest::CachePolicy policy)
{
    switch (policy) {
    case HttpRequest::CachePolicy::useProtocol:
    case HttpRequest::CachePolicy::reloadIgnoringLocalCache:
        return QNetworkRequest::PreferNetwork;
    case HttpRequest::CachePolicy::reloadIgnoringLocalAndRemoteCache:
        return QNetworkRequest::AlwaysNetwork;
    }
    return QNetworkRequest::PreferNetwork;
}

QNetworkReply* start(QtHttpTransport& transport, const HttpRequest& request)
{
    QNetworkRequest out(request.url);
    out.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    out.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    out.setAttribute(QNetworkRequest::CacheLoadControlAttribute, cacheLoadControl(request.cachePolicy));
    out.setSslConfiguration(transport.tls->configuration());
    for (const HttpHeader& header : request.headers)
        out.setRawHeader(header.name, header.value);

    const QByteArray method = methodOf(request);
    if (!request.body) {
        if (method == "GET")
            return transport.manager.get(out);
        if (method == "HEAD")
            return transport.manager.head(out);
        return transport.manager.sendCustomRequest(out, method);
    }
    // Without a buffered copy and with its length told in advance, Qt streams the body and cannot resend it.
    out.setHeader(QNetworkRequest::ContentLengthHeader, request.body->size());
    out.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    auto* body = new OneShotBody(*request.body);
    QNetworkReply* reply = transport.manager.sendCustomRequest(out, method, body);
    body->setParent(reply);
    return reply;
}

// Resumes once the system reports a network, the time is up, or the caller cancels.
class NetworkWait {
public:
    NetworkWait(QNetworkInformation& reachability, Clock& clock, Duration timeout, std::stop_token stop)
        : m_reachability(reachability)
        , m_clock(clock)
        , m_timeout(timeout)
        , m_stop(std::move(stop))
    {
    }

    bool await_ready() const { return !offline() || m_stop.stop_requested(); }

    void await_suspend(std::coroutine_handle<> handle)
    {
        m_handle = handle;
        QObject::connect(&m_reachability, &QNetworkInformation::reachabilityChanged, &m_context,
            [this] { wake(offline() ? std::nullopt : std::optional(Outcome::connected)); });
        m_timer = m_clock.schedule(m_timeout, [this] { wake(Outcome::timedOut); });
        m_onStop.emplace(m_stop, [this] { wake(Outcome::cancelled); });
    }

    std::optional<URLError> await_resume()
    {
        m_onStop.reset();
        m_timer.reset();
        if (m_stop.stop_requested())
            return URLError::cancelled;
        if (m_outcome == Outcome::timedOut)
            return URLError::timedOut;
        return std::nullopt;
    }

private:
    enum class Outcome { connected, timedOut, cancelled };

    bool offline() const { return m_reachability.reachability() == QNetworkInformation::Reachability::Disconnected; }

    void wake(std::optional<Outcome> outcome)
    {
        if (!outcome || m_outcome)
            return;
        m_outcome = outcome;
        QObject::disconnect(&m_reachability, nullptr, &m_context, nullptr);
        QMetaObject::invokeMethod(&m_context, [handle = m_handle] { handle.resume(); }, Qt::QueuedConnection);
    }

    QNetworkInformation& m_reachability;
    Clock& m_clock;
    Duration m_timeout;
    std::stop_token m_stop;
    QObject m_context;
    std::coroutine_handle<> m_handle;
    std::shared_ptr<void> m_timer;
    std::optional<std::stop_callback<std::function<void()>>> m_onStop;
    std::optional<Outcome> m_outcome;
};

enum class Timing {
    // The time-out bounds the whole exchange, redirects included.
    total,
    // The time-out bounds each silence, for bodies that may take long but keep coming.
    idle,
};

Task<HttpResponse> perform(std::shared_ptr<QtHttpTransport> transport, HttpRequest request, HttpBodySink* sink,
    Timing timing, std::stop_token stop)
{
    if (stop.stop_requested())
        throw httpFailure(URLError::cancelled);
    if (const std::optional<URLError> refusal = refusalOf(request.url))
        throw httpFailure(*refusal);
    Clock& clock = transport->clock;
    const Duration deadline = clock.steady() + request.timeout;
    if (transport->reachability) {
        NetworkWait wait(*transport->reachability, clock, request.timeout, stop);
        if (const std::optional<URLError> failure = co_await wait)
            throw httpFailure(*failure);
    }

    for (int redirects = 0;; ++redirects) {
        const Duration left = timing == Timing::idle ? request.timeout : deadline - clock.steady();
        if (left <= Duration(0))
            throw httpFailure(URLError::timedOut);
        const HttpExchange::Limits limits {left, timing == Timing::idle, request.maximumBodySize};
        HttpExchange exchange(start(*transport, request), clock, limits, *sink, stop);
        if (std::optional<Error> failure = co_await exchange)
            throw *failure;
        const QNetworkReply& reply = exchange.reply();
        if (!exchange.isRedirect()) {
            HttpResponse response;
            response.status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            for (const auto& [name, value] : reply.rawHeaderPairs())
                response.headers.append({name, value});
            response.url = request.url;
            co_return response;
        }
        if (redirects == maximumRedirects)
            throw httpFailure(URLError::httpTooManyRedirects);
        request = redirected(std::move(request), reply);
    }
}

Task<HttpResponse> sendInMemory(std::shared_ptr<QtHttpTransport> transport, HttpRequest request, std::stop_token stop)
{
    MemorySink sink;
    HttpResponse response = co_await perform(std::move(transport), std::move(request), &sink, Timing::total, stop);
    response.body = std::move(sink.body);
    co_return response;
}

class EphemeralSession final : public HttpSession {
public:
    explicit EphemeralSession(std::shared_ptr<QtHttpTransport> transport)
        : m_transport(std::move(transport))
    {
    }

    Task<HttpResponse> send(HttpRequest request, std::stop_token stop) override
    {
        return sendInMemory(m_transport, std::move(request), std::move(stop));
    }

private:
    std::shared_ptr<QtHttpTransport> m_transport;
};

} // namespace

QtHttpClient::QtHttpClient(Clock& clock, const QList<QSslCertificate>& extraCertificateAuthorities)
    : m_shared(std::make_shared<QtHttpTransport>(
          clock, std::make_shared<TlsSettings>(extraCertificateAuthorities), std::make_shared<QNetworkCookieJar>()))
{
}

QtHttpClient::~QtHttpClient() = default;

void QtHttpClient::renewConnections()
{
    // Each send holds the transport it started on, so the old one goes with the last of them.
    m_shared = std::make_shared<QtHttpTransport>(m_shared->clock, m_shared->tls, m_shared->cookies);
}

Task<HttpResponse> QtHttpClient::send(HttpRequest request, std::stop_token stop)
{
    return sendInMemory(m_shared, std::move(request), std::move(stop));
}

std::unique_ptr<HttpSession> QtHttpClient::makeEphemeralSession(bool waitsForConnectivity)
{
    auto transport = std::make_shared<QtHttpTransport>(m_shared->clock, m_shared->tls);
    if (waitsForConnectivity && QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        transport->reachability = QNetworkInformation::instance();
    return std::make_unique<EphemeralSession>(std::move(transport));
}

Task<HttpResponse> QtHttpClient::download(
    HttpRequest request, QString destination, DownloadProgress progress, std::stop_token stop)
{
    std::shared_ptr<QtHttpTransport> transport = m_shared;
    if (const std::optional<URLError> refusal = refusalOf(request.url))
        throw httpFailure(*refusal);
    FileSink file(destination, std::move(progress));
    if (!file.open())
        throw httpFailure(URLError::cannotWriteToFile);
    // The file is stored as it comes, so Qt is not to unpack it on the way.
    if (!request.header("Accept-Encoding"))
        request.setHeader("Accept-Encoding", "identity");
    HttpResponse response = co_await perform(std::move(transport), std::move(request), &file, Timing::idle, stop);
    if (const std::optional<URLError> failure = file.commit())
        throw httpFailure(*failure);
    co_return response;
}

} // namespace tavik
