#include "api/APIFallbackTransport.h"

#include <QUuid>

#include <coroutine>
#include <deque>
#include <variant>

namespace tavik {

using namespace Qt::StringLiterals;

namespace {

QByteArray upperMethod(const HttpRequest& request)
{
    return request.method.isEmpty() ? QByteArrayLiteral("GET") : request.method.toUpper();
}

bool sameOptional(const QString& a, const QString& b)
{
    return a.toLower() == b.toLower();
}

// What a leg ended with, as a value the race can hold.
using LegResult = std::variant<HttpResponse, Error>;

Error asError(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const Error& error) {
        return error;
    } catch (const Cancelled&) {
        return urlError(URLError::cancelled, u"cancelled"_s);
    } catch (const std::exception& other) {
        return urlError(URLError::unknown, QString::fromUtf8(other.what()));
    }
}

Task<LegResult> settle(Task<HttpResponse> leg)
{
    std::exception_ptr failure;
    try {
        co_return LegResult(co_await std::move(leg));
    } catch (...) {
        failure = std::current_exception();
    }
    co_return LegResult(asError(failure));
}

HttpResponse deliver(LegResult result)
{
    if (auto* error = std::get_if<Error>(&result))
        throw *error;
    return std::get<HttpResponse>(std::move(result));
}

// The hedged race: children run concurrently and report outcomes; the race loop takes them one at a time.
class Race : public std::enable_shared_from_this<Race> {
public:
    enum class Child { primary, fallback, hedgeTimer };
    struct Outcome {
        Child child;
        LegResult result;
    };

    explicit Race(std::stop_token parent)
        : m_parent(std::move(parent))
        , m_onParentStop(m_parent, [this] { cancelAll(); })
    {
    }

    void start(Child child, std::function<Task<LegResult>(std::stop_token)> work)
    {
        ++m_running;
        if (m_parent.stop_requested())
            m_stops[int(child)].request_stop();
        run(shared_from_this(), child, std::move(work), m_stops[int(child)].get_token());
    }

    bool cancelled() const { return m_parent.stop_requested(); }
    void cancelAll()
    {
        // A child that ends here may end the race and release it; keep it alive until the loop is done.
        auto self = weak_from_this().lock();
        for (auto& source : m_stops)
            source.request_stop();
    }

    // Waits for the next outcome; none when no child is left.
    auto next()
    {
        struct Awaiter {
            Race& race;
            bool await_ready() const { return !race.m_outcomes.empty() || race.m_running == 0; }
            void await_suspend(std::coroutine_handle<> handle) { race.m_waiter = handle; }
            std::optional<Outcome> await_resume()
            {
                if (race.m_outcomes.empty())
                    return std::nullopt;
                Outcome outcome = std::move(race.m_outcomes.front());
                race.m_outcomes.pop_front();
                return outcome;
            }
        };
        return Awaiter {*this};
    }

    // Cancels every child and waits until each has ended.
    Task<> finish()
    {
        cancelAll();
        while (co_await next()) { }
    }

private:
    static Task<> run(std::shared_ptr<Race> race, Child child, std::function<Task<LegResult>(std::stop_token)> work,
        std::stop_token stop)
    {
        LegResult result = co_await work(stop);
        race->m_outcomes.push_back({child, std::move(result)});
        --race->m_running;
        if (auto waiter = std::exchange(race->m_waiter, {}))
            waiter.resume();
    }

    std::stop_token m_parent;
    std::array<std::stop_source, 3> m_stops;
    std::deque<Outcome> m_outcomes;
    std::coroutine_handle<> m_waiter;
    int m_running = 0;
    // Last: a parent that has stopped already runs it at once, over the members above.
    std::stop_callback<std::function<void()>> m_onParentStop;
};

} // namespace

APIFallbackTransport::APIFallbackTransport(HttpClient& http, APIFallbackState& state, Clock& clock, Origins origins)
    : m_http(http)
    , m_state(state)
    , m_clock(clock)
    , m_origins(std::move(origins))
{
}

Task<HttpResponse> APIFallbackTransport::data(HttpRequest request, std::stop_token stop)
{
    co_return co_await route(
        std::move(request),
        [this](HttpRequest each, std::stop_token token) { return dataRetryingOnce(std::move(each), token); }, stop);
}

