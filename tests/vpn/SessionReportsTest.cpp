// What the application tells the service about its sessions: the queued session ends and which of them leave the
// queue, the connection-quality report taken from a link, and the network observation with its restriction probe.
#include "vpn/SessionReports.h"

#include "api/APIClientFixture.h"
#include "api/ServiceRoute.h"
#include "support/ConsoleLines.h"
#include "support/FakeConnectProbe.h"
#include "support/FakeSystem.h"

#include <QJsonArray>

using namespace tavik;
using namespace tavik::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The lines of one logging category while it lives.
class LogCapture {
public:
    explicit LogCapture(QByteArray category)
        : m_category(std::move(category))
    {
        current = this;
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        current = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList lines;

private:
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        if (current && context.category && current->m_category == context.category)
            current->lines.append(message);
    }
    static inline LogCapture* current = nullptr;
    QByteArray m_category;
    QtMessageHandler m_previous = nullptr;
};

struct Received {
    QString path;
    QJsonObject body;
};

class SessionReportsTest : public APIClientTest {
protected:
    SessionReportsTest()
    {
        signIn();
        http.handler = [this](const HttpRequest& request) {
            if (request.url.host() == u"ipinfo.tavik.test"_s) {
                ++ispLookups;
                return isp;
            }
            QString path = request.url.path();
            path.remove(u"/api/v2"_s);
            const Received received {path, QJsonDocument::fromJson(request.body.value_or(QByteArray())).object()};
            sent.append(received);
            if (duringRequest)
                duringRequest(received);
            if (answer)
                return answer(received);
            return path == u"/sessions/end"_s ? HttpBehaviour::answer(200, R"({"success":true,"session":{"id":1}})")
                                              : HttpBehaviour::answer(200, R"({"success":true})");
        };
    }

    // Lets the background work run while the clock moves on.
    void pass(Duration total)
    {
        for (Duration elapsed {0}; elapsed < total; elapsed += 100ms) {
            QCoreApplication::processEvents();
            clock.advance(100ms);
        }
        QCoreApplication::processEvents();
    }
    template <typename T> T drive(Task<T> task)
    {
        return test::run(std::move(task), [this] { clock.advance(100ms); });
    }

    void queue(const QList<PendingSessionEnd>& list) { savePendingSessionEnds(list, &group.store); }
    QList<qint64> queuedIds() const
    {
        QList<qint64> ids;
        for (const PendingSessionEnd& entry : loadPendingSessionEnds(&group.store))
            ids.append(entry.sessionId);
        return ids;
    }
    QList<Received> sentTo(const QString& path) const
    {
        QList<Received> matching;
        for (const Received& each : sent)
            if (each.path == path)
                matching.append(each);
        return matching;
    }

    static Server bypassServer()
    {
        Server server;
        server.id = u"lte-1"_s;
        server.name = u"Moscow LTE"_s;
        server.countryCode = u"RU"_s;
        server.ipAddress = u"192.88.99.60"_s;
        server.mobileBypass = true;
        server.available = true;
        return server;
    }

    QList<Received> sent;
    std::function<HttpBehaviour(const Received&)> answer;
    std::function<void(const Received&)> duringRequest;
    HttpBehaviour isp = HttpBehaviour::answer(200, R"({"country_code":"NL","connection":{"isp":"Example Telecom"}})");
    int ispLookups = 0;

    SessionState session {preferences, group, log};
    FakeNameResolver resolver;
    FakeConnectProbe connectProbe {clock};
    PingManager pings {preferences, session, resolver, connectProbe, clock};
    BypassPlanStore bypassPlan {group, clock};
    FakeTlsReachability reachability;
    SessionReports reports {{session, api, preferences, group, identity, pings, bypassPlan, reachability, clock}};
};

// ---- Session ends ----

