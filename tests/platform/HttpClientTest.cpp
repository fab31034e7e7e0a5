// The HTTP client against servers on loopback that each test runs in-process, over plain TCP and over TLS with an
// authority made for the test run. Time is virtual: a time-out passes only when a test moves the clock.
#include "platform/linux/QtHttpClient.h"
#include "support/RunTask.h"
#include "support/TestCertificates.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <sys/socket.h>
#include <vector>

using namespace tavik;
using namespace Qt::StringLiterals;
using tavik::test::Certificates;
using tavik::test::Identity;
using tavik::test::makeCertificates;

namespace {

struct Received {
    QByteArray method;
    QByteArray target;
    QList<HttpHeader> headers;
    QByteArray body;

    // Names compare without regard to case, as HTTP requires, and the first match wins. A header
    // that is absent gives nullopt, which differs from one sent with an empty value.
    std::optional<QByteArray> header(const QByteArray& name) const
    {
        for (const HttpHeader& each : headers)
            if (each.name.compare(name, Qt::CaseInsensitive) == 0)
                return each.value;
        return std::nullopt;
    }
};

// Each line in headers must bring its own CRLF, because the blank line that ends the head follows
// at once. The length is computed from the body, so the connection can stay open for the next
// request.
void respond(QTcpSocket& socket, int status, const QByteArray& body, const QByteArray& headers = {})
{
    socket.write("HTTP/1.1 " + QByteArray::number(status)
        + " Whatever\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" + headers + "\r\n" + body);
}

// Streams a body without end, in bounded steps, for as long as the client keeps reading (and 64 MiB at most).
void streamForever(QTcpSocket& socket)
{
    // Without a Content-Length the body ends only when the connection closes, so the client cannot
    // refuse it by its announced size and has to count what it receives.
    socket.write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
    // The counter is shared because the lambda outlives this call: the copy held by the signal
    // connection goes on using it.
    auto sent = std::make_shared<qint64>(0);
    auto more = [&socket, sent] {
        // A further 64 KiB is queued only while less than that waits to be sent, so a client that
        // stops reading also stops the growth of the server's buffer. The limit is reached after
        // 1024 chunks.
        if (socket.bytesToWrite() < 65536 && *sent < 64 * 1024 * 1024) {
            socket.write(QByteArray(65536, 'x'));
            *sent += 65536;
        }
    };
    // The socket is also the context object, so the connection ends with it and the captured
    // reference cannot dangle.
    QObject::connect(&socket, &QTcpSocket::bytesWritten, &socket, more);
    more();
}

// An HTTP/1.1 server on 127.0.0.1 that records each request it reads whole and hands it to the handler.
class LoopbackServer {
public:
    using Handler = std::function<void(QTcpSocket&, const Received&)>;

    // With an identity the server speaks TLS and presents that certificate; without one it is
    // plain TCP. The rest of the class works through QTcpServer and does not need to know which it
    // is.
    explicit LoopbackServer(Handler handler, const Identity* identity = nullptr)
        : m_handler(std::move(handler))
    {
        if (identity) {
            auto server = std::make_unique<QSslServer>();
            QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
            tls.setLocalCertificate(identity->certificate);
            tls.setPrivateKey(identity->key);
            // The server asks the client for no certificate; only the client's check of the server
            // is under test.
            tls.setPeerVerifyMode(QSslSocket::VerifyNone);
            server->setSslConfiguration(tls);
            m_server = std::move(server);
        } else {
            m_server = std::make_unique<QTcpServer>();
        }
        // The lambda holds this, so a server must stay where it was built, which is why a test
        // that chooses its server late uses optional and emplace.
        QObject::connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, m_server.get(), [this] {
            // One signal may stand for several waiting connections, so the queue is emptied each
            // time. A TLS connection gets here only after its handshake, so a refused certificate
            // leaves received empty.
            while (QTcpSocket* socket = m_server->nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(*socket); });
        });
        // No port is named, so the system picks a free one and several servers can run side by
        // side.
        if (!m_server->listen(QHostAddress::LocalHost))
            throw std::runtime_error("cannot listen on loopback");
    }

    QUrl url(const QString& pathAndQuery) const
    {
        const QString scheme = qobject_cast<QSslServer*>(m_server.get()) ? u"https"_s : u"http"_s;
        return QUrl(scheme + u"://127.0.0.1:"_s + QString::number(m_server->serverPort()) + pathAndQuery);
    }

    // Holds whole requests in order of arrival, over all connections. A request is added before
    // its handler runs, so it is counted even if the handler never answers.
    QList<Received> received;

