// One TLS handshake in flight, for SocketTlsReachability: it ends once, when the session is encrypted, when the
// connection fails or closes, or when it is aborted, whichever comes first.
#pragma once

#include "platform/OneShotGate.h"

#include <QObject>
#include <QSslSocket>

namespace tavik {

class PendingHandshake : public QObject {
    Q_OBJECT
public:
    explicit PendingHandshake(QSslSocket& socket);

    void abort() { finish(false); }

    bool isFinished() const { return m_gate.isClaimed(); }
    bool succeeded() const { return m_succeeded; }

Q_SIGNALS:
    void finished();

private:
    void finish(bool succeeded);

    OneShotGate m_gate;
    bool m_succeeded = false;
};

} // namespace tavik
