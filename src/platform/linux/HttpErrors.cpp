#include "platform/linux/HttpErrors.h"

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
    default:
        return URLError::serverCertificateUntrusted;
    }
}

int rank(URLError code)
{
    static constexpr URLError order[] = {URLError::serverCertificateHasUnknownRoot,
        URLError::serverCertificateUntrusted, URLError::serverCertificateHasBadDate,
        URLError::serverCertificateNotYetValid, URLError::secureConnectionFailed};
    return int(std::find(std::begin(order), std::end(order), code) - std::begin(order));
}

URLError certificateFailure(const QList<QSslError>& errors)
{
    URLError worst = URLError::secureConnectionFailed;
    for (const QSslError& each : errors)
        if (rank(urlErrorFor(each)) < rank(worst))
            worst = urlErrorFor(each);
    return worst;
}

QString describe(URLError code)
{
    switch (code) {
    case URLError::cancelled:
        return u"The request was cancelled."_s;
    case URLError::badURL:
        return u"The address is not valid."_s;
    case URLError::timedOut:
        return u"The request timed out."_s;
    case URLError::unsupportedURL:
        return u"Only http and https addresses can be loaded."_s;
    case URLError::cannotFindHost:
    case URLError::dnsLookupFailed:
        return u"The server's name could not be found."_s;
    case URLError::cannotConnectToHost:
        return u"The server could not be reached."_s;
    case URLError::networkConnectionLost:
        return u"The connection to the server was lost."_s;
    case URLError::httpTooManyRedirects:
        return u"The server redirected too many times."_s;
    case URLError::notConnectedToInternet:
        return u"There is no network connection."_s;
    case URLError::redirectToNonExistentLocation:
        return u"The server redirected to an address that is not valid."_s;
    case URLError::badServerResponse:
        return u"The server's reply could not be used."_s;
    case URLError::userAuthenticationRequired:
        return u"A proxy asked for credentials."_s;
    case URLError::dataLengthExceedsMaximum:
        return u"The reply is larger than allowed."_s;
    case URLError::secureConnectionFailed:
        return u"A secure connection to the server could not be made."_s;
    case URLError::serverCertificateHasBadDate:
        return u"The server's certificate has expired."_s;
    case URLError::serverCertificateUntrusted:
        return u"The server's certificate is not valid."_s;
    case URLError::serverCertificateHasUnknownRoot:
        return u"The server's certificate was not issued by a trusted authority."_s;
    case URLError::serverCertificateNotYetValid:
        return u"The server's certificate is not valid yet."_s;
    case URLError::cannotWriteToFile:
        return u"The downloaded file could not be written."_s;
    default:
        return u"The request failed."_s;
    }
}

} // namespace

URLError urlErrorFor(QNetworkReply::NetworkError error, const QList<QSslError>& certificateErrors)
{
    using E = QNetworkReply;
    switch (error) {
    case E::ConnectionRefusedError:
    case E::ProxyConnectionRefusedError:
    case E::UnknownProxyError:
        return URLError::cannotConnectToHost;
    case E::RemoteHostClosedError:
    case E::ProxyConnectionClosedError:
    case E::TemporaryNetworkFailureError:
    // Raised when a request would have to be sent again; the layer never repeats one.
    case E::ContentReSendError:
        return URLError::networkConnectionLost;
    case E::HostNotFoundError:
    case E::ProxyNotFoundError:
        return URLError::cannotFindHost;
    case E::TimeoutError:
    case E::ProxyTimeoutError:
        return URLError::timedOut;
    case E::OperationCanceledError:
        return URLError::cancelled;
    case E::SslHandshakeFailedError:
        return certificateFailure(certificateErrors);
    case E::NetworkSessionFailedError:
    case E::BackgroundRequestNotAllowedError:
        return URLError::notConnectedToInternet;
    case E::TooManyRedirectsError:
        return URLError::httpTooManyRedirects;
    case E::ProxyAuthenticationRequiredError:
        return URLError::userAuthenticationRequired;
    case E::ProtocolUnknownError:
        return URLError::unsupportedURL;
    case E::InsecureRedirectError:
    case E::ProtocolInvalidOperationError:
    case E::ProtocolFailure:
        return URLError::badServerResponse;
    default:
        return URLError::unknown;
    }
}

Error httpFailure(URLError code)
{
    return urlError(code, describe(code));
}

} // namespace tavik