private:
    // TCP keeps no message boundaries: a request may come in pieces over several signals, or two
    // may come at once. Bytes are therefore gathered for each socket, and the loop takes out whole
    // requests until what is left is incomplete.
    void read(QTcpSocket& socket)
    {
        QByteArray& buffer = m_buffers[&socket];
        buffer += socket.readAll();
        for (;;) {
            const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
            if (headEnd < 0)
                return;
            // Splitting at the line feed leaves a carriage return on the lines, which the trimming
            // below removes.
            const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
            const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
            Received request {requestLine.value(0), requestLine.value(1), {}, {}};
            for (const QByteArray& line : lines.mid(1)) {
                const qsizetype colon = line.indexOf(':');
                request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
            }
            // A request without the header, such as a plain GET, counts as having no body.
            const qsizetype length = request.header("Content-Length").value_or("0").toLongLong();
            // The 4 is the blank line's CRLF CRLF. With headEnd at 100 and a length of 7, the
            // request is whole at 111 bytes; until then everything stays in the buffer for the
            // next signal.
            if (buffer.size() < headEnd + 4 + length)
                return;
            request.body = buffer.mid(headEnd + 4, length);
            // Only this request is removed, so the start of a following one is kept for the next
            // round.
            buffer.remove(0, headEnd + 4 + length);
            received.append(request);
            m_handler(socket, request);
        }
    }

    Handler m_handler;
    std::unique_ptr<QTcpServer> m_server;
    // A map keeps references to its entries valid while others are added, which read() relies on
    // across the handler call.
    std::map<QTcpSocket*, QByteArray> m_buffers;
};

// A TLS port on loopback that resets each connection as soon as its first message arrives, as a censor cuts a
// handshake it does not like.
class HandshakeCutter {
public:
    // The server is plain TCP, so the client's opening TLS message arrives as ordinary bytes and
    // sets off the reset.
    HandshakeCutter()
    {
        QObject::connect(&m_server, &QTcpServer::pendingConnectionAvailable, &m_server, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    // Lingering switched on with a time of zero makes the close send a reset
                    // instead of an orderly end. It must be set before abort(), which closes the
                    // descriptor.
                    const linger reset {1, 0};
                    setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
                    socket->abort();
                });
        });
        if (!m_server.listen(QHostAddress::LocalHost))
            throw std::runtime_error("cannot listen on loopback");
    }
    // The scheme is https although nothing here speaks TLS, since it is what makes the client
    // begin a handshake.
    QUrl url(const QString& pathAndQuery) const
    {
        return QUrl(u"https://127.0.0.1:"_s + QString::number(m_server.serverPort()) + pathAndQuery);
    }

private:
    QTcpServer m_server;
};

// A port on loopback where nothing listens.
quint16 closedPort()
{
    // Listening once makes the system choose a free port; the probe stops listening when it goes
    // out of scope at the return.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost))
        throw std::runtime_error("cannot listen on loopback");
    return probe.serverPort();
}

// Gives each test its own clock and client, so cookies and open connections do not pass from one
// test to the next. The certificates are made once and shared by the suite.
class Http : public testing::Test {
protected:
    static void SetUpTestSuite() { certificates = std::make_unique<Certificates>(makeCertificates()); }
    static void TearDownTestSuite() { certificates.reset(); }

