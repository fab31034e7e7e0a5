// The client over real TLS sockets on loopback: the primary API host on 127.0.0.1, the second on 127.0.0.2, both
// serving the stand-in service with certificates of a test authority. Waits run on the virtual clock; the sockets
// are real.
#include "ClientSurroundings.h"
#include "api/APIClient.h"
#include "models/DeviceIdentity.h"
#include "models/KeychainManager.h"
#include "models/LogStore.h"
#include "platform/linux/QtHttpClient.h"
#include "sandbox/server/HttpsServiceServer.h"
#include "support/Fakes.h"
#include "support/RunTask.h"
#include "support/TestCertificates.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tavik;
using namespace tavik::test;
using namespace Qt::StringLiterals;

namespace {

// The default configuration has no certificate of its own, so a server has to be given both the
// certificate and its matching key before it can complete a handshake.
QSslConfiguration serverTls(const Identity& identity)
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(identity.certificate);
    tls.setPrivateKey(identity.key);
    return tls;
}

// Both servers share one AccountService, so an account registered through one host is known on the
// other and request counts cover both. Each test gets fresh servers, state and client; only the
// certificates are shared by the suite.
class OverTls : public ::testing::Test, protected ClientSurroundings {
protected:
    // Runs before the first fixture is constructed, which the member initialisers rely on: they
    // read the issued certificate and the authority. Both addresses are named, so one certificate
    // serves either host.
    static void SetUpTestSuite()
    {
        certificates = std::make_unique<Certificates>(makeCertificates({u"127.0.0.1"_s, u"127.0.0.2"_s}));
    }
    static inline std::unique_ptr<Certificates> certificates;

    // The origins need real port numbers, which exist only after listen, so the transport and the
    // client are built here and not in member initialisers. EXPECT is used because ASSERT returns
    // from the function and cannot stand in a constructor.
    OverTls()
    {
        EXPECT_TRUE(primary->listen(QHostAddress(u"127.0.0.1"_s)));
        primaryPort = primary->port();
        EXPECT_TRUE(fallback.listen(QHostAddress(u"127.0.0.2"_s)));
        transport = std::make_unique<APIFallbackTransport>(http, state, clock,
            APIFallbackTransport::Origins {
                origin(u"127.0.0.1"_s, primaryPort), origin(u"127.0.0.2"_s, fallback.port())});
        api = std::make_unique<APIClient>(*transport, http, keychain, identity, device, preferences, notifications, log,
            clock, APIClient::Addresses {origin(u"127.0.0.1"_s, primaryPort).toString() + u"/api/v2"_s, {}});
    }

    static QUrl origin(const QString& host, quint16 port) { return QUrl(u"https://%1:%2"_s.arg(host).arg(port)); }

    // The primary host again, with another certificate.
    void replacePrimary(const Identity& identity)
    {
        // The old server has to go first to free its port. The new one takes the same port because
        // the transport's origins were fixed at construction. Handlers set on the old server, such
        // as intercept, go with it.
        primary.reset();
        primary = std::make_unique<sandbox::HttpsServiceServer>(service, clock, serverTls(identity));
        ASSERT_TRUE(primary->listen(QHostAddress(u"127.0.0.1"_s), primaryPort)) << primary->errorString().toStdString();
    }

    // Virtual time runs four times as fast as real time, so that sockets keep up with it even on a busy machine.
    template <typename T> T call(Task<T> task)
    {
        QElapsedTimer real;
        real.start();
        return test::run(
            std::move(task),
            [&] {
                // Each step gives 20 virtual milliseconds for at least 5 real ones, hence four
                // times at most. The restart discards any excess: after a pause of 50 ms the clock
                // still moves by just 20 ms, so a slow machine does not make timeouts jump
                // forward.
                if (real.elapsed() >= 5) {
                    clock.advance(std::chrono::milliseconds(20));
                    real.restart();
                }
            },
            30000);
    }

    void signIn()
    {
        const QString email = u"tls@tavik.test"_s;
        APIClient::Call registration = APIClient::post(u"/auth/register"_s,
            {{u"email"_s, email}, {u"password"_s, u"correct horse 42"_s}, {u"device_id"_s, identity.currentHWID()}});
        // There is no token yet, so registration must go out without one. The code that would
        // arrive by email is read straight from the service, and verifying it is what stores the
        // token for later calls.
        registration.requiresAuth = false;
        call(api->request<AuthResponse>(registration));
        ASSERT_EQ(
            call(api->verifyEmail(email, service.lastCodeFor(email).value_or(QString()))).token, TokenStorage::stored);
    }

    QString profileEmail()
    {
        return call(api->request<ProfileResponse>(APIClient::get(u"/user/profile"_s))).user.email;
    }

    static sandbox::ServiceConfig onLoopback()
    {
        sandbox::ServiceConfig config;
        // The hosts are given without ports, since the service is constructed before either server
        // listens.
        config.apiBase = u"https://127.0.0.1/api/v2"_s;
        config.fallbackHost = u"127.0.0.2"_s;
        return config;
    }
    static sandbox::Reply reply(int status, QByteArray body = {}, QList<sandbox::Header> headers = {})
    {
        sandbox::Reply made;
        made.status = status;
        made.body = std::move(body);
        made.headers = std::move(headers);
        return made;
    }

