/*
 * Translates a failed Qt network reply into one URL error code and gives that code a localized
 * text. Most network errors map by themselves; an unknown error and a closed connection also
 * depend on how far the exchange came, and a failed handshake on the certificate errors collected.
 * Those are ranked so that one cause stands for the whole list. Callers first get a code from
 * urlErrorFor(), or choose one themselves, and then pass it to httpFailure() for the error to
 * report.
 */
#include "platform/linux/HttpErrors.h"

#include "base/Localization.h"

#include <algorithm>

namespace tavik {

using namespace Qt::StringLiterals;

namespace {

// A chain that ends in an authority nobody trusts, a certificate that is wrong in itself, and one out of its
// dates: the first kind found in this order names the failure.
URLError urlErrorFor(const QSslError& error)
{
    switch (error.error()) {
    case QSslError::UnableToGetIssuerCertificate:
    case QSslError::UnableToGetLocalIssuerCertificate:
    case QSslError::SelfSignedCertificateInChain:
    case QSslError::UnableToVerifyFirstCertificate:
        return URLError::serverCertificateHasUnknownRoot;
    case QSslError::CertificateExpired:
        return URLError::serverCertificateHasBadDate;
    case QSslError::CertificateNotYetValid:
        return URLError::serverCertificateNotYetValid;
    case QSslError::NoError:
        return URLError::secureConnectionFailed;
    // Everything else counts as wrong in itself, such as a host name that does not match or a lone
    // self-signed certificate; only a self-signed one further up the chain is an unknown root.
    default:
        return URLError::serverCertificateUntrusted;
    }
}

// The position in the list is the rank, and lower wins. A code that urlErrorFor() can return for a
// certificate must be listed, since an unlisted one ranks behind them all and would never be
// chosen.
int rank(URLError code)
{
    static constexpr URLError order[] = {URLError::serverCertificateHasUnknownRoot,
        URLError::serverCertificateUntrusted, URLError::serverCertificateHasBadDate,
        URLError::serverCertificateNotYetValid, URLError::secureConnectionFailed};
    return int(std::find(std::begin(order), std::end(order), code) - std::begin(order));
}

URLError certificateFailure(const QList<QSslError>& errors)
{
    // The search starts from the last rank, so an empty list, as when the handshake failed for a
    // reason other than the certificate, stays a plain secure connection failure. For an expired
    // certificate (rank 2) under an unknown root (rank 0), the unknown root is reported, whichever
    // comes first.
    URLError worst = URLError::secureConnectionFailed;
    for (const QSslError& each : errors)
        if (rank(urlErrorFor(each)) < rank(worst))
            worst = urlErrorFor(each);
    return worst;
}

// Some codes here, such as badURL, dataLengthExceedsMaximum and cannotWriteToFile, are never
// returned by urlErrorFor(); they have texts for callers that pass them to httpFailure() directly.
QString describe(URLError code)
{
    switch (code) {
    case URLError::cancelled:
        return localized("http.cancelled");
    case URLError::badURL:
        return localized("http.bad_url");
    case URLError::timedOut:
        return localized("http.timed_out");
    case URLError::unsupportedURL:
        return localized("http.unsupported_url");
    case URLError::cannotFindHost:
    case URLError::dnsLookupFailed:
        return localized("http.cannot_find_host");
    case URLError::cannotConnectToHost:
        return localized("http.cannot_connect");
    case URLError::networkConnectionLost:
        return localized("http.connection_lost");
    case URLError::httpTooManyRedirects:
        return localized("http.too_many_redirects");
    case URLError::notConnectedToInternet:
        return localized("http.not_connected");
    case URLError::redirectToNonExistentLocation:
        return localized("http.bad_redirect");
    case URLError::badServerResponse:
        return localized("http.bad_response");
    case URLError::userAuthenticationRequired:
        return localized("http.proxy_credentials");
    case URLError::dataLengthExceedsMaximum:
        return localized("http.too_large");
    case URLError::secureConnectionFailed:
        return localized("http.secure_connection_failed");
    case URLError::serverCertificateHasBadDate:
        return localized("http.certificate_expired");
    case URLError::serverCertificateUntrusted:
        return localized("http.certificate_invalid");
    case URLError::serverCertificateHasUnknownRoot:
        return localized("http.certificate_unknown_root");
    case URLError::serverCertificateNotYetValid:
        return localized("http.certificate_not_yet_valid");
    case URLError::cannotWriteToFile:
        return localized("http.cannot_write_file");
    default:
        return localized("http.failed");
    }
}

} // namespace

URLError urlErrorFor(
    QNetworkReply::NetworkError error, ExchangeProgress progress, const QList<QSslError>& certificateErrors)
{
    using E = QNetworkReply;
    switch (error) {
    // Unreachable host or network, a prohibited route, a local firewall's refusal: the connect failed. After the
    // request went out, the same error is a connection lost.
    case E::UnknownNetworkError:
        return progress.requestSent ? URLError::networkConnectionLost : URLError::cannotConnectToHost;
    // Closed or reset before the request could go out over TLS: the handshake was cut short.
    case E::RemoteHostClosedError:
        // Over https with the request unsent this is a failed secure connection; over plain http,
        // or once the request is out, it is a lost one.
        return progress.secure && !progress.requestSent ? URLError::secureConnectionFailed
                                                        : URLError::networkConnectionLost;
    // A refused connect: a reset, or an ICMP "port unreachable".
    case E::ConnectionRefusedError:
    case E::ProxyConnectionRefusedError:
    case E::UnknownProxyError:
        // A refusal can only come while connecting, so the progress is not asked.
        return URLError::cannotConnectToHost;
    case E::ProxyConnectionClosedError:
    case E::TemporaryNetworkFailureError:
    // Raised when a request would have to be sent again; the layer never repeats one.
    case E::ContentReSendError:
        return URLError::networkConnectionLost;
    case E::HostNotFoundError:
    case E::ProxyNotFoundError:
        // A proxy whose name does not resolve reads the same as a missing host.
        return URLError::cannotFindHost;
    case E::TimeoutError:
    case E::ProxyTimeoutError:
        return URLError::timedOut;
    case E::OperationCanceledError:
        return URLError::cancelled;
    case E::SslHandshakeFailedError:
        // Only here do the certificate errors count; with any other network error the list is
        // ignored.
        return certificateFailure(certificateErrors);
    case E::NetworkSessionFailedError:
    case E::BackgroundRequestNotAllowedError:
        return URLError::notConnectedToInternet;
    case E::TooManyRedirectsError:
        return URLError::httpTooManyRedirects;
    case E::ProxyAuthenticationRequiredError:
        // This is for the proxy's credentials only. A server that asks for a login raises a
        // different Qt error, which falls to the default.
        return URLError::userAuthenticationRequired;
    case E::ProtocolUnknownError:
        return URLError::unsupportedURL;
    case E::InsecureRedirectError:
    case E::ProtocolInvalidOperationError:
    case E::ProtocolFailure:
        // A redirect from https to http lands here too, as an answer that cannot be followed.
        return URLError::badServerResponse;
    default:
        // Qt also reports HTTP statuses as errors, a 404 as ContentNotFoundError for example. They
        // are not told apart here, so a caller that cares about the status must read it from the
        // reply. NoError ends here as well, so this is meant for failed replies only.
        return URLError::unknown;
    }
}

// The text depends on the code alone, so two failures with the same code read alike.
Error httpFailure(URLError code)
{
    return urlError(code, describe(code));
}

} // namespace tavik