    // Runs the task, doing whenReceived once after the server has read a request.
    template <typename T>
    T run(Task<T> task, const LoopbackServer* server = nullptr, std::function<void()> whenReceived = {})
    {
        // The exchange empties whenReceived before calling it, so the action happens once however
        // often this callback is run.
        return test::run(std::move(task), [server, whenReceived]() mutable {
            if (server && whenReceived && !server->received.isEmpty())
                std::exchange(whenReceived, {})();
        });
    }

    // Returns the Error for closer checks. If the request succeeds, the test is marked failed but
    // goes on with an empty Error; an exception of another type passes through to the test.
    Error failure(
        Task<HttpResponse> task, const LoopbackServer* server = nullptr, std::function<void()> whenReceived = {})
    {
        try {
            run(std::move(task), server, std::move(whenReceived));
        } catch (const Error& error) {
            return error;
        }
        ADD_FAILURE() << "the request did not fail";
        return {};
    }

    static inline std::unique_ptr<Certificates> certificates;
    // Must be declared before client, which is built with it: members are initialised in order of
    // declaration.
    VirtualClock clock;
    // Trusts the authority of the test run, so the certificate it issued is accepted, while the
    // self-signed one still is not.
    QtHttpClient client {clock, {certificates->authority}};
};

HttpRequest requestTo(const QUrl& url)
{
    HttpRequest request;
    request.url = url;
    return request;
}

LoopbackServer::Handler echo()
{
    return [](QTcpSocket& socket, const Received& request) {
        // The path chooses the status: the 8 characters of /status/ are cut off, so /status/404
        // answers 404. Other paths answer 200.
        const int status = request.target.startsWith("/status/") ? request.target.mid(8).toInt() : 200;
        respond(socket, status, "echo:" + request.body, "X-Answer: yes\r\n");
    };
}

} // namespace

TEST_F(Http, AnyStatusIsAnAnswerWithItsHeadersAndBody)
{
    struct Case {
        bool tls;
        QByteArray method;
        std::optional<QByteArray> body;
        int status;
    };
    // Error statuses must come back as responses and not as exceptions. An absent body and an
    // empty one, as in the PUT case, both reach the server as no bytes.
    for (const Case& each : {Case {false, "GET", {}, 200}, Case {true, "POST", R"({"a":1})", 201},
             Case {false, "PUT", "", 400}, Case {true, "GET", {}, 404}, Case {false, "DELETE", {}, 500},
             // A server's own 407 is an answer too, whatever the network layer makes of proxies.
             Case {false, "GET", {}, 407}, Case {true, "POST", R"({"a":2})", 407}}) {
        LoopbackServer server(echo(), each.tls ? &certificates->issued : nullptr);
        HttpRequest request = requestTo(server.url(u"/status/"_s + QString::number(each.status)));
        request.method = each.method;
        request.body = each.body;
        request.setHeader("Content-Type", "application/json");
        request.setHeader("X-Client", "tavik");

        const HttpResponse response = run(client.send(request, {}));

        EXPECT_EQ(response.status, each.status) << each.method.constData();
        EXPECT_EQ(response.body, "echo:" + each.body.value_or(""));
        EXPECT_EQ(response.header("x-answer"), "yes");
        EXPECT_EQ(response.url, request.url);
        // An ASSERT, because the lines below index the list. Exactly one request also shows that
        // no status led to a second attempt.
        ASSERT_EQ(server.received.size(), 1);
        EXPECT_EQ(server.received[0].method, each.method);
        EXPECT_EQ(server.received[0].body, each.body.value_or(""));
        EXPECT_EQ(server.received[0].header("X-Client"), "tavik");
        EXPECT_EQ(server.received[0].header("Content-Type"), "application/json");
    }
}