    // Declaration order matters from here on: the servers refer to the service, and the transport
    // and client refer to http and state. Destruction runs in reverse, so each user goes before
    // what it uses.
    sandbox::AccountService service {clock, onLoopback()};
    std::unique_ptr<sandbox::HttpsServiceServer> primary
        = std::make_unique<sandbox::HttpsServiceServer>(service, clock, serverTls(certificates->issued));
    sandbox::HttpsServiceServer fallback {service, clock, serverTls(certificates->issued)};
    QtHttpClient http {clock, {certificates->authority}};
    APIFallbackState state {clock};
    quint16 primaryPort = 0;
    std::unique_ptr<APIFallbackTransport> transport;
    std::unique_ptr<APIClient> api;
};

} // namespace

TEST_F(OverTls, SignsInAndFetchesTheProfile)
{
    signIn();
    EXPECT_EQ(profileEmail(), u"tls@tavik.test"_s);
    EXPECT_EQ(service.tunnelledCount(), 0);
    EXPECT_FALSE(state.primaryDownUntil());
}

TEST_F(OverTls, ThePrimaryHostRefusingStallingOrUntrustedLeavesTheSecondHostToAnswer)
{
    signIn();
    enum class Primary { refuses, stalls, untrusted };
    for (Primary trouble : {Primary::refuses, Primary::stalls, Primary::untrusted}) {
        // The previous round ended with the primary marked as down. Clearing the mark lets this
        // round meet its own trouble instead of inheriting the last verdict.
        state.clearPrimaryDown();
        const int tunnelledBefore = service.tunnelledCount();
        const Duration started = clock.steady();
        switch (trouble) {
        case Primary::refuses:
            primary->close();
            break;
        case Primary::stalls:
            // The first round closed the listener, so a stalling primary needs a new server. The
            // last round replaces it again, which also removes the stalling handler.
            replacePrimary(certificates->issued);
            primary->intercept = [](const sandbox::Request&) {
                sandbox::Reply never;
                never.stalled = true;
                return std::optional(never);
            };
            break;
        case Primary::untrusted:
            // This certificate is not signed by the authority that http was given, so the
            // handshake fails before a request can be read.
            replacePrimary(certificates->selfSigned);
            break;
        }
        EXPECT_EQ(profileEmail(), u"tls@tavik.test"_s) << int(trouble);
        EXPECT_EQ(service.tunnelledCount(), tunnelledBefore + 1) << int(trouble);
        EXPECT_TRUE(state.primaryDownUntil()) << int(trouble);
        // Only a stall is told by waiting, so this round alone checks that virtual time advanced
        // by at least the hedge delay.
        if (trouble == Primary::stalls)
            EXPECT_GE(clock.steady() - started, APIFallbackTransport::hedgeDelay);
    }
}

TEST_F(OverTls, APostWhoseConnectionClosesIsSeenOnceByThatHost)
{
    signIn();
    int seenOnPrimary = 0;
    // The service handles the request and then the connection closes without an answer, so the
    // client cannot know that it took effect. Other requests return false and are answered as
    // usual.
    primary->dropAfterHandling = [&](const sandbox::Request& request) {
        const bool read = request.url.path().endsWith(u"/user/support/read"_s);
        seenOnPrimary += read ? 1 : 0;
        return read;
    };
    const int tunnelledBefore = service.tunnelledCount();
    call(api->markSupportRead(1));
    // One sighting shows that the request was not repeated on the primary. The service's total of
    // two is that one plus the one through the second host.
    EXPECT_EQ(seenOnPrimary, 1);
    EXPECT_EQ(service.tunnelledCount(), tunnelledBefore + 1);
    EXPECT_EQ(service.requestCount({"POST", u"/user/support/read"_s}), 2) << "once on each host";
}

TEST_F(OverTls, ARedirectToAnotherOriginTakesNoToken)
{
    signIn();
    // Resolving keeps the scheme, host and port of the second origin and replaces just the path.
    const QUrl elsewhere = origin(u"127.0.0.2"_s, fallback.port()).resolved(QUrl(u"/elsewhere"_s));
    primary->intercept = [&](const sandbox::Request& request) -> std::optional<sandbox::Reply> {
        if (!request.url.path().endsWith(u"/user/profile"_s))
            return std::nullopt;
        return reply(302, {}, {{"Location", elsewhere.toEncoded()}});
    };
    // The outer optional tells whether the redirected request arrived, the inner one whether it
    // carried the header. With a single level, a redirect that was not followed would look like
    // one without a token.
    std::optional<std::optional<QByteArray>> authorisation;
    fallback.intercept = [&](const sandbox::Request& request) -> std::optional<sandbox::Reply> {
        if (request.url.path() != u"/elsewhere"_s)
            return std::nullopt;
        authorisation = request.header("Authorization");
        return reply(404, "{}");
    };
    EXPECT_THROW(profileEmail(), APIError);
    ASSERT_TRUE(authorisation) << "the redirect was followed";
    EXPECT_FALSE(*authorisation);
}
