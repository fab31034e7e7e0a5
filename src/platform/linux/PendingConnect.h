// One connect in flight, for SocketConnectProbe: it ends once, when the socket becomes writable (connected or
// failed), when the time-out passes or when it is aborted, whichever comes first.
#pragma once

#include "platform/OneShotGate.h"

#include <QObject>
#include <QSocketNotifier>

namespace tavik {

class PendingConnect : public QObject {
    Q_OBJECT
public:
    enum class Outcome { pending, connected, failed, timedOut, aborted };

    explicit PendingConnect(int descriptor);

    void timeOut() { finish(Outcome::timedOut, 0); }
    void abort() { finish(Outcome::aborted, 0); }
    // Connected at once, or refused at once, before any wait.
    void finishNow(Outcome outcome, int error) { finish(outcome, error); }

    bool isFinished() const { return m_gate.isClaimed(); }
    Outcome outcome() const { return m_outcome; }
    // The errno of a failed connect.
    int error() const { return m_error; }

Q_SIGNALS:
    void finished();

private:
    void writable();
    void finish(Outcome outcome, int error);

    int m_descriptor;
    QSocketNotifier m_notifier;
    OneShotGate m_gate;
    Outcome m_outcome = Outcome::pending;
    int m_error = 0;
};

} // namespace tavik