TEST_F(Http, FailuresCarryTheURLErrorOfTheirCauseAndNeverTheAddress)
{
    // Peer is how the other side behaves; Then is what the test does once the server has read the
    // request.
    enum class Peer { none, silent, closesOnRequest, endlessBody, selfSigned, unknownAuthority, cutsHandshake };
    enum class Then { waits, timeRunsOut, cancels };
    struct Case {
        const char* name;
        Peer peer;
        QByteArray method;
        Then then;
        URLError expected;
        // Compared exactly: 0 means the failure came before any request was sent, as with a
        // refused certificate, and 1 also shows that the lost POST was not sent again.
        qsizetype requestsSeen;
    };
    const Case cases[] = {
        {"refused connection", Peer::none, "GET", Then::waits, URLError::cannotConnectToHost, 0},
        {"silent server", Peer::silent, "GET", Then::timeRunsOut, URLError::timedOut, 1},
        {"cancelled by the caller", Peer::silent, "POST", Then::cancels, URLError::cancelled, 1},
        {"closed after the POST", Peer::closesOnRequest, "POST", Then::waits, URLError::networkConnectionLost, 1},
        {"endless body", Peer::endlessBody, "GET", Then::waits, URLError::dataLengthExceedsMaximum, 1},
        {"self-signed certificate", Peer::selfSigned, "GET", Then::waits, URLError::serverCertificateUntrusted, 0},
        {"unknown authority", Peer::unknownAuthority, "GET", Then::waits, URLError::serverCertificateHasUnknownRoot, 0},
        {"handshake cut", Peer::cutsHandshake, "GET", Then::waits, URLError::secureConnectionFailed, 0},
    };
    for (const Case& each : cases) {
        // Both live outside the switch so that the chosen one lasts through the request; at most
        // one of them is filled.
        std::optional<LoopbackServer> server;
        std::optional<HandshakeCutter> cutter;
        switch (each.peer) {
        case Peer::none:
            break;
        case Peer::cutsHandshake:
            cutter.emplace();
            break;
        case Peer::silent:
            // Reads the request and leaves the connection open without an answer, so only the
            // clock or the caller can end the wait.
            server.emplace([](QTcpSocket&, const Received&) { });
            break;
        case Peer::closesOnRequest:
            server.emplace([](QTcpSocket& socket, const Received&) { socket.disconnectFromHost(); });
            break;
        case Peer::endlessBody:
            server.emplace([](QTcpSocket& socket, const Received&) { streamForever(socket); });
            break;
        case Peer::selfSigned:
            server.emplace(echo(), &certificates->selfSigned);
            break;
        case Peer::unknownAuthority:
            // The certificate is the one accepted elsewhere in these tests. What differs is the
            // client: stranger, below, is built without the authority.
            server.emplace(echo(), &certificates->issued);
            break;
        }
        // The query carries a marker that must not turn up in the error's description.
        const QString path = u"/account?token=secret-marker"_s;
        HttpRequest request = requestTo(server ? server->url(path)
                : cutter                       ? cutter->url(path)
                                               : QUrl(u"http://127.0.0.1:%1"_s.arg(closedPort()) + path));
        request.method = each.method;
        if (each.method == "POST")
            request.body = "payload";
        request.timeout = std::chrono::milliseconds(300);
        // The endless body passes this 256 KiB long before the server's own 64 MiB limit, so it is
        // the client that ends the transfer.
        request.maximumBodySize = 256 * 1024;
        std::stop_source stop;
        QtHttpClient stranger(clock);
        HttpClient& sender = each.peer == Peer::unknownAuthority ? stranger : client;

        const Error error = failure(sender.send(request, stop.get_token()), server ? &*server : nullptr, [&] {
            // The virtual clock moves by the full 300 ms only after the server has the request, so
            // the time-out strikes while the answer is awaited and the test does not wait in real
            // time.
            if (each.then == Then::timeRunsOut)
                clock.advance(request.timeout);
            if (each.then == Then::cancels)
                stop.request_stop();
        });

        EXPECT_EQ(urlErrorCode(error), each.expected) << each.name << ": " << error.what();
        EXPECT_FALSE(error.description().isEmpty()) << each.name;
        for (const QString& revealing : {u"127.0.0.1"_s, u"secret-marker"_s, u"/account"_s})
            EXPECT_FALSE(error.description().contains(revealing)) << each.name << ": " << error.what();
        if (server)
            EXPECT_EQ(server->received.size(), each.requestsSeen) << each.name;
    }
}

