// Every way Linux tells that a host or network refuses or cannot be reached, as Qt hands it to the HTTP client, and
// the URL error it becomes: the one the other platform gives for the same failure, so that the second host's worthy
// set and the retry set keep their meaning.
#include "platform/linux/HttpErrors.h"

#include "base/Localization.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace tavik;

namespace {

using E = QNetworkReply;

struct Case {
    // What the kernel or the peer did; the socket's error, where Qt passes it on as an unknown network error.
    const char* cause;
    E::NetworkError qt;
    ExchangeProgress progress;
    URLError expected;
};

constexpr ExchangeProgress connectingPlain {.secure = false, .requestSent = false};
constexpr ExchangeProgress connectingSecure {.secure = true, .requestSent = false};
constexpr ExchangeProgress sentSecure {.secure = true, .requestSent = true};

} // namespace

TEST(HttpErrors, EveryRefusalAndUnreachableReadsAsTheURLErrorOfItsKind)
{
    const Case cases[] = {
        // ICMP "network unreachable", "network unknown", "network prohibited", "network unreachable for the service":
        // ENETUNREACH.
        {"ICMP network unreachable", E::UnknownNetworkError, connectingSecure, URLError::cannotConnectToHost},
        // ICMP "host unreachable", "host prohibited", "communication prohibited", "host unreachable for the service",
        // precedence violation and cut-off: EHOSTUNREACH.
        {"ICMP host unreachable", E::UnknownNetworkError, connectingSecure, URLError::cannotConnectToHost},
        // ICMP "host unknown" (EHOSTDOWN), "host isolated" (ENONET), "protocol unreachable" (ENOPROTOOPT), "source
        // route failed" (EOPNOTSUPP): errors Qt has no name for.
        {"ICMP host unknown or isolated", E::UnknownNetworkError, connectingPlain, URLError::cannotConnectToHost},
        // ICMP "port unreachable" and a TCP reset in answer to the connect: ECONNREFUSED.
        {"ICMP port unreachable or reset", E::ConnectionRefusedError, connectingSecure, URLError::cannotConnectToHost},
        // A local firewall that drops or rejects the packet on its way out: EPERM or EACCES.
        {"local firewall", E::UnknownNetworkError, connectingPlain, URLError::cannotConnectToHost},
        // A connect that the kernel gave up on (ETIMEDOUT), and a silent drop past the request's time-out.
        {"time-out", E::TimeoutError, connectingSecure, URLError::timedOut},
        // The peer or a box on the way closes or resets the connection during the TLS handshake.
        {"TLS handshake cut short", E::RemoteHostClosedError, connectingSecure, URLError::secureConnectionFailed},
        {"TLS handshake failed", E::SslHandshakeFailedError, connectingSecure, URLError::secureConnectionFailed},
        // Over plain HTTP a connection closed before the request went out is simply lost.
        {"closed before a plain request", E::RemoteHostClosedError, connectingPlain, URLError::networkConnectionLost},
        // A reset or an unreachable route once the request went out: the connection that was made is lost.
        {"reset after the request", E::RemoteHostClosedError, sentSecure, URLError::networkConnectionLost},
        {"unreachable after the request", E::UnknownNetworkError, sentSecure, URLError::networkConnectionLost},
        {"temporary network failure", E::TemporaryNetworkFailureError, sentSecure, URLError::networkConnectionLost},
        // No answer for the name, or a lookup that failed: Qt has one error for both.
        {"name that does not resolve", E::HostNotFoundError, connectingSecure, URLError::cannotFindHost},
        {"no network at all", E::NetworkSessionFailedError, connectingSecure, URLError::notConnectedToInternet},
        {"cancelled", E::OperationCanceledError, connectingSecure, URLError::cancelled},
    };
    for (const Case& each : cases)
        EXPECT_EQ(urlErrorFor(each.qt, each.progress, {}), each.expected) << each.cause;
}

// A failure's description reaches the user inside "api.network_error": in the interface's language, like the rest.
TEST(HttpErrors, DescriptionsAreInTheInterfacesLanguage)
{
    const URLError codes[] = {URLError::cancelled, URLError::badURL, URLError::timedOut, URLError::unsupportedURL,
        URLError::cannotFindHost, URLError::cannotConnectToHost, URLError::networkConnectionLost,
        URLError::httpTooManyRedirects, URLError::notConnectedToInternet, URLError::redirectToNonExistentLocation,
        URLError::badServerResponse, URLError::userAuthenticationRequired, URLError::dataLengthExceedsMaximum,
        URLError::secureConnectionFailed, URLError::serverCertificateHasBadDate, URLError::serverCertificateUntrusted,
        URLError::serverCertificateHasUnknownRoot, URLError::serverCertificateNotYetValid, URLError::cannotWriteToFile,
        URLError::unknown};
    QStringList english;
    {
        const Localization localization(Language::english);
        for (const URLError code : codes)
            english.append(httpFailure(code).description());
    }
    const Localization localization(Language::russian);
    const QRegularExpression cyrillic(QStringLiteral("[а-яА-ЯёЁ]"));
    for (qsizetype i = 0; i < english.size(); ++i) {
        const QString russian = httpFailure(codes[i]).description();
        EXPECT_NE(russian, english[i]) << english[i].toStdString();
        EXPECT_TRUE(russian.contains(cyrillic)) << russian.toStdString();
    }
}
