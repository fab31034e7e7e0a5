#include "vpn/ConnectivityProbe.h"

#include "vpn/SessionErrors.h"

#include <optional>

namespace tavik {

using namespace Qt::StringLiterals;

namespace {

// The path of each public check, by its place in the list of origins.
const QStringList checkPaths {
    u"/generate_204"_s,
    u"/generate_204"_s,
    u"/library/test/success.html"_s,
    u"/cdn-cgi/trace"_s,
};
const QString versionCheckPath = u"/version/check?version=1.0&build=32&platform=ios"_s;

} // namespace

ConnectivityProbe::ConnectivityProbe(HttpClient& http, Clock& clock, QStringList checkOrigins, QString apiBaseUrl)
    : m_http(http)
    , m_clock(clock)
    , m_checkOrigins(std::move(checkOrigins))
    , m_apiBaseUrl(std::move(apiBaseUrl))
{
}

QList<QUrl> ConnectivityProbe::probeAddresses() const
{
    QList<QUrl> addresses;
    for (qsizetype index = 0; index < checkPaths.size() && index < m_checkOrigins.size(); ++index)
        addresses.append(QUrl(m_checkOrigins.at(index) + checkPaths.at(index), QUrl::StrictMode));
    addresses.append(QUrl(m_apiBaseUrl + versionCheckPath, QUrl::StrictMode));
    return addresses;
}

Task<> ConnectivityProbe::probeInternetThroughTunnel(std::stop_token stop)
{
    // Nothing of the shared session (cookies, cache, open connections) may make an answer look like the tunnel's.
    const std::unique_ptr<HttpSession> session = m_http.makeEphemeralSession(false);
    const Duration deadlineAt = m_clock.steady() + deadline;
    std::optional<Error> lastError;
    for (const QUrl& url : probeAddresses()) {
        if (stop.stop_requested())
            throw Cancelled();
        // Only the start of a request is held to the deadline; one under way runs to its own time-out.
        if (m_clock.steady() >= deadlineAt)
            break;
        if (!url.isValid() || url.host().isEmpty())
            continue;
        HttpRequest request;
        request.url = url;
        request.method
            = url.toString().contains(u"/version/check"_s) ? QByteArrayLiteral("GET") : QByteArrayLiteral("HEAD");
        request.timeout = requestTimeout;
        request.cachePolicy = HttpRequest::CachePolicy::reloadIgnoringLocalAndRemoteCache;
        try {
            const HttpResponse response = co_await session->send(std::move(request), stop);
            if (response.status >= 200 && response.status <= 399)
                co_return;
        } catch (const Error& error) {
            if (stop.stop_requested())
                throw Cancelled();
            lastError = error;
        }
    }
    throw noInternetThroughTunnelError(lastError);
}

} // namespace tavik
