// TLS reachability against TLS servers on loopback, which stands in for the machine's one wired link.
#include "platform/linux/SocketTlsReachability.h"

#include "support/Fakes.h"
#include "support/RunTask.h"
#include "support/TestCertificates.h"

#include <QSslServer>
#include <QTcpServer>

#include <gtest/gtest.h>

using namespace tavik;
using namespace tavik::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString host = u"reach.test"_s;

// Describes loopback as a usable hardware link of the Ethernet class. A check over Wi-Fi therefore
// finds a link, while one over cellular finds none.
QList<NetworkLink> loopbackAsWired()
{
    NetworkLink wired;
    wired.name = u"lo"_s;
    wired.usable = true;
    wired.ethernetClass = true;
    wired.hardware = true;
    return {wired};
}

// A TLS server on 127.0.0.1 that completes every handshake with the identity it is given.
class TlsServer {
public:
    explicit TlsServer(const Identity& identity)
    {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(identity.certificate);
        tls.setPrivateKey(identity.key);
        // The server asks the client for no certificate; only the client's check of the server is
        // under test.
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_server.setSslConfiguration(tls);
        // No port is given, so the system picks a free one and several servers can run side by
        // side. A constructor cannot use the ASSERT macros, hence the exception.
        if (!m_server.listen(QHostAddress::LocalHost))
            throw std::runtime_error("cannot listen on loopback");
    }
    quint16 port() const { return m_server.serverPort(); }

private:
    QSslServer m_server;
};

class Reachability : public testing::Test {
protected:
    Reachability()
    {
        resolver.answers.insert(host, {QHostAddress::LocalHost});
        // Resolves to the same address as the first host, but the certificates are made for that
        // one only, so nothing but the name check can fail.
        resolver.answers.insert(u"other.test"_s, {QHostAddress::LocalHost});
        // Replaces the system's authorities, so the result does not depend on what the machine
        // trusts.
        tls.setCaCertificates({certificates.authority});
    }

    // Runs one check to its end and returns its answer. The time-out of 2500 ms is counted on the
    // virtual clock, so it passes only when a test advances that clock, which the step function
    // can do while the check is under way.
    bool reachable(const QString& to, quint16 port, InterfaceKind over = InterfaceKind::wifi,
        std::function<void()> step = {}, std::stop_token stop = {})
    {
        SocketTlsReachability reachability(resolver, clock, loopbackAsWired, tls);
        return run(reachability.reachable(to, port, over, 2500ms, std::move(stop)), step);
    }

    Certificates certificates = makeCertificates({host});
    FakeNameResolver resolver;
    VirtualClock clock;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
};

TEST_F(Reachability, IsTrueWhenTheHandshakeWithTheHostCompletes)
{
    TlsServer server(certificates.issued);
    EXPECT_TRUE(reachable(host, server.port()));
    // The host is looked up once, and no other name is asked for.
    EXPECT_EQ(resolver.asked, QStringList {host});
}

TEST_F(Reachability, IsFalseForEveryWayTheHandshakeCannotComplete)
{
    TlsServer issued(certificates.issued);
    TlsServer selfSigned(certificates.selfSigned);
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    // Listening and then closing yields a port on which nothing listens. The number must be read
    // before the close, since a closed server reports port 0.
    const quint16 refusing = closed.serverPort();
    closed.close();
    struct Case {
        const char* what;
        QString host;
        quint16 port;
        InterfaceKind over;
    };
    // Each case breaks one condition of the successful check above and keeps the others, so a
    // false answer has a single cause.
    for (const auto& [what, to, port, over] : {
             Case {"an empty host", {}, issued.port(), InterfaceKind::wifi},
             Case {"no link of the kind", host, issued.port(), InterfaceKind::cellular},
             Case {"a host that does not resolve", u"nowhere.test"_s, issued.port(), InterfaceKind::wifi},
             Case {"a refused connection", host, refusing, InterfaceKind::wifi},
             Case {"a certificate of no trusted authority", host, selfSigned.port(), InterfaceKind::wifi},
             Case {"a certificate for another host", u"other.test"_s, issued.port(), InterfaceKind::wifi},
         }) {
        SCOPED_TRACE(what);
        EXPECT_FALSE(reachable(to, port, over));
    }
}

TEST_F(Reachability, IsFalseWhenTheServerStaysSilentUntilTheTimeOutOrTheStop)
{
    // It takes the connection and never answers the handshake.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    int turns = 0;
    EXPECT_FALSE(reachable(host, silent.serverPort(), InterfaceKind::wifi, [&] {
        // Twenty turns let the check get under way before the clock jumps by the whole time-out at
        // once.
        if (++turns == 20)
            clock.advance(2500ms);
    }));

    std::stop_source stop;
    // The clock stands still in this second run, so only the stop request can end the check.
    turns = 0;
    EXPECT_FALSE(reachable(
        host, silent.serverPort(), InterfaceKind::wifi,
        [&] {
            if (++turns == 20)
                stop.request_stop();
        },
        stop.get_token()));
    // Neither ending may leave a timer waiting on the clock, not even the stop, which comes before
    // the time-out has passed.
    EXPECT_EQ(clock.pendingSleepers(), 0);
}

} // namespace
