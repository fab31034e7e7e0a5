// HTTP for the whole product. Failures are errors of the domain "NSURLErrorDomain" with the URL error codes below;
// an HTTP reply of any status is an answer, not a failure. The layer never repeats a request by itself, never
// follows a redirect to another origin or to plain http with the caller's credentials, opens only http and https
// addresses, and bounds both time and the size of what it reads.
#pragma once

#include "base/Clock.h"
#include "base/Error.h"
#include "base/Task.h"

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <utility>

namespace tavik {

inline const QString urlErrorDomain = QStringLiteral("NSURLErrorDomain");

// The URL error codes, by the names and numbers the product's peers and logs know.
enum class URLError : qint64 {
    unknown = -1,
    cancelled = -999,
    badURL = -1000,
    timedOut = -1001,
    unsupportedURL = -1002,
    cannotFindHost = -1003,
    cannotConnectToHost = -1004,
    networkConnectionLost = -1005,
    dnsLookupFailed = -1006,
    httpTooManyRedirects = -1007,
    resourceUnavailable = -1008,
    notConnectedToInternet = -1009,
    redirectToNonExistentLocation = -1010,
    badServerResponse = -1011,
    userCancelledAuthentication = -1012,
    userAuthenticationRequired = -1013,
    zeroByteResource = -1014,
    cannotDecodeRawData = -1015,
    cannotDecodeContentData = -1016,
    cannotParseResponse = -1017,
    internationalRoamingOff = -1018,
    dataNotAllowed = -1020,
    dataLengthExceedsMaximum = -1103,
    secureConnectionFailed = -1200,
    serverCertificateHasBadDate = -1201,
    serverCertificateUntrusted = -1202,
    serverCertificateHasUnknownRoot = -1203,
    serverCertificateNotYetValid = -1204,
    cannotWriteToFile = -3003,
    cannotLoadFromNetwork = -2000,
};

// An error of the URL domain; its description names the failure, never the address.
Error urlError(URLError code, QString description = {});
// The URL error code of an error, when it is one.
std::optional<URLError> urlErrorCode(const Error& error);

struct HttpHeader {
    QByteArray name;
    QByteArray value;
};

struct HttpRequest {
    enum class CachePolicy {
        useProtocol = 0,
        reloadIgnoringLocalCache = 1,
        reloadIgnoringLocalAndRemoteCache = 4,
    };

    QUrl url;
    // Upper case by convention; "GET" when empty.
    QByteArray method = QByteArrayLiteral("GET");
    QList<HttpHeader> headers;
    std::optional<QByteArray> body;
    // A send's time-out bounds the whole exchange: any wait for a network, every redirect and the body. A download's
    // bounds each silence instead, so that a large file may take as long as it keeps coming.
    Duration timeout = std::chrono::seconds(60);
    CachePolicy cachePolicy = CachePolicy::useProtocol;
    // Larger replies fail with dataLengthExceedsMaximum instead of filling memory.
    qint64 maximumBodySize = qint64(32) * 1024 * 1024;

    // Replaces any header of the same name, whatever its letter case.
    void setHeader(const QByteArray& name, const QByteArray& value);
    void removeHeader(const QByteArray& name);
    std::optional<QByteArray> header(const QByteArray& name) const;
};

struct HttpResponse {
    int status = 0;
    QList<HttpHeader> headers;
    // Where the reply came from, after any redirect.
    QUrl url;
    QByteArray body;

    std::optional<QByteArray> header(const QByteArray& name) const;
};

// Progress of a download: bytes received so far, and the total when the server announced it (else -1).
using DownloadProgress = std::function<void(qint64 received, qint64 total)>;

class HttpSession {
public:
    virtual ~HttpSession() = default;
    // Sends once. Throws an URL-domain Error on failure; Cancelled is reported as the URL error cancelled.
    // Up to ten redirects are followed; one from https to http, or one that would take a method other than GET or
    // HEAD to another origin, fails with badServerResponse. Another origin never gets the "Authorization",
    // "X-Tavik-Body" and "X-Tavik-Method" headers.
    virtual Task<HttpResponse> send(HttpRequest request, std::stop_token stop) = 0;
};

class HttpClient : public HttpSession {
public:
    // A session that keeps no cookies, cache or connections from the shared one; with waitsForConnectivity it waits
    // (within the request's time-out) for a network instead of failing at once without one.
    virtual std::unique_ptr<HttpSession> makeEphemeralSession(bool waitsForConnectivity) = 0;
    // Streams the reply body into a file at destination (replaced only when complete), reporting progress.
    // The status must be 2xx; any other fails with badServerResponse.
    virtual Task<HttpResponse> download(
        HttpRequest request, QString destination, DownloadProgress progress, std::stop_token stop)
        = 0;
};

} // namespace tavik
