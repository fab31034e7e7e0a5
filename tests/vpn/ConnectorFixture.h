// The connector among the session's real collaborators, over fakes: the scriptable tunnel on the virtual clock, the
// API client answering from routes the test sets, a catalogue of one node offered over three protocols and two LTE
// bypass servers, and the subscription's links for all of them.
#pragma once

#include "access/CatalogueAccess.h"
#include "access/CatalogueFixture.h"
#include "access/ServerDisplayNames.h"
#include "access/StoredLink.h"
#include "support/FakeConnectProbe.h"
#include "support/FakeSystem.h"
#include "support/FakeVPNTunnel.h"
#include "vpn/Connector.h"
#include "vpn/ServerSwitcher.h"
#include "vpn/SessionErrors.h"

#include <QJsonArray>
#include <QSignalSpy>

namespace tavik::test {

// The service's answer to the profile request: a user whose subscription has the status.
inline HttpBehaviour profileWith(const QString& status, Duration after = Duration(0))
{
    const QJsonObject user {{u"id"_s, 1}, {u"email"_s, u"user@tavik.test"_s}, {u"subscription_status"_s, status}};
    // With no delay given the answer comes at once. A delay such as 1 s keeps a connect waiting at
    // the profile request, which is how a test gets a second request in.
    return HttpBehaviour::answer(200, jsonText({{u"success"_s, true}, {u"user"_s, user}}), after);
}

// An activation that may take a while to answer, so that a second request can arrive meanwhile.
class PausingActivation : public FakeExtensionActivation {
public:
    explicit PausingActivation(Clock& clock)
        : m_clock(clock)
    {
    }
    // The pause passes on the virtual clock, so the task stays suspended until a test advances
    // time, and the stop token reaches the sleep too. The outcome itself comes from the base
    // class, asked after the pause.
    Task<Outcome> activate(std::stop_token stop) override
    {
        if (pause > Duration(0))
            co_await m_clock.sleep(pause, stop);
        co_return co_await FakeExtensionActivation::activate(stop);
    }
    // Zero skips the sleep altogether, so tests that do not care about the wait need no extra time
    // steps.
    Duration pause {0};

private:
    Clock& m_clock;
};

// Builds the whole connect path anew for each test. The constructor fills the catalogue, the
// cached links and the preferences, so that a test has only to select a server, script the tunnel
// and connect. Requests made on the way go through route(), whose answers the tests change through
// plain members; what happened is read back from the fakes' records and the log.
class ConnectorTest : public CatalogueTest {
protected:
    // The three links below and the catalogue entries de-1, de-1-hy and de-1-grpc share this
    // address. Each link carries its own sni, so a saved configuration tells which link was used.
    static inline const QString nodeHost = QStringLiteral("192.88.99.10");
    static inline const QString hysteriaLink
        = QStringLiteral("hysteria2://secret@192.88.99.10:443?sni=de.tavik.test#DE");
    static inline const QString xhttpLink
        = QStringLiteral("vless://u-1@192.88.99.10:443?type=xhttp&security=tls&sni=x.tavik.test#DE");
    static inline const QString grpcLink
        = QStringLiteral("vless://u-1@192.88.99.10:443?type=grpc&serviceName=g&security=tls&sni=g.tavik.test#DE");
    // A server of no node, over XHTTP only.
    static inline const QString plainLink
        = QStringLiteral("vless://u-1@192.88.99.11:443?type=xhttp&security=tls&sni=nl.tavik.test#NL");
    static QString lteLink(int n)
    {
        return QStringLiteral("vless://u-1@192.88.99.2%1:443?type=xhttp&mode=packet-up&security=tls#LTE %1").arg(n);
    }

    ConnectorTest()
    {
        // Set before the refresh below, which already needs the answers. The handler reads the
        // answer members when a request arrives, so a test may change them at any point.
        http.handler = [this](const HttpRequest& request) { return route(request); };
        // The first three entries share a node and an address and so form one server over three
        // protocols. The entry nl-1 has no node and stands alone.
        answerServers({serverJson(u"de-1"_s, {}, u"de-1"_s, nodeHost),
            serverJson(u"de-1-hy"_s, u"hysteria"_s, u"de-1"_s, nodeHost),
            serverJson(u"de-1-grpc"_s, u"grpc"_s, u"de-1"_s, nodeHost),
            serverJson(u"nl-1"_s, {}, {}, u"192.88.99.11"_s), bypassJson(1), bypassJson(2)});
        answerCountries({u"DE"_s});
        // Steps of zero length let the refresh finish without using up virtual time.
        test::run(catalogue.refresh(), [this] { clock.advance(Duration(0)); });
        // One link for each catalogue entry. The gRPC link is here from the start, but a fallback
        // to it needs offerGrpc() as well.
        state.bookkeeping().cachedSubscriptionLinks
            = {hysteriaLink, xhttpLink, grpcLink, plainLink, lteLink(1), lteLink(2)};
        // Lets a connect pass the subscription gate by default. Tests in which the profile has to
        // decide remove this value first.
        preferences.set(Connector::kCachedSubscriptionStatus, u"active"_s);
        test::run(tunnel.loadOrCreateTunnelManager({}), [this] { clock.advance(Duration(0)); });
        // A start reaches its scripted end after 300 ms, which is three steps of drive().
        system.script.endAfter = std::chrono::milliseconds(300);
    }