TEST_F(Http, OpensNothingButHttpAndHttps)
{
    QTemporaryDir folder;
    QFile local(folder.filePath(u"secret.txt"_s));
    // The file exists and has content, so a failure to open it can only come from its scheme.
    ASSERT_TRUE(local.open(QIODevice::WriteOnly) && local.write("local secret") > 0);
    local.close();
    for (const QUrl& url : {QUrl::fromLocalFile(local.fileName()), QUrl(u"data:text/plain,secret"_s),
             QUrl(u"ftp://127.0.0.1/secret.txt"_s)}) {
        const Error error = failure(client.send(requestTo(url), {}));
        EXPECT_EQ(urlErrorCode(error), URLError::unsupportedURL) << url.toString().toStdString();
        EXPECT_FALSE(error.description().contains(u"secret"_s));
    }
}

TEST_F(Http, RedirectsNeverTakeCredentialsToAnotherOriginNorGoToPlainHttp)
{
    enum class To { sameOrigin, otherOrigin, itself };
    struct Case {
        const char* name;
        bool tls;
        int status;
        QByteArray method;
        To to;
        // Empty means that the redirect is followed; methodThere is then the method the final
        // request must have.
        std::optional<URLError> expected;
        QByteArray methodThere;
    };
    const Case cases[] = {
        {"same origin", false, 302, "GET", To::sameOrigin, {}, "GET"},
        {"a POST kept on the same origin", false, 307, "POST", To::sameOrigin, {}, "POST"},
        {"another origin", false, 301, "GET", To::otherOrigin, {}, "GET"},
        {"another origin, as GET after a POST", false, 303, "POST", To::otherOrigin, {}, "GET"},
        {"a POST kept to another origin", false, 308, "POST", To::otherOrigin, URLError::badServerResponse, {}},
        {"from https to http", true, 302, "GET", To::otherOrigin, URLError::badServerResponse, {}},
        {"without end", false, 302, "GET", To::itself, URLError::httpTooManyRedirects, {}},
    };
    for (const Case& each : cases) {
        // Always plain HTTP, so a redirect here from the TLS origin is a step down from https to
        // http, which must be refused even for a GET.
        LoopbackServer target(echo());
        // The redirect within the origin is a relative path, so it also tests that the client
        // resolves it against the request's URL.
        const QByteArray location = each.to == To::sameOrigin ? "/final"
            : each.to == To::itself                           ? "/start"
                                                              : target.url(u"/final"_s).toEncoded();
        LoopbackServer origin(
            [&](QTcpSocket& socket, const Received& request) {
                if (request.target == "/final")
                    respond(socket, 200, "echo:" + request.body);
                else
                    respond(socket, each.status, {}, "Location: " + location + "\r\n");
            },
            each.tls ? &certificates->issued : nullptr);
        HttpRequest request = requestTo(origin.url(u"/start"_s));
        request.method = each.method;
        if (each.method == "POST")
            request.body = "payload";
        // The first three headers count as credentials and must not leave the origin. X-Client is
        // an ordinary header and must arrive in either case.
        request.setHeader("Authorization", "Bearer secret");
        request.setHeader("X-Tavik-Body", "c2VjcmV0");
        request.setHeader("X-Tavik-Method", "PATCH");
        request.setHeader("X-Client", "tavik");

        if (each.expected) {
            EXPECT_EQ(urlErrorCode(failure(client.send(request, {}))), each.expected) << each.name;
            // A refused redirect must fail before anything reaches the other server, not merely
            // discard its answer.
            EXPECT_TRUE(target.received.isEmpty()) << each.name;
            // The case without end may reach the origin 11 times at most, the first request and
            // ten redirects.
            EXPECT_LE(origin.received.size(), 11) << each.name;
            continue;
        }
        SCOPED_TRACE(each.name);
        const HttpResponse response = run(client.send(request, {}));
        const bool sameOrigin = each.to == To::sameOrigin;
        // value(0) gives an empty request if the target received none, so the checks below fail
        // instead of reading past the list.
        const Received& there = sameOrigin ? origin.received.last() : target.received.value(0);
        EXPECT_EQ(response.status, 200) << each.name;
        EXPECT_EQ(response.url, sameOrigin ? origin.url(u"/final"_s) : target.url(u"/final"_s)) << each.name;
        EXPECT_EQ(there.method, each.methodThere) << each.name;
        // 307 keeps the method and the body, so the payload is echoed. 303 turns the POST into a
        // GET and the body is dropped, which leaves a bare echo.
        EXPECT_EQ(response.body, each.methodThere == "POST" ? "echo:payload" : "echo:") << each.name;
        EXPECT_EQ(there.header("X-Client"), "tavik") << each.name;
        // On the same origin the one server sees both /start and /final; otherwise the second
        // request goes to the target.
        EXPECT_EQ(origin.received.size(), sameOrigin ? 2 : 1) << each.name;
        for (const QByteArray& credential : {"Authorization", "X-Tavik-Body", "X-Tavik-Method"})
            EXPECT_EQ(there.header(credential).has_value(), sameOrigin) << each.name << ' ' << credential.constData();
    }
}

