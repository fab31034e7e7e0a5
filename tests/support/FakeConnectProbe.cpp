/*
 * Plays a connect attempt on the injected clock: the call is recorded, the link checked, the
 * address's next scripted attempt picked, and then its time slept through before it connects, is
 * refused or times out.
 */
#include "support/FakeConnectProbe.h"

#include "base/Error.h"

#include <cerrno>

namespace tavik::test {

using namespace Qt::StringLiterals;

Task<Duration> FakeConnectProbe::connectTime(
    QHostAddress address, quint16 port, InterfaceKind over, Duration timeout, std::stop_token stop)
{
    const QString text = address.toString();
    calls.append({text, port, over});
    // A link that is down fails before the script is read, so the call is recorded but uses up no
    // attempt.
    if (!(over == InterfaceKind::cellular ? cellularUp : wifiUp))
        throw Error(posixErrorDomain, ENETUNREACH, u"Network is unreachable"_s);
    const QList<Attempt> attempts = m_scripts.value(text, {Attempt {}});
    const int turn = m_turns[text]++;
    // With two attempts, turns 0, 1 and 2 pick indexes 0, 1 and 1.
    const Attempt attempt = attempts.at(std::min<qsizetype>(turn, attempts.size() - 1));

    // Ties the open count to scope, so that a refusal, a time-out or a stop lowers it just as a
    // success does.
    struct Open {
        FakeConnectProbe* probe;
        explicit Open(FakeConnectProbe* owner)
            : probe(owner)
        {
            probe->mostOpen = std::max(probe->mostOpen, ++probe->open);
        }
        Open(const Open&) = delete;
        Open& operator=(const Open&) = delete;
        ~Open() { --probe->open; }
    } const connection(this);

    if (attempt.took >= timeout) {
        co_await m_clock.sleep(timeout, stop);
        throw Error(pingTimeoutDomain, -1, u"TCP ping timeout"_s);
    }
    co_await m_clock.sleep(attempt.took, stop);
    if (attempt.refused)
        throw Error(posixErrorDomain, ECONNREFUSED, u"Connection refused"_s);
    co_return attempt.took;
}

} // namespace tavik::test
