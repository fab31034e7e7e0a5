// The session fixture with what status handling and server switches need besides: latencies, the reports, the
// console lines, a catalogue loaded from a list the test gives, and a stand-in for the connect request that records
// who asked and what link was stored then.
#pragma once

#include "SessionFixture.h"
#include "access/PingManager.h"
#include "support/ConsoleLines.h"
#include "support/FakeConnectProbe.h"
#include "support/FakeSystem.h"
#include "vpn/SessionReports.h"

#include <QJsonArray>

#include <ostream>

// Texts in failure messages as text.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace tavik::test {

inline Server makeServer(const QString& id, const QString& countryCode, const QString& address)
{
    Server s;
    s.id = id;
    s.name = id;
    s.country = countryCode;
    s.countryCode = countryCode;
    s.ipAddress = address;
    s.port = 443;
    s.available = true;
    return s;
}
inline Server makeBypass(const QString& id, const QString& countryCode, const QString& address)
{
    Server s = makeServer(id, countryCode, address);
    s.mobileBypass = true;
    return s;
}
inline QString linkFor(const Server& server, const QString& extra = {})
{
    return QStringLiteral("vless://id@") + server.ipAddress + QStringLiteral(":443?type=xhttp&security=tls&sni=")
        + server.id + QStringLiteral(".tavik.test") + extra + QStringLiteral("#") + server.id;
}

class LiveSessionTest : public SessionTest {
protected:
    // The catalogue as the service sends it, with the measured latencies.
    void loadCatalogue(const QList<Server>& list, const QHash<QString, qint64>& latencies = {})
    {
        QJsonArray servers;
        for (const Server& s : list)
            servers.append(json::encodeObject(s));
        reply(QStringLiteral("/servers/available"),
            QJsonObject {{QStringLiteral("success"), true}, {QStringLiteral("servers"), servers}});
        ASSERT_TRUE(drive(catalogue.refresh()));
        accessCatalogue.list = catalogue.servers();
        accessCatalogue.pings = latencies;
        QVariantMap stored;
        for (auto it = latencies.begin(); it != latencies.end(); ++it)
            stored.insert(it.key(), it.value());
        preferences.set(PingManager::cacheKey, stored);
        preferences.set(PingManager::lastUpdateKey, clock.now());
        pings.loadCachedResults();
    }

    // A saved tunnel configuration, as the start-up load leaves it.
    void configureTunnel(bool onDemand = false)
    {
        TunnelConfiguration configuration;
        configuration.localizedDescription = TunnelController::kDescription;
        configuration.isEnabled = true;
        configuration.isOnDemandEnabled = onDemand;
        if (onDemand)
            configuration.onDemandRules = {OnDemandRule::connectOnAnyInterface};
        tunnel.saved = configuration;
        state.session().tunnelManager = configuration;
    }

    // The system reports the status; the queued handling runs.
    void report(TunnelStatus status)
    {
        tunnel.setStatus(status);
        settle();
    }

    // The stand-in connect request: it records, and takes a moment that a stop ends.
    Task<> connectRequest(QString initiator, std::stop_token stop)
    {
        connects.append(initiator);
        linksAtConnect.append(savedConnectionString(preferences).value_or(QString()));
        bool stopped = false;
        try {
            co_await clock.sleep(connectTakes, stop);
        } catch (const Cancelled&) {
            stopped = true;
        }
        if (stopped) {
            // A chain that is stopped takes a moment to unwind, as one that waits for its tunnel to go down.
            if (connectUnwinds > Duration(0))
                co_await clock.sleep(connectUnwinds);
            throw Cancelled();
        }
        if (connectFailure)
            throw *connectFailure;
        ++connectsCompleted;
    }
    std::function<Task<>(QString, std::stop_token)> connectFunction()
    {
        return [this](QString initiator, std::stop_token stop) { return connectRequest(initiator, stop); };
    }

    // Lets the work nobody awaits go as far as it can without time moving on.
    void settle()
    {
        for (int turn = 0; turn < 20; ++turn) {
            QCoreApplication::processEvents();
            clock.advance(Duration(0));
        }
    }

    QStringList logLines(LogCategory category) const
    {
        QStringList lines;
        for (const LogEntry& entry : log.readEntries())
            if (entry.cat == rawValue(category))
                lines.append(entry.msg);
        return lines;
    }
    QString lastLogLine(LogCategory category) const
    {
        const QStringList lines = logLines(category);
        return lines.isEmpty() ? QString() : lines.last();
    }
    bool hasStoredSession() const { return preferences.date(SessionState::kConnectionStartTime).has_value(); }

    QStringList connects;
    QStringList linksAtConnect;
    int connectsCompleted = 0;
    Duration connectTakes = std::chrono::seconds(1);
    Duration connectUnwinds = std::chrono::milliseconds(0);
    std::optional<Error> connectFailure;

    FakeConnectProbe probe {clock};
    FakeTlsReachability reachability;
    PingManager pings {preferences, state, resolver, probe, clock};
    SessionReports reports {{state, api, preferences, group, identity, pings, bypassPlan, reachability, clock}};
};

} // namespace tavik::test