TEST_F(Http, AnEphemeralSessionKeepsNoCookieOfTheSharedOne)
{
    LoopbackServer server([](QTcpSocket& socket, const Received& request) {
        if (request.target == "/sign-in")
            respond(socket, 200, {}, "Set-Cookie: session=abc; Path=/\r\n");
        else
            respond(socket, 200, request.header("Cookie").value_or("none"));
    });
    run(client.send(requestTo(server.url(u"/sign-in"_s)), {}));
    // Shows first that the shared session does send its cookie; without this, the ephemeral
    // session's "none" would prove nothing.
    EXPECT_EQ(run(client.send(requestTo(server.url(u"/who"_s)), {})).body, "session=abc");

    const std::unique_ptr<HttpSession> ephemeral = client.makeEphemeralSession(false);
    EXPECT_EQ(run(ephemeral->send(requestTo(server.url(u"/who"_s)), {})).body, "none");
}

TEST_F(Http, RenewedConnectionsLetTheRequestInFlightFinishAndKeepTheCookies)
{
    // Notes the socket of each request, in order, to tell a reused connection from a new one. The
    // sockets belong to the server and live as long as it does, so equal addresses mean the same
    // connection.
    std::vector<const QTcpSocket*> sockets;
    QTcpSocket* held = nullptr;
    LoopbackServer server([&](QTcpSocket& socket, const Received& request) {
        sockets.push_back(&socket);
        if (request.target == "/sign-in")
            respond(socket, 200, {}, "Set-Cookie: session=abc; Path=/\r\n");
        else if (request.target == "/slow")
            held = &socket;
        else
            respond(socket, 200, request.header("Cookie").value_or("none"));
    });
    run(client.send(requestTo(server.url(u"/sign-in"_s)), {}));

    // The renewal comes while the slow request waits for its answer on the connection that is kept.
    const HttpResponse slow = test::run(client.send(requestTo(server.url(u"/slow"_s)), {}), [&] {
        if (held) {
            // Renewing comes before the answer is written; the other way round, the request could
            // be over and the test would show nothing.
            client.renewConnections();
            // The exchange clears held, so a later run of this callback neither renews nor answers
            // again.
            respond(*std::exchange(held, nullptr), 200, "late");
        }
    });
    EXPECT_EQ(slow.body, "late");
    EXPECT_EQ(run(client.send(requestTo(server.url(u"/who"_s)), {})).body, "session=abc");

    // The three requests are /sign-in, /slow and /who. The first two share a connection, and the
    // last must open its own while still sending the cookie from before the renewal.
    ASSERT_EQ(sockets.size(), 3U);
    EXPECT_EQ(sockets[0], sockets[1]) << "the connection is kept for reuse until it is renewed";
    EXPECT_NE(sockets[1], sockets[2]) << "a renewed session opens a connection of its own";
}

namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    // The marker keeps a missing file apart from an empty one in a failed comparison.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

void write(const QString& path, const QByteArray& data)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        throw std::runtime_error("cannot write a test file");
}

} // namespace

TEST_F(Http, ADownloadTakesTheFilesPlaceWholeAndOwnerOnly)
{
    QByteArray content;
    // Makes 50000 bytes of repeating digits, so a lost or misplaced piece would show in the
    // comparison, which a single repeated character could hide.
    for (int i = 0; i < 50000; ++i)
        content += QByteArray::number(i % 10);
    LoopbackServer server([&](QTcpSocket& socket, const Received&) { respond(socket, 200, content); });
    QTemporaryDir folder;
    const QString destination = folder.filePath(u"update.zip"_s);
    // An older file is already there, so the download has to replace it and not just create a new
    // one.
    write(destination, "old");
    QList<std::pair<qint64, qint64>> progress;

    const HttpResponse response = run(client.download(requestTo(server.url(u"/update.zip"_s)), destination,
        [&](qint64 received, qint64 total) { progress.append({received, total}); }, {}));

    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(contents(destination), content);
    // Qt reports the current user's rights next to the owner's, so the user bits are masked out.
    // What remains must be read and write for the owner, with nothing for group or others.
    EXPECT_EQ(QFileInfo(destination).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
        QFile::ReadOwner | QFile::WriteOwner);
    // Hidden files are listed too, so a temporary file left behind under a dotted name would be
    // noticed.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList {u"update.zip"_s});
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.last(), std::pair(content.size(), content.size()));
    // Pairs compare by their first value first, so this shows that the received count never goes
    // backwards.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
}

TEST_F(Http, AFailedDownloadLeavesTheFolderAsItWas)
{
    enum class Peer { notFound, cutShort, silent };
    struct Case {
        const char* name;
        Peer peer;
        URLError expected;
    };
    // A 404 is an ordinary answer to send() but an error for download(), since its body must not
    // replace the file.
    for (const Case& each : {Case {"not found", Peer::notFound, URLError::badServerResponse},
             Case {"cut short", Peer::cutShort, URLError::networkConnectionLost},
             Case {"cancelled", Peer::silent, URLError::cancelled}}) {
        LoopbackServer server([&](QTcpSocket& socket, const Received&) {
            if (each.peer == Peer::notFound)
                respond(socket, 404, "missing");
            if (each.peer == Peer::cutShort) {
                // Announces 100000 bytes and sends 5000, so the client can tell that the body is
                // incomplete. The disconnect waits until the written bytes are out.
                socket.write("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + QByteArray(5000, 'x'));
                socket.disconnectFromHost();
            }
        });
        QTemporaryDir folder;
        const QString destination = folder.filePath(u"update.zip"_s);
        write(destination, "old");
        std::stop_source stop;

        const Error error = failure(
            client.download(requestTo(server.url(u"/update.zip"_s)), destination, {}, stop.get_token()), &server, [&] {
                // The silent server has read the request by now, so the cancellation meets a
                // download already under way.
                if (each.peer == Peer::silent)
                    stop.request_stop();
            });

        EXPECT_EQ(urlErrorCode(error), each.expected) << each.name;
        EXPECT_EQ(contents(destination), "old") << each.name;
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList {u"update.zip"_s})
            << each.name;
    }
}
