// The application's end of the tunnel service's socket: requests with ids, each matched with its reply, and the
// service's status events. When the service goes away the client says so, fails what was waiting, and connects
// again by itself, so that a restarted service is picked up.
#pragma once

#include "base/Clock.h"

#include <QJsonObject>
#include <QLocalSocket>
#include <QObject>

#include <map>
#include <memory>
#include <optional>
#include <stop_token>

namespace tavik {

class TunnelClient : public QObject {
    Q_OBJECT

public:
    // The domain of the client's own failures: the service is not there, went away before replying, or replied
    // with what cannot be read.
    static constexpr QStringView errorDomain = u"TavikTunnelClient";
    enum Code : qint64 { serviceUnavailable = 1, noReply = 2, unreadableReply = 3 };

    TunnelClient(QString socketPath, Clock& clock, Duration retryAfter = std::chrono::seconds(1));
    ~TunnelClient() override;

    // Connects now and keeps reconnecting whenever the connection ends.
    void open();
    bool isConnected() const { return m_socket.state() == QLocalSocket::ConnectedState; }

    // Sends {"op": op, ...members} with a fresh id and gives the reply. A refusal by the service is thrown as its
    // Error (domain, code, description); so is the client's own failure.
    Task<QJsonObject> request(QString op, QJsonObject members, std::stop_token stop);

Q_SIGNALS:
    // A status event: "status" in lower case, and "lastDisconnectError" when the service keeps one.
    void statusEvent(const QJsonObject& event);
    // A cross-process notification that the service posted: {"event": "notification", "name": name}.
    void notificationPosted(const QString& name);
    void connectionChanged(bool connected);

private:
    void connectNow();
    void readLines();
    void lost();
    // Queued: a request goes on after the socket's signal has been handled, never inside it, and in the order of
    // the replies.
    void wake(const std::shared_ptr<std::stop_source>& waiter);

    QString m_path;
    Clock& m_clock;
    Duration m_retryAfter;
    QLocalSocket m_socket;
    QByteArray m_buffer;
    qint64 m_nextId = 1;
    // The requests under way by id: the reply once it came, none while still outstanding, and what wakes the
    // request's wait.
    struct Pending {
        std::optional<QJsonObject> reply;
        std::shared_ptr<std::stop_source> waiter = std::make_shared<std::stop_source>();
    };
    std::map<qint64, Pending> m_pending;
    std::shared_ptr<void> m_retry;
    bool m_open = false;
};

} // namespace tavik