    static QJsonObject bypassJson(int n)
    {
        QJsonObject server = serverJson(u"lte-%1"_s.arg(n), {}, {}, u"192.88.99.2%1"_s.arg(n));
        // This flag sets the entry apart from nl-1, which has the same empty transport and node.
        server.insert(u"mobileBypass"_s, true);
        server.insert(u"name"_s, u"LTE %1"_s.arg(n));
        return server;
    }

    // ---- The selection ----

    // The node as the list shows it: first over Hysteria2.
    Server node() const { return visible(u"de-1"_s); }
    Server plain() const { return visible(u"nl-1"_s); }
    Server bypass(int n) const { return visible(u"lte-%1"_s.arg(n)); }
    Server visible(const QString& id) const
    {
        // Read anew at each call, so the result follows a refresh or rebuild, while a copy taken
        // earlier keeps the old transport. An id that is not listed gives a default Server, and a
        // comparison on it fails without a crash.
        const QList<Server>& servers = catalogue.servers();
        const auto found
            = std::find_if(servers.begin(), servers.end(), [&](const Server& each) { return each.id == id; });
        return found == servers.end() ? Server() : *found;
    }
    // Selected with its link stored, as a finished refresh leaves it.
    void select(const Server& server, const std::optional<QString>& link = {})
    {
        // Without a link just the selection changes, and whatever link was stored before stays
        // stored with its old owner.
        state.setConnectedServer(server);
        if (link) {
            // The owner stored with the link and the last configured id must both name the
            // selected server. If either differs, a connect takes the link from the subscription
            // instead of this one.
            storeConnectionString(preferences, *link, std::nullopt, 7, server.id);
            state.bookkeeping().lastConfiguredServerId = server.id;
        }
    }
    // The subscription offers the node's gRPC endpoint: a third protocol to fall back to.
    void offerGrpc() { group.store.set(AccessConfiguration::kGrpcEndpoints, QStringList {nodeHost + u":443"_s}); }

    // ---- Running ----

    // Runs the task with time moving on in steps of 100 ms.
    template <typename T> T drive(Task<T> task)
    {
        // Time moves only while the task is waiting, so waits of several seconds pass without real
        // delay. Tests that must stop in the middle of a connect step the clock themselves.
        return test::run(std::move(task), [this] { clock.advance(std::chrono::milliseconds(100)); }, 60000);
    }
    // The error the task ends with.
    Error failure(Task<> task)
    {
        try {
            drive(std::move(task));
        } catch (const Error& error) {
            return error;
        }
        // Success is recorded as a test failure, and the empty Error returned lets the caller's
        // checks go on.
        ADD_FAILURE() << "the task succeeded";
        return {};
    }
    // An Error from the connect leaves this call, so a test that expects one wraps the task in
    // failure() instead.
    void connect() { drive(connector.connect(Connector::userInitiator)); }
    // Enters past connect(), so that a test can choose the flags, and with a stop token that can
    // never be triggered.
    Task<> attempt(Connector::Flags flags = Connector::Flags::ordinary())
    {
        return connector.connectToSelectedServer(flags, {});
    }

    // ---- What happened ----

    QStringList logged(LogCategory category) const
    {
        QStringList lines;
        for (const LogEntry& entry : log.readEntries())
            if (entry.cat == rawValue(category))
                lines.append(entry.msg);
        return lines;
    }
    QStringList startedInitiators() const
    {
        // One element per start, in order. A start without an initiator appears as an empty
        // string, so the size still equals the number of starts.
        QStringList out;
        for (const QJsonObject& options : system.startOptions)
            out.append(options.value(u"initiator"_s).toString());
        return out;
    }
    int requestsTo(const QString& path) const
    {
        return int(std::count_if(http.sent.begin(), http.sent.end(),
            [&](const HttpRequest& request) { return request.url.path().endsWith(path); }));
    }
    int probeRequests() const
    {
        return int(std::count_if(
            http.sent.begin(), http.sent.end(), [](const HttpRequest& request) { return isProbe(request.url); }));
    }
    // The "ok" of every network observation sent for an LTE bypass server, in order.
    QList<bool> observations() const
    {
        // A request without a readable body counts as false, so a missing "ok" cannot pass for a
        // success.
        QList<bool> out;
        for (const HttpRequest& request : http.sent)
            if (request.url.path().endsWith(u"/user/network/observe"))
                out.append(
                    QJsonDocument::fromJson(request.body.value_or(QByteArray())).object().value(u"ok"_s).toBool());
        return out;
    }
    int providerMessages(const QByteArray& message) const { return int(system.messages.count(message)); }

