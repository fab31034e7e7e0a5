/*
 * Sends the service three kinds of report: ends of sessions still pending, the quality of a
 * connection, and how a bypass server fared on the current network. Pending ends are merged from
 * the group's shared store and the older preference keys into one list, which is stored before a
 * background task sends it; an entry is forgotten once it is delivered or finally refused. The
 * quality report takes its parameters from the server's link and adds the network provider, looked
 * up when its country is not yet known. The observation may first probe two hosts over cellular.
 * An API error in any of them goes no further than this class.
 */
#include "vpn/SessionReports.h"

#include "BuildSettings.h"
#include "base/Console.h"

#include <QJsonObject>
#include <QLoggingCategory>
#include <QUrl>
#include <QUrlQuery>

namespace tavik {

using namespace Qt::StringLiterals;

namespace {

const QString kSessionDeviceId = u"session_device_id"_s;
// Sent with every quality report as the connect time; a fixed figure, not a measurement.
constexpr qint64 reportedConnectTimeMs = 3000;

// The system log of the restriction probe.
const QLoggingCategory& restrictionLog()
{
    // The category keeps only a pointer to its name, so the bytes must live as long as it does:
    // both are static, the name first.
    static const QByteArray name = (settings::reverseDomain + u".restriction"_s).toUtf8();
    static const QLoggingCategory category(name.constData());
    return category;
}

// The value of the first query item of exactly that name; empty when there is none or it has no value.
QString firstValue(const QList<std::pair<QString, QString>>& items, const QString& name)
{
    for (const auto& [key, value] : items)
        if (key == name)
            return value;
    return {};
}

// Tells refusals that sending the same report again would not change from failures worth another
// try. The default covers every other kind, so a new kind of error keeps the entry stored.
bool refusedForGood(const APIError& error)
{
    switch (error.kind()) {
    case APIError::Kind::validationError:
    case APIError::Kind::unauthorized:
    case APIError::Kind::notFound:
        return true;
    default:
        return false;
    }
}

} // namespace

SessionReports::SessionReports(Services services)
    : m_state(services.state)
    , m_api(services.api)
    , m_preferences(services.preferences)
    , m_appGroup(services.appGroup)
    , m_deviceIdentity(services.deviceIdentity)
    , m_pings(services.pings)
    , m_bypassPlan(services.bypassPlan)
    , m_reachability(services.reachability)
    , m_clock(services.clock)
{
}

// ---- Session ends ----

void SessionReports::flushPendingSessionEnds()
{
    KeyValueStore* suite = m_appGroup.suite();
    if (suite)
        suite->set(kSessionDeviceId, m_deviceIdentity.currentHWID());

    QList<PendingSessionEnd> list = loadPendingSessionEnds(suite);
    // An older entry that cannot be read adds nothing to the list, yet its key is removed below
    // when the suite is there.
    if (const std::optional<QVariantMap> legacy = m_preferences.map(kLegacyPendingSessionEnd))
        if (const std::optional<PendingSessionEnd> entry = PendingSessionEnd::fromDictionary(*legacy))
            list = upsertPendingSessionEnd(entry->sessionId, list, entry->uploadMb, entry->downloadMb);
    // A session an older build left open ended with it; its traffic is unknown.
    if (const std::optional<qint64> current = m_preferences.integer(kLegacyCurrentSessionId); current && *current >= 1)
        list = upsertPendingSessionEnd(*current, list, 0, 0);

    // Without the suite the taken-over entries could not be kept anywhere else: the legacy keys then stay until
    // their session end has been delivered, so that a failed delivery loses nothing.
    if (suite) {
        m_preferences.remove(kLegacyPendingSessionEnd);
        m_preferences.remove(kLegacyCurrentSessionId);
        savePendingSessionEnds(list, suite);
    }
    if (list.isEmpty())
        return;
    // The list travels by value into the task, because this function has returned long before the
    // delayed sending reads it.
    m_tasks.spawn(
        u"session-end reports"_s, [this, list](std::stop_token stop) { return reportPendingSessionEnds(list, stop); });
}

Task<> SessionReports::reportPendingSessionEnds(QList<PendingSessionEnd> list, std::stop_token stop)
{
    // The result of the wait can be ignored: after a stop the loop's own check returns before
    // anything is sent.
    co_await m_clock.sleepUnlessStopped(sessionEndDelay, stop);
    for (const PendingSessionEnd& entry : list) {
        // What is not delivered stays stored for the next start.
        if (stop.stop_requested())
            co_return;
        const QJsonObject body {
            {u"session_id"_s, entry.sessionId},
            {u"data_uploaded_mb"_s, entry.uploadMb},
            {u"data_downloaded_mb"_s, entry.downloadMb},
        };
        try {
            co_await m_api.request<SessionResponse>(APIClient::post(u"/sessions/end"_s, body), stop);
        } catch (const APIError& error) {
            // A passing failure skips only this entry. With three entries and the second failing
            // this way, the first and third are sent and forgotten, and the second waits for the
            // next start.
            if (!refusedForGood(error))
                continue;
        }
        forgetSessionEnd(entry.sessionId);
    }
}

void SessionReports::forgetSessionEnd(qint64 sessionId)
{
    // Elements of another type or that cannot be read never match, so the removal leaves them in
    // the stored list.
    const auto isThisSession = [sessionId](const QVariant& element) {
        if (element.typeId() != QMetaType::QVariantMap)
            return false;
        const std::optional<PendingSessionEnd> entry = PendingSessionEnd::fromDictionary(element.toMap());
        return entry && entry->sessionId == sessionId;
    };
    // Other programs of the group add entries while this runs: the stored list is changed in one step, by id.
    if (KeyValueStore* suite = m_appGroup.suite()) {
        // Works on the list as it is stored now, not on the copy being sent, so entries added
        // meanwhile survive. A value that is not a list is handed back unchanged.
        suite->update(kPendingSessionEnds, [&](const std::optional<QVariant>& stored) -> std::optional<QVariant> {
            if (!stored || stored->typeId() != QMetaType::QVariantList)
                return stored;
            QVariantList remaining = stored->toList();
            remaining.removeIf(isThisSession);
            if (remaining.isEmpty())
                return std::nullopt;
            return QVariant(remaining);
        });
    }
    // The older keys may still hold this session when there was no suite to move it to. Each is
    // removed only if it names the same id.
    if (const std::optional<QVariantMap> legacy = m_preferences.map(kLegacyPendingSessionEnd))
        if (isThisSession(QVariant(*legacy)))
            m_preferences.remove(kLegacyPendingSessionEnd);
    // A missing key compares unequal to any id, so nothing needs checking beforehand.
    if (m_preferences.integer(kLegacyCurrentSessionId) == sessionId)
        m_preferences.remove(kLegacyCurrentSessionId);
}

// ---- Connection quality ----

void SessionReports::sendSmartReport(const QString& link)
{
    const std::optional<Server> server = m_state.connectedServer();
    if (!server)
        return;
    const QUrl url(link);
    if (!url.isValid())
        return;
    const QList<std::pair<QString, QString>> items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);

