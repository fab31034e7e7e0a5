/*
 * Answers whether a TLS handshake with a host succeeds over a given kind of link. reachable picks
 * the link and joins the time-out and the caller's stop into one token; handshake resolves the
 * name and walks the addresses; handshakeWith binds a raw socket, has connectSocket connect it,
 * and passes it to a QSslSocket. A failure at one address is a plain false and the next is tried,
 * whereas giving up throws Cancelled through these steps until reachable turns it into false.
 */
#include "platform/linux/SocketTlsReachability.h"

#include "base/Error.h"
#include "platform/linux/PendingConnect.h"
#include "platform/linux/PendingHandshake.h"

#include <QCoroSignal>
#include <QLoggingCategory>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tavik {

Q_LOGGING_CATEGORY(lcReachability, "tavik.reachability")

namespace {

// A socket descriptor that is closed unless it was handed on.
class OwnedDescriptor {
public:
    OwnedDescriptor()
        : m_descriptor(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0))
    {
    }
    ~OwnedDescriptor()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    OwnedDescriptor(const OwnedDescriptor&) = delete;
    OwnedDescriptor& operator=(const OwnedDescriptor&) = delete;

    int get() const { return m_descriptor; }
    int release() { return std::exchange(m_descriptor, -1); }

private:
    int m_descriptor;
};

} // namespace

// One failure may raise both errorOccurred and disconnected, so finish lets a signal through only
// if it can claim the gate.
PendingHandshake::PendingHandshake(QSslSocket& socket)
{
    connect(&socket, &QSslSocket::encrypted, this, [this] { finish(true); });
    connect(&socket, &QAbstractSocket::errorOccurred, this, [this] { finish(false); });
    connect(&socket, &QAbstractSocket::disconnected, this, [this] { finish(false); });
}

void PendingHandshake::finish(bool succeeded)
{
    if (!m_gate.claim())
        return;
    m_succeeded = succeeded;
    Q_EMIT finished();
}

SocketTlsReachability::SocketTlsReachability(
    NameResolver& resolver, Clock& clock, LinkSource links, QSslConfiguration tls)
    : m_resolver(resolver)
    , m_clock(clock)
    , m_links(std::move(links))
    , m_tls(tls)
{
}

Task<bool> SocketTlsReachability::reachable(
    QString host, quint16 port, InterfaceKind over, Duration timeout, std::stop_token stop)
{
    if (host.isEmpty() || stop.stop_requested())
        co_return false;
    const std::optional<QString> link = linkFor(over, m_links());
    if (!link)
        co_return false;
    // The time-out and the caller's stop both end the attempt, at whichever step it has reached.
    std::stop_source giveUp;
    const std::stop_callback onStop(stop, [&giveUp] { giveUp.request_stop(); });
    // One deadline covers the lookup and all the addresses together: of 5 s, a lookup of 1 s and a
    // first address that takes 3 s leave 1 s for the next.
    const auto deadline = m_clock.schedule(timeout, [&giveUp] { giveUp.request_stop(); });
    try {
        // Awaiting here, inside the try, keeps giveUp, onStop and deadline alive until the attempt
        // has ended and lets the catch see its Cancelled.
        co_return co_await handshake(host, port, *link, giveUp.get_token());
    } catch (const Cancelled&) {
        co_return false;
    }
}

Task<bool> SocketTlsReachability::handshake(QString host, quint16 port, QString link, std::stop_token stop)
{
    const QList<QHostAddress> addresses = co_await m_resolver.lookupIPv4(host, stop);
    for (const QHostAddress& address : addresses) {
        if (co_await handshakeWith(address, host, port, link, stop))
            co_return true;
    }
    co_return false;
}

Task<bool> SocketTlsReachability::handshakeWith(
    QHostAddress address, QString host, quint16 port, QString link, std::stop_token stop)
{
    OwnedDescriptor descriptor;
    if (descriptor.get() < 0)
        co_return false;
    const QByteArray name = link.toLocal8Bit();
    if (::setsockopt(descriptor.get(), SOL_SOCKET, SO_BINDTODEVICE, name.constData(), socklen_t(name.size())) != 0) {
        if (errno != EPERM)
            co_return false;
        if (!m_bindingRefusedLogged)
            qCInfo(lcReachability) << "binding to a network interface is not allowed here; TLS checks connect unbound";
        m_bindingRefusedLogged = true;
    }
    // The PendingConnect and its write notifier are gone when this returns, so they no longer
    // watch the descriptor once the QSslSocket takes it over.
    if (!co_await connectSocket(descriptor.get(), address, port, stop))
        co_return false;

    QSslSocket socket;
    socket.setSslConfiguration(m_tls);
    // The QSslSocket is given a descriptor and never a host to connect to, so it has to be told
    // which name the certificate must match.
    socket.setPeerVerifyName(host);
    if (!socket.setSocketDescriptor(descriptor.get(), QAbstractSocket::ConnectedState))
        co_return false;
    // Ownership passes only after the QSslSocket has accepted the descriptor: on a refusal
    // OwnedDescriptor still closes it, and from here on the QSslSocket does, so it is not closed
    // twice.
    descriptor.release();
    PendingHandshake pending(socket);
    // The stop may come from anywhere; the abort runs later on this thread, and not at all once the wait is over.
    const std::stop_callback onStop(
        stop, [&pending] { QMetaObject::invokeMethod(&pending, &PendingHandshake::abort, Qt::QueuedConnection); });
    socket.startClientEncryption();
    if (!pending.isFinished())
        co_await qCoro(&pending, &PendingHandshake::finished);
    // Only the handshake counted, so the connection is dropped at once. A disconnected signal
    // raised by this finds the gate already claimed and leaves the result as it is.
    socket.abort();
    // A false here would send handshake on to the next address; the throw ends the whole walk.
    if (stop.stop_requested())
        throw Cancelled();
    co_return pending.succeeded();
}

Task<bool> SocketTlsReachability::connectSocket(
    int descriptor, QHostAddress address, quint16 port, std::stop_token stop)
{
    if (address.protocol() != QAbstractSocket::IPv4Protocol)
        co_return false;
    sockaddr_in target {};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    target.sin_addr.s_addr = htonl(address.toIPv4Address());
    // The deadline arrives as a stop, so this wait has no timer of its own, unlike the one in
    // connectTime.
    PendingConnect pending(descriptor);
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the socket call takes the generic address form.
    if (::connect(descriptor, reinterpret_cast<const sockaddr*>(&target), sizeof(target)) == 0)
        pending.finishNow(PendingConnect::Outcome::connected, 0);
    else if (errno != EINPROGRESS)
        pending.finishNow(PendingConnect::Outcome::failed, errno);
    const std::stop_callback onStop(
        stop, [&pending] { QMetaObject::invokeMethod(&pending, &PendingConnect::abort, Qt::QueuedConnection); });
    if (!pending.isFinished())
        co_await qCoro(&pending, &PendingConnect::finished);
    if (stop.stop_requested())
        throw Cancelled();
    co_return pending.outcome() == PendingConnect::Outcome::connected;
}

} // namespace tavik