    // ---- The service and the internet through the tunnel ----

    static bool isProbe(const QUrl& url)
    {
        // Compared by path alone, because the probe asks several hosts. A probe path missing from
        // this list would fall through to the other answers in route() and no longer follow
        // internetThroughTunnel.
        const QString path = url.path();
        return path == u"/generate_204" || path == u"/library/test/success.html" || path == u"/cdn-cgi/trace"
            || path.endsWith(u"/version/check");
    }
    HttpBehaviour route(const HttpRequest& request)
    {
        // Probes are decided before the service's own paths, so turning the internet off makes
        // them time out while profile and catalogue requests are still answered.
        if (isProbe(request.url))
            return internetThroughTunnel ? HttpBehaviour::answer(204) : HttpBehaviour::fail(URLError::timedOut);
        const QString path = request.url.path();
        if (path.endsWith(u"/user/profile"))
            return profileAnswer;
        if (path.endsWith(u"/servers/available"))
            return serversAnswer;
        if (path.endsWith(u"/servers/countries"))
            return countriesAnswer;
        return HttpBehaviour::answer(404, R"({"message":"Not found"})");
    }
    bool internetThroughTunnel = true;
    // Read each time the connector asks; the date it passes is ignored.
    bool appActive = true;
    HttpBehaviour profileAnswer = profileWith(u"active"_s);

    // ---- The session ----

    FakeVPNTunnel system {clock};
    SessionState state {preferences, group, log};
    ServersCache catalogue {api, preferences, group, clock};
    FakeNameResolver resolver;
    FakeConnectProbe connectProbe {clock};
    PingManager pings {preferences, state, resolver, connectProbe, clock};
    CatalogueAccess catalogueAccess {catalogue, pings};
    BypassPlanStore bypassPlan {group, clock};
    AccessConfiguration access {
        {state, api, preferences, group, log, keychain, clock, resolver, catalogueAccess, bypassPlan}};
    SubscriptionCache subscriptionCache {preferences, clock};
    SessionMeter meter {{state, system, api, keychain, subscriptionCache, clock}};
    ProtocolVariants variants {state, catalogue};
    // Must stay above the resolution, which is given the object this pointer holds.
    std::unique_ptr<HttpSession> resolverSession = http.makeEphemeralSession(false);
    AddressResolution resolution {*resolverSession, resolver, u"https://192.88.99.53"_s, u"https://192.88.99.54"_s};
    ServerDisplayNames displayNames {preferences, device, transport, u"https://api.tavik.test/api/v2"_s, clock};
    TunnelController tunnel {{state, meter, system, access, variants, resolution, resolver, identity, displayNames, log,
        clock, u"test.tavik.vpn.PacketTunnel"_s, u"https://api.tavik.test/api/v2"_s}};
    ProviderSignals providerSignals {state, variants, log, clock};
    FakeTlsReachability reachability;
    SessionReports reports {{state, api, preferences, group, identity, pings, bypassPlan, reachability, clock}};
    ConnectivityProbe probe {http, clock,
        {u"https://check1.tavik.test"_s, u"https://check2.tavik.test"_s, u"https://check3.tavik.test"_s,
            u"https://check4.tavik.test"_s},
        u"https://api.tavik.test/api/v2"_s};
    PausingActivation extension {clock};
    FakeApplicationLocation location;
    SystemExtensionActivator activator {extension, location, QStringLiteral("test.tavik.PacketTunnel")};
    Connector connector {{state, tunnel, meter, access, variants, providerSignals, reports, probe, activator, api,
        subscriptionCache, notifications, catalogue, [this](const QDateTime&) { return appActive; }, log, clock}};

    // The spies are in place before a test body runs, so they count from the very first connect.
    QSignalSpy failures {&notifications, &Notifications::vpnConnectionFailed};
    QSignalSpy expired {&notifications, &Notifications::subscriptionExpired};
};

} // namespace tavik::test