    LinkParameters parameters;
    // The lower-case copy serves only the scheme test; the values come from the link as given,
    // where case can matter.
    const QString scheme = link.toLower();
    if (scheme.startsWith(u"hysteria2://"_s) || scheme.startsWith(u"hy2://"_s)) {
        parameters.transport = u"hysteria2"_s;
        parameters.security = u"tls"_s;
    } else {
        // Missing items get defaults: a link with type=ws and no security is reported as "ws" with
        // "reality", one with neither as "tcp" with "reality".
        parameters.transport = firstValue(items, u"type"_s);
        if (parameters.transport.isEmpty())
            parameters.transport = u"tcp"_s;
        parameters.security = firstValue(items, u"security"_s);
        if (parameters.security.isEmpty())
            parameters.security = u"reality"_s;
    }
    parameters.sni = firstValue(items, u"sni"_s);
    parameters.fingerprint = firstValue(items, u"fp"_s);
    if (parameters.fingerprint.isEmpty())
        parameters.fingerprint = u"chrome"_s;
    parameters.flow = firstValue(items, u"flow"_s);
    // Holds for both kinds of link: without a server name no report is made, and no provider is
    // looked up.
    if (parameters.sni.isEmpty())
        return;

    // The server and parameters are copied, so a switch to another server before the report goes
    // out does not change what it describes.
    m_tasks.spawn(u"connection-quality report"_s, [this, reported = *server, parameters](std::stop_token stop) {
        return deliverSmartReport(reported, parameters, stop);
    });
}

Task<> SessionReports::deliverSmartReport(Server server, LinkParameters parameters, std::stop_token stop)
{
    SessionState::Session& session = m_state.session();
    // The provider is looked up until a country is known once; later reports reuse it for the life of the process.
    if (session.cachedIspCountryCode.value_or(QString()).isEmpty()) {
        const APIClient::NetworkProvider provider = co_await m_api.detectISP(stop);
        // The name is kept even when the country is missing. The report is then given up, and the
        // next one looks the provider up again.
        if (!provider.name.isEmpty())
            session.cachedIspName = provider.name;
        if (!provider.countryCode.isEmpty())
            session.cachedIspCountryCode = provider.countryCode;
        if (session.cachedIspCountryCode.value_or(QString()).isEmpty())
            co_return;
    }
    const QJsonObject body {
        {u"isp_name"_s, session.cachedIspName.value_or(QString())},
        {u"country_code"_s, session.cachedIspCountryCode.value_or(QString())},
        {u"server_id"_s, server.id},
        {u"server_country"_s, server.countryCode},
        {u"transport"_s, parameters.transport},
        {u"security"_s, parameters.security},
        {u"sni"_s, parameters.sni},
        {u"fingerprint"_s, parameters.fingerprint},
        {u"flow"_s, parameters.flow},
        {u"connect_time_ms"_s, reportedConnectTimeMs},
    };
    try {
        co_await m_api.request<SimpleResponse>(APIClient::post(u"/smart/report"_s, body), stop);
    } catch (const APIError& error) {
        consoleLine(u"⚠️ Smart report failed: "_s + error.errorDescription());
    }
}