TEST_F(SessionReportsTest, AStartWithNothingQueuedPublishesTheDeviceAndSendsNothing)
{
    group.store.set(kPendingSessionEnds, QVariantList {});
    reports.flushPendingSessionEnds();
    EXPECT_EQ(group.store.string(u"session_device_id"_s), identity.currentHWID());
    EXPECT_FALSE(group.store.value(kPendingSessionEnds));
    pass(10s);
    EXPECT_TRUE(sent.isEmpty());
}

TEST_F(SessionReportsTest, TheLegacyKeysAreTakenOverOnce)
{
    struct Case {
        const char* name;
        std::optional<QVariantMap> pending;
        std::optional<qint64> current;
        QList<PendingSessionEnd> expected;
    };
    const QVariantMap seven = PendingSessionEnd {7, 1.5, 2.25}.dictionary();
    for (const auto& [name, pending, current, expected] : {
             Case {"an open session", std::nullopt, 42, {{42, 0, 0}}},
             Case {"an undelivered end", seven, std::nullopt, {{7, 1.5, 2.25}}},
             Case {"the open session is the undelivered one", seven, 7, {{7, 0, 0}}},
             Case {"both, different", seven, 8, {{7, 1.5, 2.25}, {8, 0, 0}}},
             Case {"no session", std::nullopt, 0, {}},
             Case {"a negative session", std::nullopt, -3, {}},
             Case {"an undelivered end without an id", QVariantMap {{u"uploadMb"_s, 1.0}}, std::nullopt, {}},
         }) {
        group.store.remove(kPendingSessionEnds);
        preferences.remove(SessionReports::kLegacyPendingSessionEnd);
        preferences.remove(SessionReports::kLegacyCurrentSessionId);
        if (pending)
            preferences.set(SessionReports::kLegacyPendingSessionEnd, *pending);
        if (current)
            preferences.set(SessionReports::kLegacyCurrentSessionId, *current);
        answer = [](const Received&) { return HttpBehaviour::answer(503); };

        reports.flushPendingSessionEnds();
        EXPECT_EQ(loadPendingSessionEnds(&group.store), expected) << name;
        EXPECT_FALSE(preferences.value(SessionReports::kLegacyPendingSessionEnd)) << name;
        EXPECT_FALSE(preferences.value(SessionReports::kLegacyCurrentSessionId)) << name;
        pass(5s);
    }
}

TEST_F(SessionReportsTest, AnOpenSessionOfAnOlderBuildIsReportedThreeSecondsAfterTheStart)
{
    preferences.set(SessionReports::kLegacyCurrentSessionId, qint64(42));
    reports.flushPendingSessionEnds();
    pass(2900ms);
    EXPECT_TRUE(sent.isEmpty());
    pass(200ms);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().path, u"/sessions/end"_s);
    EXPECT_EQ(sent.first().body,
        (QJsonObject {{u"session_id"_s, 42}, {u"data_uploaded_mb"_s, 0.0}, {u"data_downloaded_mb"_s, 0.0}}));
    EXPECT_EQ(lastRequest().header("Authorization"), "Bearer token-1");
    EXPECT_TRUE(queuedIds().isEmpty());
}

TEST_F(SessionReportsTest, OnlyEndsTheServiceTookOrRefusedForGoodLeaveTheQueue)
{
    struct Case {
        const char* name;
        HttpBehaviour reply;
        bool leaves;
    };
    for (const auto& [name, reply, leaves] : {
             Case {"accepted", HttpBehaviour::answer(200, R"({"success":true,"session":{"id":5}})"), true},
             Case {"invalid", HttpBehaviour::answer(400, R"({"message":"bad"})"), true},
             Case {"unprocessable", HttpBehaviour::answer(422), true},
             Case {"unknown session", HttpBehaviour::answer(404), true},
             Case {"signed out", HttpBehaviour::answer(401), true},
             Case {"forbidden", HttpBehaviour::answer(403), false},
             Case {"too many", HttpBehaviour::answer(429), false},
             Case {"server error", HttpBehaviour::answer(500), false},
             Case {"an unreadable reply", HttpBehaviour::answer(200, "<html>"), false},
             Case {"no network", HttpBehaviour::fail(URLError::notConnectedToInternet), false},
         }) {
        signIn();
        queue({{5, 1, 2}});
        answer = [&reply](const Received&) { return reply; };
        drive(reports.reportPendingSessionEnds(loadPendingSessionEnds(&group.store), {}));
        EXPECT_EQ(queuedIds().isEmpty(), leaves) << name;
    }
    // Without a token nothing can be delivered, and nothing is lost.
    keychain.remove(KeychainManager::kAuthToken);
    queue({{5, 1, 2}});
    drive(reports.reportPendingSessionEnds({{5, 1, 2}}, {}));
    EXPECT_EQ(queuedIds(), QList<qint64> {5});
}

