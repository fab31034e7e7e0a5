// Connect timing on the injected clock: each address answers as scripted, after the time it names, and the fake
// counts how many connects are open at once.
#pragma once

#include "platform/ConnectProbe.h"

#include <QHash>
#include <QList>

namespace tavik::test {

class FakeConnectProbe : public ConnectProbe {
public:
    struct Attempt {
        Duration took {50};
        // Refused after that time; a time beyond the time-out ends as the time-out instead.
        bool refused = false;

        static Attempt connects(qint64 ms) { return {Duration(ms), false}; }
        static Attempt refusedAfter(qint64 ms) { return {Duration(ms), true}; }
    };

    explicit FakeConnectProbe(Clock& clock)
        : m_clock(clock)
    {
    }

    Task<Duration> connectTime(
        QHostAddress address, quint16 port, InterfaceKind over, Duration timeout, std::stop_token stop) override;

    // The attempts of one address, in turn, the last one repeating; an address without a script connects in 50 ms.
    void script(const QString& address, QList<Attempt> attempts) { m_scripts.insert(address, std::move(attempts)); }

    struct Call {
        QString address;
        quint16 port;
        InterfaceKind over;
    };
    QList<Call> calls;
    // Which kinds of link the machine has up; a connect over another kind fails at once, unreachable.
    bool wifiUp = true;
    bool cellularUp = true;
    int open = 0;
    int mostOpen = 0;

private:
    Clock& m_clock;
    QHash<QString, QList<Attempt>> m_scripts;
    QHash<QString, int> m_turns;
};

} // namespace tavik::test