// ---- Network observation ----

Task<> SessionReports::observeNetwork(Server server, bool ok, std::stop_token stop)
{
    if (server.id == u"auto-wifi"_s || server.id == u"auto-lte"_s)
        co_return;
    // Returning here also spares regular servers the probe, which would otherwise run before every
    // observation.
    if (!server.isMobileBypass())
        co_return;
    const std::optional<bool> restricted = co_await runRestrictionProbe(stop);
    const std::optional<qint64> latency = m_pings.pingResult(server.id);

    QJsonObject body {
        {u"host_uuid"_s, server.id},
        {u"ok"_s, ok},
        {u"network_type"_s, m_state.isOnCellular() ? u"cellular"_s : u"wifi"_s},
        {u"platform"_s, u"mac"_s},
    };
    // Carrier, latency and restriction are added only when known, so a missing field means unknown
    // and is not confused with 0 or false. On Wi-Fi, for example, "restricted" is left out because
    // no probe runs.
    if (const std::optional<QString> carrier = m_bypassPlan.storedCarrier())
        body.insert(u"carrier"_s, *carrier);
    if (latency)
        body.insert(u"latency_ms"_s, *latency);
    if (restricted)
        body.insert(u"restricted"_s, *restricted);
    try {
        co_await m_api.request<OkResponse>(APIClient::post(u"/user/network/observe"_s, body), stop);
    } catch (const APIError&) {
        // The observation is a hint for the service; the session goes on without it.
        co_return;
    }
}

Task<std::optional<bool>> SessionReports::runRestrictionProbe(std::stop_token stop)
{
    if (!m_state.isOnCellular())
        co_return std::nullopt;
    const KeyValueStore* suite = m_appGroup.suite();
    const QString whitelisted = suite ? suite->string(kProbeWhitelisted).value_or(QString()) : QString();
    const QString neutral = suite ? suite->string(kProbeNeutral).value_or(QString()) : QString();
    // The verdict rests on comparing two hosts, so with either one missing there is nothing to
    // probe.
    if (whitelisted.isEmpty() || neutral.isEmpty())
        co_return std::nullopt;
    const std::optional<bool> clear = co_await probeCellularRestriction(whitelisted, neutral, stop);
    if (!clear)
        co_return std::nullopt;
    // The probe answers whether the network is clear, the caller wants to know whether it is
    // restricted, hence the negation; none stays none.
    co_return std::optional<bool>(!*clear);
}

// True when both hosts answer, false when only the whitelisted one does. If the whitelisted host
// is silent the result is none, even if the neutral one answered.
Task<std::optional<bool>> SessionReports::probeCellularRestriction(
    QString whitelisted, QString neutral, std::stop_token stop)
{
    // Both handshakes run at once, so that a run ends within one time-out.
    Task<bool> whitelistedProbe = reachableOverCellular(whitelisted, stop);
    Task<bool> neutralProbe = reachableOverCellular(neutral, stop);
    // Both results are collected before any verdict, so neither handshake is abandoned halfway
    // when the other fails.
    const bool whitelistedReachable = co_await std::move(whitelistedProbe);
    const bool neutralReachable = co_await std::move(neutralProbe);

    QString verdict = u"weakSignal"_s;
    if (whitelistedReachable)
        verdict = neutralReachable ? u"clear"_s : u"restricted"_s;
    qCInfo(restrictionLog).noquote() << u"Restriction probe: "_s + verdict;
    // A silent whitelisted host says more about the signal than about a restriction, so no claim
    // is made either way.
    if (!whitelistedReachable)
        co_return std::nullopt;
    co_return std::optional<bool>(neutralReachable);
}

Task<bool> SessionReports::reachableOverCellular(QString host, std::stop_token stop)
{
    // An empty name counts as unreachable without a connection attempt.
    if (host.isEmpty())
        co_return false;
    try {
        co_return co_await m_reachability.reachable(host, 443, InterfaceKind::cellular, restrictionProbeTimeout, stop);
    } catch (...) {
        // No answer is an unreachable host, whatever went wrong on the way.
        co_return false;
    }
}

} // namespace tavik