TEST_F(SessionReportsTest, EachEntryIsSentOnceInOrderAndEntriesAddedMeanwhileStay)
{
    queue({{1, 0.5, 1}, {2, 3, 4}, {3, 0, 0}});
    answer = [](const Received& received) {
        return received.body.value(u"session_id"_s).toInteger() == 2
            ? HttpBehaviour::answer(500)
            : HttpBehaviour::answer(200, R"({"success":true,"session":{"id":1}})");
    };
    // Another program of the group queues a session while the first report is on its way.
    duringRequest = [this](const Received& received) {
        if (received.body.value(u"session_id"_s).toInteger() == 1)
            queue(upsertPendingSessionEnd(99, loadPendingSessionEnds(&group.store), 7, 8));
    };
    reports.flushPendingSessionEnds();
    pass(5s);
    QList<qint64> order;
    for (const Received& each : sentTo(u"/sessions/end"_s))
        order.append(each.body.value(u"session_id"_s).toInteger());
    EXPECT_EQ(order, (QList<qint64> {1, 2, 3}));
    EXPECT_EQ(queuedIds(), (QList<qint64> {2, 99}));
}

TEST_F(SessionReportsTest, WithoutTheGroupSuiteTheLegacyEndsWaitUntilDelivered)
{
    group.suiteAvailable = false;
    preferences.set(SessionReports::kLegacyCurrentSessionId, qint64(42));
    preferences.set(SessionReports::kLegacyPendingSessionEnd, PendingSessionEnd {7, 1, 1}.dictionary());
    answer = [](const Received& received) {
        return received.body.value(u"session_id"_s).toInteger() == 7 ? HttpBehaviour::answer(404)
                                                                     : HttpBehaviour::answer(500);
    };
    reports.flushPendingSessionEnds();
    EXPECT_FALSE(group.store.value(u"session_device_id"_s));
    pass(5s);
    EXPECT_EQ(sentTo(u"/sessions/end"_s).size(), 2);
    EXPECT_FALSE(preferences.value(SessionReports::kLegacyPendingSessionEnd)) << "refused for good";
    EXPECT_EQ(preferences.integer(SessionReports::kLegacyCurrentSessionId), 42) << "kept for the next start";

    // The next start has its suite again and takes the end over for good.
    group.suiteAvailable = true;
    answer = nullptr;
    reports.flushPendingSessionEnds();
    EXPECT_FALSE(preferences.value(SessionReports::kLegacyCurrentSessionId));
    pass(5s);
    EXPECT_EQ(sentTo(u"/sessions/end"_s).size(), 3);
    EXPECT_TRUE(queuedIds().isEmpty());
}

// ---- Connection quality ----