Task<HttpResponse> APIFallbackTransport::sessionData(HttpRequest request, std::stop_token stop)
{
    co_return co_await route(
        std::move(request),
        [this](HttpRequest each, std::stop_token token) { return plainSend(std::move(each), token); }, stop);
}

Task<HttpResponse> APIFallbackTransport::plainSend(HttpRequest request, std::stop_token stop)
{
    co_return co_await m_http.send(std::move(request), stop);
}

Task<HttpResponse> APIFallbackTransport::dataRetryingOnce(HttpRequest request, std::stop_token stop)
{
    try {
        co_return co_await m_http.send(request, stop);
    } catch (const Error& error) {
        const auto code = urlErrorCode(error);
        const bool retryable = code == URLError::cannotFindHost || code == URLError::dnsLookupFailed
            || code == URLError::cannotConnectToHost || code == URLError::notConnectedToInternet;
        if (!retryable)
            throw;
    }
    // A cancelled wait goes on at once; the send below then ends as cancelled.
    co_await m_clock.sleepUnlessStopped(retryDelay, stop);
    auto session = m_http.makeEphemeralSession(true);
    if (request.cachePolicy == HttpRequest::CachePolicy::useProtocol)
        request.cachePolicy = HttpRequest::CachePolicy::reloadIgnoringLocalCache;
    co_return co_await session->send(std::move(request), stop);
}

std::optional<QUrl> APIFallbackTransport::fallbackURL(const QUrl& url, const QString& requestId) const
{
    const QUrl& primary = m_origins.primary;
    const QUrl& fallback = m_origins.fallback;
    if (!url.isValid() || !primary.isValid() || !fallback.isValid())
        return std::nullopt;
    if (!sameOptional(url.scheme(), primary.scheme()) || !sameOptional(url.host(), primary.host())
        || url.port() != primary.port())
        return std::nullopt;

    QUrl result = url;
    result.setScheme(fallback.scheme());
    result.setHost(fallback.host());
    result.setPort(fallback.port());
    // The identifier is a UUID, which the query allows as it is; encoding keeps any other text from adding items.
    const QString item = u"_r="_s + QString::fromLatin1(QUrl::toPercentEncoding(requestId, {}, "&=+"));
    const QString query = url.query(QUrl::FullyEncoded);
    result.setQuery(query.isEmpty() ? item : query + u'&' + item, QUrl::StrictMode);
    if (!result.isValid())
        return std::nullopt;
    return result;
}

std::optional<HttpRequest> APIFallbackTransport::makeFallbackRequest(
    const HttpRequest& request, const QString& requestId) const
{
    const auto url = fallbackURL(request.url, requestId);
    if (!url)
        return std::nullopt;
    const QByteArray method = upperMethod(request);
    const QByteArray body = request.body.value_or(QByteArray());
    if (body.size() > maximumTunnelledBody)
        return std::nullopt;

    HttpRequest tunnelled = request;
    tunnelled.url = *url;
    tunnelled.method = QByteArrayLiteral("GET");
    tunnelled.body.reset();
    tunnelled.cachePolicy = HttpRequest::CachePolicy::reloadIgnoringLocalAndRemoteCache;
    if (method != "GET" && method != "HEAD")
        tunnelled.setHeader(QByteArrayLiteral("X-Tavik-Method"), method);
    if (!body.isEmpty())
        tunnelled.setHeader(QByteArrayLiteral("X-Tavik-Body"), body.toBase64());
    return tunnelled;
}

bool APIFallbackTransport::isFallbackWorthy(const Error& error)
{
    const auto code = urlErrorCode(error);
    if (!code)
        return false;
    switch (*code) {
    case URLError::timedOut:
    case URLError::cannotFindHost:
    case URLError::dnsLookupFailed:
    case URLError::cannotConnectToHost:
    case URLError::networkConnectionLost:
    case URLError::notConnectedToInternet:
    case URLError::secureConnectionFailed:
    case URLError::serverCertificateUntrusted:
    case URLError::serverCertificateHasBadDate:
    case URLError::serverCertificateNotYetValid:
    case URLError::serverCertificateHasUnknownRoot:
    case URLError::cannotLoadFromNetwork:
    case URLError::dataNotAllowed:
    case URLError::internationalRoamingOff:
        return true;
    default:
        return false;
    }
}

