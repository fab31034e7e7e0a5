// The system's VPN service, scripted: a saved configuration in memory, and a tunnel that moves through its
// statuses on the given clock as the script for its next start says. Every call is counted, so that a test can see
// what the session asked of the system.
#pragma once

#include "base/Clock.h"
#include "platform/VPNTunnel.h"

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace tavik::test {

class FakeVPNTunnel : public VPNTunnel {
public:
    // What a started tunnel does.
    struct Script {
        enum class End {
            // Reaches connected and stays.
            connects,
            // Goes down again before connected, with the disconnect error below.
            fails,
            // Stays connecting until stopped.
            staysConnecting,
        };
        End end = End::connects;
        Duration connectingAfter = std::chrono::milliseconds(20);
        Duration endAfter = std::chrono::milliseconds(300);
        std::optional<Error> disconnectError;
        // Thrown by start() at once.
        std::optional<Error> startError;
    };

    explicit FakeVPNTunnel(Clock& clock);

    Task<QList<TunnelConfiguration>> loadAll(std::stop_token stop) override;
    Task<> save(TunnelConfiguration configuration, std::stop_token stop) override;
    TunnelStatus status() const override { return m_status; }
    Task<> start(QJsonObject options, std::stop_token stop) override;
    void stop() override;
    Task<std::optional<Error>> lastDisconnectError(std::stop_token stop) override;
    Task<std::optional<QByteArray>> sendProviderMessage(QByteArray message, std::stop_token stop) override;

    // Changes the status at once and tells it, as the system would.
    void setStatus(TunnelStatus status);
    // The tunnel goes down by itself.
    void drop(std::optional<Error> why = std::nullopt);

    // ---- The script ----
    std::optional<TunnelConfiguration> saved;
    // Thrown by the next loads and saves, one each, in order.
    std::deque<Error> loadErrors;
    std::deque<Error> saveErrors;
    // The next starts take these in order; when none is left, `script`.
    std::deque<Script> nextStarts;
    Script script;
    // Answers provider messages; by default "getStats" gives the counters below and "switchServer" gives "ok".
    std::function<std::optional<QByteArray>(const QByteArray&)> provider;
    bool refuseMessages = false;
    // Called at every start, before anything else, so that a test can check what the start is for.
    std::function<void()> onStart;
    quint64 up = 0;
    quint64 down = 0;

    // ---- What happened ----
    int loads = 0;
    int saves = 0;
    int starts = 0;
    int stops = 0;
    QList<QJsonObject> startOptions;
    // The saved configuration each start found.
    QList<TunnelConfiguration> startedWith;
    QList<TunnelConfiguration> savedConfigurations;
    QList<QByteArray> messages;

private:
    void later(Duration after, std::function<void()> step);
    void cancelSteps();

    Clock& m_clock;
    TunnelStatus m_status = TunnelStatus::disconnected;
    std::optional<Error> m_lastDisconnectError;
    std::vector<std::shared_ptr<void>> m_steps;
};

} // namespace tavik::test
