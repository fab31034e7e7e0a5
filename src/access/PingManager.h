// Latency to each server: the time a TCP connection to it takes to stand, in whole milliseconds (at least 1), kept
// per server id. A probe leaves by the physical link of the current network (cellular or not), never through the
// tunnel, with a 3-second time-out and a second attempt when the first failed or was slow. Results survive restarts
// and count as fresh for 300 seconds.
//
// A run over thousands of servers keeps a bounded number of probes in flight, so that the sockets stay well inside
// the process's descriptor limit; the rest wait their turn in list order. Saves of the results are coalesced.
#pragma once

#include "access/AccessState.h"
#include "base/Clock.h"
#include "base/TaskScope.h"
#include "models/Server.h"
#include "platform/ConnectProbe.h"

#include <QHash>
#include <QObject>

#include <deque>
#include <memory>
#include <optional>

namespace tavik {

class KeyValueStore;
class NameResolver;

class PingManager : public QObject {
    Q_OBJECT
public:
    inline static const QString cacheKey = QStringLiteral("cached_ping_results");
    inline static const QString lastUpdateKey = QStringLiteral("ping_last_update_time");
    static constexpr auto cacheValidity = std::chrono::seconds(300);
    static constexpr auto attemptTimeout = std::chrono::seconds(3);
    // A first time at or above this is measured once more.
    static constexpr qint64 slowMs = 400;
    // How long results that came in gather before they are written together.
    static constexpr auto saveDelay = std::chrono::seconds(1);
    static constexpr int defaultMaximumInFlight = 64;

    PingManager(KeyValueStore& preferences, const AccessState& state, NameResolver& resolver, ConnectProbe& probe,
        Clock& clock, int maximumInFlight = defaultMaximumInFlight, QObject* parent = nullptr);
    ~PingManager() override;
    PingManager(const PingManager&) = delete;
    PingManager& operator=(const PingManager&) = delete;

    const QHash<QString, qint64>& pingResults() const { return m_pingResults; }
    std::optional<qint64> pingResult(const QString& serverId) const;

    // Starts a probe for each server and returns at once; results come in one by one. Without force, a run
    // right after another (fresh results present) probes nothing. Never fails.
    void pingAll(const QList<Server>& servers, bool force);

    // The fastest server: its measured time, else the time the service reported, else last; ties keep the
    // earlier server. None for an empty list.
    std::optional<Server> lowestPingServer(const QList<Server>& servers) const;

    void loadCachedResults();
    void saveCachedResults();
    bool isCacheExpired() const;

    // One attempt: the connect time in milliseconds, at least 1. Throws "PingError" -1 ("bad port") for a port
    // outside 1-65535, and the probe's errors.
    Task<qint64> tcpPing(QString host, qint64 port, InterfaceKind over, std::stop_token stop);

    int probesInFlight() const { return m_inFlight; }

Q_SIGNALS:
    void pingResultChanged(const QString& serverId, qint64 milliseconds);

private:
    struct Probe {
        QString serverId;
        QString host;
        qint64 port = 443;
        InterfaceKind over = InterfaceKind::wifi;
        // Requested when a later run probes the same server again.
        std::shared_ptr<std::stop_source> cancel;
    };

    void startQueuedProbes();
    Task<> pingServer(Probe probe, std::stop_token teardown);
    // A failed attempt is none; a stop of the whole manager still throws.
    Task<std::optional<qint64>> attempt(QString address, Probe probe, std::stop_token teardown);
    void record(const QString& serverId, qint64 milliseconds);

    KeyValueStore& m_preferences;
    const AccessState& m_state;
    NameResolver& m_resolver;
    ConnectProbe& m_probe;
    Clock& m_clock;
    const int m_maximumInFlight;

    QHash<QString, qint64> m_pingResults;
    // The probe started last for each server.
    QHash<QString, std::shared_ptr<std::stop_source>> m_pingTasks;
    QHash<QString, QString> m_resolvedIPs;
    std::deque<Probe> m_queue;
    int m_inFlight = 0;
    bool m_starting = false;
    std::shared_ptr<void> m_pendingSave;
    // Last, so that the probes are cancelled and unwound before anything they touch goes.
    TaskScope m_scope;
};

} // namespace tavik
