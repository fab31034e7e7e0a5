// Every API request leaves through here. It goes to the primary host; when that host cannot be reached, the same
// request goes to the second host in a tunnelled form: always a GET, with the real method and body in two headers
// and a cache-busting query item. GET and HEAD are hedged: after 8 seconds without a primary answer, or at once
// after a failure on the network path, the tunnelled copy is sent too and the first reply wins. Any HTTP status is
// an answer here; mapping statuses to errors is the pipeline's job.
#pragma once

#include "api/APIFallbackState.h"
#include "platform/Http.h"

#include <QUrl>

#include <functional>
#include <optional>

namespace tavik {

class APIFallbackTransport {
public:
    static constexpr auto hedgeDelay = std::chrono::seconds(8);
    static constexpr auto retryDelay = std::chrono::milliseconds(600);
    static constexpr qsizetype maximumTunnelledBody = 6144;

    // Scheme and host of each API host, no port and no path.
    struct Origins {
        QUrl primary;
        QUrl fallback;
    };

    // One way of sending a request: it yields a reply or throws an URL-domain error.
    using Leg = std::function<Task<HttpResponse>(HttpRequest, std::stop_token)>;

    APIFallbackTransport(HttpClient& http, APIFallbackState& state, Clock& clock, Origins origins);

    // For API requests: the primary leg retries once on a fresh session when the name or the connection failed.
    Task<HttpResponse> data(HttpRequest request, std::stop_token stop);
    // For downloads and other fetches from the API origin: the primary leg is a plain send.
    Task<HttpResponse> sessionData(HttpRequest request, std::stop_token stop);

    // The plain send plus, after a failed lookup or connect, one retry 0.6 seconds later on a new session.
    Task<HttpResponse> dataRetryingOnce(HttpRequest request, std::stop_token stop);

    // The tunnelled address: the second host, the same path and query, and "_r" with the request's identifier.
    // None for an address that is not on the primary origin (an explicit port, even 443, is another origin).
    std::optional<QUrl> fallbackURL(const QUrl& url, const QString& requestId) const;
    // None when the address has no fallback form or the body is longer than 6144 bytes.
    std::optional<HttpRequest> makeFallbackRequest(const HttpRequest& request, const QString& requestId) const;
    // The transport failures that point at the network path, for which the second host is worth trying.
    static bool isFallbackWorthy(const Error& error);

private:
    Task<HttpResponse> route(HttpRequest request, Leg primary, std::stop_token stop);
    Task<HttpResponse> fallbackFirst(HttpRequest request, HttpRequest fallback, Leg primary, std::stop_token stop);
    Task<HttpResponse> sequential(HttpRequest request, HttpRequest fallback, Leg primary, std::stop_token stop);
    Task<HttpResponse> hedged(HttpRequest request, HttpRequest fallback, Leg primary, std::stop_token stop);
    Task<HttpResponse> plainSend(HttpRequest request, std::stop_token stop);

    HttpClient& m_http;
    APIFallbackState& m_state;
    Clock& m_clock;
    Origins m_origins;
};

} // namespace tavik