Task<HttpResponse> APIFallbackTransport::route(HttpRequest request, Leg primary, std::stop_token stop)
{
    const QString requestId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    std::optional<HttpRequest> fallback = makeFallbackRequest(request, requestId);
    if (!fallback)
        co_return co_await primary(std::move(request), stop);
    if (m_state.isPrimaryDown())
        co_return co_await fallbackFirst(std::move(request), std::move(*fallback), std::move(primary), stop);
    const QByteArray method = upperMethod(request);
    if (method == "GET" || method == "HEAD")
        co_return co_await hedged(std::move(request), std::move(*fallback), std::move(primary), stop);
    co_return co_await sequential(std::move(request), std::move(*fallback), std::move(primary), stop);
}

Task<HttpResponse> APIFallbackTransport::fallbackFirst(
    HttpRequest request, HttpRequest fallback, Leg primary, std::stop_token stop)
{
    LegResult tunnelled = co_await settle(plainSend(std::move(fallback), stop));
    const auto* failure = std::get_if<Error>(&tunnelled);
    if (!failure || !isFallbackWorthy(*failure))
        co_return deliver(std::move(tunnelled));
    HttpResponse reply = co_await primary(std::move(request), stop);
    m_state.clearPrimaryDown();
    co_return reply;
}

Task<HttpResponse> APIFallbackTransport::sequential(
    HttpRequest request, HttpRequest fallback, Leg primary, std::stop_token stop)
{
    LegResult first = co_await settle(primary(std::move(request), stop));
    const auto* failure = std::get_if<Error>(&first);
    if (!failure || !isFallbackWorthy(*failure))
        co_return deliver(std::move(first));
    LegResult second = co_await settle(plainSend(std::move(fallback), stop));
    if (std::holds_alternative<Error>(second))
        co_return deliver(std::move(first));
    m_state.markPrimaryDown();
    co_return deliver(std::move(second));
}

Task<HttpResponse> APIFallbackTransport::hedged(
    HttpRequest request, HttpRequest fallback, Leg primary, std::stop_token stop)
{
    using Child = Race::Child;
    auto race = std::make_shared<Race>(stop);
    bool fallbackStarted = false;
    bool primaryFailed = false;
    bool fallbackFailed = false;
    std::optional<Error> lastError;

    const auto startFallback = [&] {
        fallbackStarted = true;
        race->start(
            Child::fallback, [this, fallback](std::stop_token token) { return settle(plainSend(fallback, token)); });
    };

    race->start(Child::primary, [primary, request](std::stop_token token) { return settle(primary(request, token)); });
    race->start(Child::hedgeTimer, [this](std::stop_token token) -> Task<LegResult> {
        return [](Clock& clock, std::stop_token wait) -> Task<LegResult> {
            // A cancelled timer reports at once.
            co_await clock.sleepUnlessStopped(hedgeDelay, wait);
            co_return LegResult(HttpResponse {});
        }(m_clock, token);
    });

    std::optional<LegResult> decided;
    while (!decided) {
        std::optional<Race::Outcome> outcome = co_await race->next();
        if (!outcome) {
            decided = LegResult(lastError.value_or(urlError(URLError::unknown)));
            break;
        }
        const Error* failure = std::get_if<Error>(&outcome->result);
        switch (outcome->child) {
        case Child::primary:
            // A reply wins; a failure waits for a fallback that is running or worth starting.
            if (!failure || (fallbackStarted && fallbackFailed) || (!fallbackStarted && !isFallbackWorthy(*failure))) {
                decided = std::move(outcome->result);
                break;
            }
            if (!fallbackStarted)
                startFallback();
            lastError = *failure;
            primaryFailed = true;
            break;
        case Child::fallback:
            if (!failure) {
                m_state.markPrimaryDown();
                decided = std::move(outcome->result);
            } else if (primaryFailed) {
                decided = LegResult(lastError.value_or(*failure));
            } else {
                fallbackFailed = true;
            }
            break;
        case Child::hedgeTimer:
            if (!primaryFailed && !fallbackStarted && !race->cancelled())
                startFallback();
            break;
        }
    }
    co_await race->finish();
    co_return deliver(std::move(*decided));
}

} // namespace tavik