TEST_F(SessionReportsTest, TheReportTakesTheLinksParameters)
{
    session.setConnectedServer(bypassServer());
    struct Case {
        QString link;
        // transport, security, sni, fingerprint, flow; none for no report.
        std::optional<QStringList> expected;
    };
    for (const auto& [link, expected] : {
             Case {u"vless://id@h.example:443?type=ws&security=tls&sni=cdn.example"_s,
                 QStringList {u"ws"_s, u"tls"_s, u"cdn.example"_s, u"chrome"_s, QString()}},
             Case {u"vless://id@h.example:443?sni=cdn.example&flow=xtls-rprx-vision&fp=firefox"_s,
                 QStringList {u"tcp"_s, u"reality"_s, u"cdn.example"_s, u"firefox"_s, u"xtls-rprx-vision"_s}},
             Case {u"HY2://secret@h.example:8443/?sni=cdn.example&type=grpc&security=none"_s,
                 QStringList {u"hysteria2"_s, u"tls"_s, u"cdn.example"_s, u"chrome"_s, QString()}},
             Case {u"hysteria2://secret@h.example:8443?sni=a.example&sni=b.example"_s,
                 QStringList {u"hysteria2"_s, u"tls"_s, u"a.example"_s, u"chrome"_s, QString()}},
             Case {u"vless://id@h.example:443?type=ws&sni"_s, std::nullopt},
             Case {u"vless://id@h.example:443?type=ws&sni="_s, std::nullopt},
             Case {u"vless://id@h.example:443?type=ws"_s, std::nullopt},
             Case {u"vless://id@h.example:443"_s, std::nullopt},
         }) {
        sent.clear();
        reports.sendSmartReport(link);
        pass(1s);
        const QList<Received> reported = sentTo(u"/smart/report"_s);
        if (!expected) {
            EXPECT_TRUE(reported.isEmpty()) << link.toStdString();
            continue;
        }
        ASSERT_EQ(reported.size(), 1) << link.toStdString();
        const QJsonObject& body = reported.first().body;
        const QStringList got {body.value(u"transport"_s).toString(), body.value(u"security"_s).toString(),
            body.value(u"sni"_s).toString(), body.value(u"fingerprint"_s).toString(), body.value(u"flow"_s).toString()};
        EXPECT_EQ(got, *expected) << link.toStdString();
        EXPECT_EQ(body.keys().size(), 10);
        EXPECT_EQ(body.value(u"connect_time_ms"_s).toInteger(), 3000);
        EXPECT_EQ(body.value(u"server_id"_s), u"lte-1"_s);
        EXPECT_EQ(body.value(u"server_country"_s), u"RU"_s);
        EXPECT_EQ(body.value(u"isp_name"_s), u"Example Telecom"_s);
        EXPECT_EQ(body.value(u"country_code"_s), u"NL"_s);
    }
    EXPECT_EQ(ispLookups, 1) << "the provider is looked up until its country is known";
}

TEST_F(SessionReportsTest, NoReportWithoutAServerOrAProvidersCountry)
{
    const QString link = u"vless://id@h.example:443?sni=cdn.example"_s;
    reports.sendSmartReport(link);
    pass(1s);
    EXPECT_EQ(ispLookups, 0);

    session.setConnectedServer(bypassServer());
    isp = HttpBehaviour::answer(200, R"({"connection":{"isp":"Example Telecom"}})");
    reports.sendSmartReport(link);
    pass(1s);
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(session.session().cachedIspName, u"Example Telecom"_s);

    // The next connection looks again; an empty name then keeps the one learnt before.
    isp = HttpBehaviour::answer(200, R"({"country_code":"DE","connection":{"isp":""}})");
    reports.sendSmartReport(link);
    pass(1s);
    ASSERT_EQ(sentTo(u"/smart/report"_s).size(), 1);
    EXPECT_EQ(sent.first().body.value(u"isp_name"_s), u"Example Telecom"_s);
    EXPECT_EQ(sent.first().body.value(u"country_code"_s), u"DE"_s);
    EXPECT_EQ(ispLookups, 2);
}

TEST_F(SessionReportsTest, AFailedReportIsAConsoleLine)
{
    session.setConnectedServer(bypassServer());
    answer = [](const Received&) { return HttpBehaviour::answer(500, R"({"message":"down"})"); };
    ConsoleLines console;
    reports.sendSmartReport(u"vless://id@h.example:443?sni=cdn.example"_s);
    pass(1s);
    ASSERT_FALSE(console.lines.isEmpty());
    EXPECT_TRUE(console.lines.last().startsWith(u"⚠️ Smart report failed: "_s)) << console.lines.last().toStdString();
}

