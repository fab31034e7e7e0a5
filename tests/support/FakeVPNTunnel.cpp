/*
 * Keeps one saved configuration and plays each start as a chain of timed steps on the clock.
 * start() picks a script and schedules the steps, which change the status through setStatus(),
 * while stop(), drop() and a newer start first call off the steps still pending. Calls are
 * recorded before scripted errors are thrown, so failed ones count too.
 */
#include "support/FakeVPNTunnel.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace tavik::test {

using namespace Qt::StringLiterals;

FakeVPNTunnel::FakeVPNTunnel(Clock& clock)
    : m_clock(clock)
{
    provider = [this](const QByteArray& message) -> std::optional<QByteArray> {
        // The counters are read when the message arrives, so a test can change them between two
        // requests.
        if (message == "getStats")
            return QJsonDocument(QJsonObject {{u"up"_s, QJsonValue(qint64(up))}, {u"down"_s, QJsonValue(qint64(down))}})
                .toJson(QJsonDocument::Compact);
        if (message == "connectivityProbeFailed")
            return QByteArray();
        // A message that is not JSON parses to an empty object, has no action and falls through to
        // no answer.
        if (QJsonDocument::fromJson(message).object().value(u"action"_s).toString() == u"switchServer")
            return QByteArrayLiteral("ok");
        return std::nullopt;
    };
}

Task<QList<TunnelConfiguration>> FakeVPNTunnel::loadAll(std::stop_token)
{
    ++loads;
    if (!loadErrors.empty()) {
        Error error = loadErrors.front();
        loadErrors.pop_front();
        throw error;
    }
    co_return saved ? QList<TunnelConfiguration> {*saved} : QList<TunnelConfiguration> {};
}

Task<> FakeVPNTunnel::save(TunnelConfiguration configuration, std::stop_token)
{
    ++saves;
    if (!saveErrors.empty()) {
        Error error = saveErrors.front();
        saveErrors.pop_front();
        throw error;
    }
    saved = configuration;
    savedConfigurations.append(std::move(configuration));
    co_return;
}

Task<> FakeVPNTunnel::start(QJsonObject options, std::stop_token)
{
    ++starts;
    // Runs before the script is chosen, so the callback can still queue the one this start will
    // use.
    if (onStart)
        onStart();
    startOptions.append(options);
    startedWith.append(saved.value_or(TunnelConfiguration {}));
    Script next = script;
    if (!nextStarts.empty()) {
        next = nextStarts.front();
        // Taken off the queue even if this start then throws.
        nextStarts.pop_front();
    }
    if (next.startError)
        throw *next.startError;
    // Checked after the scripted error, so that one wins when both apply.
    if (!saved)
        throw Error(u"NEVPNErrorDomain"_s, 1, u"The VPN configuration is invalid."_s);
    cancelSteps();
    // start() returns before the status moves. By default it turns connecting after 20 ms and
    // connected 300 ms after that, at 320 ms, since the second step is scheduled from within the
    // first.
    later(next.connectingAfter, [this, next] {
        setStatus(TunnelStatus::connecting);
        if (next.end == Script::End::staysConnecting)
            return;
        later(next.endAfter, [this, next] {
            if (next.end == Script::End::connects) {
                setStatus(TunnelStatus::connected);
            } else {
                // Set before the status changes, so that a listener asking for the reason on the
                // signal gets this one.
                m_lastDisconnectError = next.disconnectError;
                setStatus(TunnelStatus::disconnected);
            }
        });
    });
    co_return;
}

void FakeVPNTunnel::stop()
{
    ++stops;
    cancelSteps();
    // A stop in the gap before connecting has already cancelled the start, so the status stays as
    // it is and no signal is sent.
    if (m_status == TunnelStatus::disconnected || m_status == TunnelStatus::invalid)
        return;
    setStatus(TunnelStatus::disconnecting);
    later(std::chrono::milliseconds(50), [this] { setStatus(TunnelStatus::disconnected); });
}

Task<std::optional<Error>> FakeVPNTunnel::lastDisconnectError(std::stop_token)
{
    co_return m_lastDisconnectError;
}

Task<std::optional<QByteArray>> FakeVPNTunnel::sendProviderMessage(QByteArray message, std::stop_token)
{
    messages.append(message);
    if (refuseMessages)
        throw Error(u"NEVPNErrorDomain"_s, 2, u"The provider is not running."_s);
    co_return provider ? provider(message) : std::nullopt;
}

void FakeVPNTunnel::setStatus(TunnelStatus status)
{
    m_status = status;
    Q_EMIT statusDidChange();
}

void FakeVPNTunnel::drop(std::optional<Error> why)
{
    cancelSteps();
    // Dropping without a reason also clears an earlier error.
    m_lastDisconnectError = std::move(why);
    setStatus(TunnelStatus::disconnected);
}

void FakeVPNTunnel::later(Duration after, std::function<void()> step)
{
    // The handle is kept so that cancelSteps() can call the step off by letting go of it.
    m_steps.push_back(m_clock.schedule(after, std::move(step)));
}

void FakeVPNTunnel::cancelSteps()
{
    m_steps.clear();
}

} // namespace tavik::test
