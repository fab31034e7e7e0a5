// The tunnel service's lines as the application reads them: the replies to its requests and the events in between,
// from a service that may say anything. The target plays the service on a real socket; each request is answered
// with the next payload, given the request's id when it is an object, and a line of garbage is followed by a
// refusal so that the request still ends. Whatever the lines say, every request ends, nothing crashes, and the
// status the application publishes is one of its own.
#include "FuzzInput.h"
#include "base/Clock.h"
#include "platform/linux/SocketVPNTunnel.h"
#include "platform/linux/TunnelClient.h"
#include "support/RunTask.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

using namespace tavik;
using namespace Qt::StringLiterals;

namespace {

class HostileService {
public:
    explicit HostileService(QList<QByteArray> payloads)
        : m_payloads(std::move(payloads))
    {
        if (!m_server.listen(path))
            fuzz::fail("the service's socket cannot listen");
        QObject::connect(&m_server, &QLocalServer::newConnection, [this] {
            while (QLocalSocket* peer = m_server.nextPendingConnection()) {
                m_peer.reset(peer);
                QObject::connect(peer, &QLocalSocket::readyRead, [this] { answer(); });
            }
        });
    }

    QTemporaryDir folder;
    QString path = folder.filePath(u"tunnel.sock"_s);

private:
    void answer()
    {
        while (m_peer && m_peer->canReadLine()) {
            const QJsonObject request = QJsonDocument::fromJson(m_peer->readLine()).object();
            const QJsonValue id = request.value(u"id"_s);
            const QByteArray payload = m_payloads.value(m_next++ % std::max<qsizetype>(1, m_payloads.size()));
            QJsonObject reply = QJsonDocument::fromJson(payload).object();
            if (!reply.isEmpty()) {
                if (!reply.contains(u"event"_s))
                    reply.insert(u"id"_s, id);
                m_peer->write(QJsonDocument(reply).toJson(QJsonDocument::Compact) + '\n');
            } else {
                m_peer->write(payload + '\n');
            }
            // Whatever came before, this request gets its answer.
            const QJsonObject refusal {{u"id"_s, id}, {u"ok"_s, false},
                {u"error"_s, QJsonObject {{u"domain"_s, u"TavikVPN"_s}, {u"code"_s, 1}, {u"description"_s, u"no"_s}}}};
            m_peer->write(QJsonDocument(refusal).toJson(QJsonDocument::Compact) + '\n');
            m_peer->flush();
        }
    }

    QList<QByteArray> m_payloads;
    qsizetype m_next = 0;
    QLocalServer m_server;
    std::unique_ptr<QLocalSocket> m_peer;
};

TunnelConfiguration configuration()
{
    TunnelConfiguration made;
    made.localizedDescription = u"Tavik VPN"_s;
    made.isEnabled = true;
    made.providerBundleIdentifier = u"test.tavik.vpn.tunnel"_s;
    made.serverAddress = u"192.88.99.7"_s;
    made.providerConfiguration = {{u"connection_string"_s, u"vless://id@192.88.99.7:443"_s}};
    return made;
}

// Runs one request to its end; one that the service has answered and that still does not end is a hang.
template <typename T> void await(Task<T> task)
{
    try {
        test::run(std::move(task), {}, 3000);
    } catch (const std::runtime_error&) {
        fuzz::fail("a request that the service answered never ended");
    } catch (const Error&) {
    }
}

void converse(fuzz::Input input)
{
    QList<int> actions;
    for (int count = 1 + input.choice(8); count > 0; --count)
        actions.append(input.choice(5));
    const QList<QByteArray> payloads = input.sequence(8);
    HostileService service(payloads);
    SystemClock clock;
    TunnelClient client(service.path, clock);
    SocketVPNTunnel tunnel(client);
    client.open();
    const QDeadlineTimer connected(3000);
    while (!client.isConnected() && !connected.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!client.isConnected())
        fuzz::fail("the client never connected");
    for (const int action : actions) {
        switch (action) {
        case 0:
            await(tunnel.loadAll({}));
            break;
        case 1:
            await(tunnel.save(configuration(), {}));
            break;
        case 2:
            await(tunnel.start({{u"initiator"_s, u"user"_s}}, {}));
            break;
        case 3:
            await(tunnel.lastDisconnectError({}));
            break;
        default:
            await(tunnel.sendProviderMessage("getStats", {}));
            break;
        }
        const TunnelStatus status = tunnel.status();
        if (int(status) < int(TunnelStatus::invalid) || int(status) > int(TunnelStatus::disconnecting))
            fuzz::fail("the published status is none of the tunnel's");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::ensureApplication();
    converse(fuzz::Input(data, size));
    fuzz::settle();
    return 0;
}