// ---- Network observation ----

TEST_F(SessionReportsTest, OnlyLTEBypassServersAreObserved)
{
    Server regular = bypassServer();
    regular.id = u"nl-1"_s;
    regular.name = u"Amsterdam"_s;
    regular.mobileBypass = false;
    Server automatic = bypassServer();
    automatic.id = u"auto-lte"_s;
    session.setOnCellular(true);
    for (const Server& server : {regular, automatic}) {
        drive(reports.observeNetwork(server, true, {}));
        EXPECT_TRUE(sent.isEmpty()) << server.id.toStdString();
    }
    EXPECT_TRUE(reachability.asked.isEmpty());
}

TEST_F(SessionReportsTest, TheObservationCarriesWhatIsKnown)
{
    drive(reports.observeNetwork(bypassServer(), false, {}));
    ASSERT_EQ(sentTo(u"/user/network/observe"_s).size(), 1);
    EXPECT_EQ(sent.last().body,
        (QJsonObject {{u"host_uuid"_s, u"lte-1"_s}, {u"ok"_s, false}, {u"network_type"_s, u"wifi"_s},
            {u"platform"_s, u"mac"_s}}));

    preferences.set(PingManager::cacheKey, QVariantMap {{u"lte-1"_s, qint64(87)}});
    pings.loadCachedResults();
    bypassPlan.save({u"lte-1"_s}, u"MegaFon"_s);
    session.setOnCellular(true);
    group.store.set(SessionReports::kProbeWhitelisted, u"allowed.example"_s);
    group.store.set(SessionReports::kProbeNeutral, u"neutral.example"_s);
    reachability.hosts = {{u"allowed.example"_s, true}};
    drive(reports.observeNetwork(bypassServer(), true, {}));
    EXPECT_EQ(sent.last().body,
        (QJsonObject {{u"host_uuid"_s, u"lte-1"_s}, {u"ok"_s, true}, {u"network_type"_s, u"cellular"_s},
            {u"platform"_s, u"mac"_s}, {u"carrier"_s, u"MegaFon"_s}, {u"latency_ms"_s, 87}, {u"restricted"_s, true}}));

    // A refused observation changes nothing for the caller.
    answer = [](const Received&) { return HttpBehaviour::answer(500); };
    EXPECT_NO_THROW(drive(reports.observeNetwork(bypassServer(), true, {})));
}

TEST_F(SessionReportsTest, TheRestrictionVerdictComesFromTheTwoHosts)
{
    group.store.set(SessionReports::kProbeWhitelisted, u"allowed.example"_s);
    group.store.set(SessionReports::kProbeNeutral, u"neutral.example"_s);
    session.setOnCellular(true);
    struct Case {
        bool whitelisted;
        bool neutral;
        std::optional<bool> restricted;
        QString verdict;
    };
    for (const auto& [whitelisted, neutral, restricted, verdict] : {
             Case {true, true, false, u"clear"_s},
             Case {true, false, true, u"restricted"_s},
             Case {false, true, std::nullopt, u"weakSignal"_s},
             Case {false, false, std::nullopt, u"weakSignal"_s},
         }) {
        reachability.hosts = {{u"allowed.example"_s, whitelisted}, {u"neutral.example"_s, neutral}};
        reachability.asked.clear();
        LogCapture systemLog("test.tavik.restriction");
        EXPECT_EQ(drive(reports.runRestrictionProbe({})), restricted) << verdict.toStdString();
        EXPECT_EQ(systemLog.lines, QStringList {u"Restriction probe: "_s + verdict});
        EXPECT_EQ(reachability.asked, (QStringList {u"allowed.example"_s, u"neutral.example"_s}));
    }
}

