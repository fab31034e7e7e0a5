/*
 * Measures a TCP connect by suspending a coroutine until a non-blocking socket reports how its
 * connect ended. connectTime picks a link, binds and connects the socket, then waits on a
 * PendingConnect, which the write notifier, the timer, a stop or an immediate result of connect
 * can end. The outcome recorded there becomes a duration, an error or Cancelled. The list of links
 * and the flag for a refused binding last from one connect to the next.
 */
#include "platform/linux/SocketConnectProbe.h"

#include "base/Error.h"
#include "platform/linux/PendingConnect.h"

#include <QCoroSignal>
#include <QLoggingCategory>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tavik {

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcProbe, "tavik.probe")

namespace {

Error posixError(int code)
{
    return {posixErrorDomain, code, QString::fromLocal8Bit(std::strerror(code))};
}

// Closes the socket however connectTime ends, by return or by throw. Copies are barred, since a
// second close could hit a number that the kernel has given out again.
class Descriptor {
public:
    explicit Descriptor(int descriptor)
        : m_descriptor(descriptor)
    {
    }
    ~Descriptor()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_descriptor; }

private:
    int m_descriptor;
};

} // namespace

PendingConnect::PendingConnect(int descriptor)
    : m_descriptor(descriptor)
    , m_notifier(descriptor, QSocketNotifier::Write)
{
    connect(&m_notifier, &QSocketNotifier::activated, this, &PendingConnect::writable);
}

// A non-blocking connect makes the socket writable whether it succeeded or failed, so SO_ERROR
// tells which: 0 means connected, while a refused connect yields ECONNREFUSED.
void PendingConnect::writable()
{
    int error = 0;
    socklen_t length = sizeof(error);
    if (::getsockopt(m_descriptor, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        error = errno;
    finish(error == 0 ? Outcome::connected : Outcome::failed, error);
}

void PendingConnect::finish(Outcome outcome, int error)
{
    if (!m_gate.claim())
        return;
    // A connected socket stays writable, so the notifier would otherwise fire again and again.
    // Outcome and error are set before the signal, because the waiting coroutine reads them when
    // it resumes.
    m_notifier.setEnabled(false);
    m_outcome = outcome;
    m_error = error;
    Q_EMIT finished();
}

SocketConnectProbe::SocketConnectProbe(Clock& clock, LinkSource links, Notice notice)
    : m_clock(clock)
    , m_links(std::move(links))
    , m_notice(std::move(notice))
{
}

const QList<NetworkLink>& SocketConnectProbe::links()
{
    // With a validity of 5 seconds, a list read at 10 s still answers at 14.9 s and is read anew
    // at 15 s. The time is noted after the source returns, so one that throws is asked again next
    // time.
    const Duration now = m_clock.steady();
    if (!m_linksReadAt || now - *m_linksReadAt >= linksValidity) {
        m_knownLinks = m_links();
        m_linksReadAt = now;
    }
    return m_knownLinks;
}

Task<Duration> SocketConnectProbe::connectTime(
    QHostAddress address, quint16 port, InterfaceKind over, Duration timeout, std::stop_token stop)
{
    if (stop.stop_requested())
        throw Cancelled();
    if (address.protocol() != QAbstractSocket::IPv4Protocol)
        throw posixError(EAFNOSUPPORT);
    const auto link = linkFor(over, links());
    if (!link)
        throw posixError(ENETUNREACH);

    const Descriptor socket(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (socket.get() < 0)
        throw posixError(errno);
    const QByteArray name = link->toLocal8Bit();
    if (::setsockopt(socket.get(), SOL_SOCKET, SO_BINDTODEVICE, name.constData(), socklen_t(name.size())) != 0) {
        // Only EPERM is tolerated; any other errno, such as ENODEV for an interface that is gone,
        // ends the attempt.
        if (errno != EPERM)
            throw posixError(errno);
        if (!m_bindingRefusedLogged) {
            const QString line
                = u"Pings may not bind to %1 here: they connect unbound, over the system's routes"_s.arg(*link);
            qCInfo(lcProbe).noquote() << line;
            if (m_notice)
                m_notice(line);
        }
        m_bindingRefusedLogged = true;
    }

    sockaddr_in target {};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    target.sin_addr.s_addr = htonl(address.toIPv4Address());
    // The notifier watches from here on, but no event is delivered before the coroutine suspends,
    // and connect has been called by then.
    PendingConnect pending(socket.get());
    const Duration start = m_clock.steady();
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the socket call takes the generic address form.
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&target), sizeof(target)) == 0)
        pending.finishNow(PendingConnect::Outcome::connected, 0);
    else if (errno != EINPROGRESS)
        pending.finishNow(PendingConnect::Outcome::failed, errno);

    const auto timer = m_clock.schedule(timeout, [&pending] { pending.timeOut(); });
    // The stop may come from anywhere; the abort runs later on this thread, and not at all once the wait is over.
    const std::stop_callback onStop(
        stop, [&pending] { QMetaObject::invokeMethod(&pending, &PendingConnect::abort, Qt::QueuedConnection); });
    // An ending that came before the wait would not be signalled a second time, so it is looked
    // for first.
    if (!pending.isFinished())
        co_await qCoro(&pending, &PendingConnect::finished);

    switch (pending.outcome()) {
    case PendingConnect::Outcome::connected:
        co_return m_clock.steady() - start;
    case PendingConnect::Outcome::failed:
        throw posixError(pending.error());
    case PendingConnect::Outcome::timedOut:
        throw Error(pingTimeoutDomain, -1, u"TCP ping timeout"_s);
    case PendingConnect::Outcome::aborted:
    case PendingConnect::Outcome::pending:
        break;
    }
    throw Cancelled();
}

} // namespace tavik