TEST_F(SessionReportsTest, NoProbeOffCellularOrWithoutBothHosts)
{
    struct Case {
        const char* name;
        bool cellular;
        std::optional<QString> whitelisted;
        std::optional<QString> neutral;
    };
    for (const auto& [name, cellular, whitelisted, neutral] : {
             Case {"on Wi-Fi", false, u"allowed.example"_s, u"neutral.example"_s},
             Case {"no whitelisted host", true, std::nullopt, u"neutral.example"_s},
             Case {"an empty neutral host", true, u"allowed.example"_s, u""_s},
         }) {
        session.setOnCellular(cellular);
        group.store.remove(SessionReports::kProbeWhitelisted);
        group.store.remove(SessionReports::kProbeNeutral);
        if (whitelisted)
            group.store.set(SessionReports::kProbeWhitelisted, *whitelisted);
        if (neutral)
            group.store.set(SessionReports::kProbeNeutral, *neutral);
        EXPECT_EQ(drive(reports.runRestrictionProbe({})), std::nullopt) << name;
        drive(reports.observeNetwork(bypassServer(), true, {}));
        EXPECT_FALSE(sent.last().body.contains(u"restricted"_s)) << name;
    }
    EXPECT_TRUE(reachability.asked.isEmpty());
}

// Reachability that answers only after a delay on the clock, and over which interface and port it was asked.
class SlowReachability : public TlsReachability {
public:
    explicit SlowReachability(Clock& clock)
        : m_clock(clock)
    {
    }
    Task<bool> reachable(
        QString host, quint16 port, InterfaceKind over, Duration timeout, std::stop_token stop) override
    {
        asked.append(host);
        EXPECT_EQ(port, 443);
        EXPECT_EQ(over, InterfaceKind::cellular);
        EXPECT_EQ(timeout, SessionReports::restrictionProbeTimeout);
        co_return co_await m_clock.sleepUnlessStopped(timeout, stop);
    }
    QStringList asked;

private:
    Clock& m_clock;
};

TEST_F(SessionReportsTest, TheTwoHandshakesRunAtOnceOverCellular)
{
    SlowReachability slow(clock);
    SessionReports probing {{session, api, preferences, group, identity, pings, bypassPlan, slow, clock}};
    const Duration began = clock.steady();
    Task<std::optional<bool>> probe = probing.probeCellularRestriction(u"allowed.example"_s, u"neutral.example"_s, {});
    EXPECT_EQ(slow.asked.size(), 2) << "both asked before either answered";
    EXPECT_EQ(drive(std::move(probe)), std::optional<bool>(true));
    EXPECT_LT(clock.steady() - began, 2 * SessionReports::restrictionProbeTimeout);
}

// ---- Against the stand-in service ----

class SessionReportsAgainstService : public SessionReportsTest {
protected:
    SessionReportsAgainstService()
    {
        keychain.remove(KeychainManager::kAuthToken);
        http.handler = routeTo(service);
        const QString email = u"reports@tavik.test"_s;
        APIClient::Call registration = APIClient::post(u"/auth/register"_s,
            {{u"email"_s, email}, {u"password"_s, u"correct horse 42"_s}, {u"device_id"_s, identity.currentHWID()}});
        registration.requiresAuth = false;
        drive(api.request<AuthResponse>(registration));
        drive(api.verifyEmail(email, service.lastCodeFor(email).value_or(QString())));
    }

    sandbox::AccountService service {clock};
};

TEST_F(SessionReportsAgainstService, TheServiceTakesEveryReport)
{
    queue({{11, 1.5, 20}, {12, 0, 0}});
    reports.flushPendingSessionEnds();
    pass(5s);
    EXPECT_EQ(service.requestCount({"POST", u"/sessions/end"_s}), 2);
    EXPECT_TRUE(queuedIds().isEmpty()) << "the service's reply is understood";

    session.setConnectedServer(bypassServer());
    reports.sendSmartReport(u"vless://id@h.example:443?sni=cdn.example"_s);
    pass(1s);
    EXPECT_EQ(service.requestCount({"POST", u"/smart/report"_s}), 1);

    drive(reports.observeNetwork(bypassServer(), true, {}));
    EXPECT_EQ(service.requestCount({"POST", u"/user/network/observe"_s}), 1);
}

} // namespace
