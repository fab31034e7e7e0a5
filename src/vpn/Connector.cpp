#include "vpn/Connector.h"

#include "access/BypassServers.h"
#include "access/StoredLink.h"
#include "base/Console.h"
#include "base/Json.h"
#include "base/Localization.h"
#include "models/ConnectionFailureCause.h"
#include "models/XrayServerConfig.h"
#include "vpn/SessionErrors.h"

#include <QHash>

namespace tavik {

using namespace Qt::StringLiterals;

namespace {

// A disconnect or sign-out ended the chain: whatever failed after it is only its consequence.
void throwIfStopped(const std::stop_token& stop)
{
    if (stop.stop_requested())
        throw Cancelled();
}

bool isAutomaticServer(const Server& server)
{
    return server.id == kAutoWifiServerId || server.id == kAutoLteServerId;
}

// Cancels the slow-connect hint of an attempt on every way out of it.
struct HintHandle {
    std::stop_source source;
    HintHandle() = default;
    HintHandle(const HintHandle&) = delete;
    HintHandle& operator=(const HintHandle&) = delete;
    ~HintHandle() { source.request_stop(); }
};

// Whatever way a connect request ends, it leaves no busy flag and no chain behind.
struct RequestEnd {
    bool& atExtensionGate;
    bool& isConnecting;
    std::optional<std::stop_source>& chain;
    ~RequestEnd()
    {
        atExtensionGate = false;
        isConnecting = false;
        chain.reset();
    }
};

} // namespace

Connector::Connector(Services services)
    : m_state(services.state)
    , m_tunnel(services.tunnel)
    , m_meter(services.meter)
    , m_access(services.access)
    , m_variants(services.variants)
    , m_providerSignals(services.providerSignals)
    , m_reports(services.reports)
    , m_probe(services.probe)
    , m_activator(services.activator)
    , m_api(services.api)
    , m_subscriptionCache(services.subscriptionCache)
    , m_notifications(services.notifications)
    , m_catalogue(services.catalogue)
    , m_appStayedActive(std::move(services.appStayedActive))
    , m_log(services.log)
    , m_clock(services.clock)
{
}

// ---- The connect request ----

Task<> Connector::connect(QString initiator, std::stop_token stop)
{
    SessionState::Session& session = m_state.session();
    // Set before the guard: a refused request still names who asked for the connection under way.
    session.pendingConnectInitiator = initiator;
    if (session.isConnecting || m_atExtensionGate) {
        consoleLine(u"⚠️ Подключение уже выполняется, пропускаем повторный вызов"_s);
        co_return;
    }
    if (initiator == userInitiator)
        forgetOwnFallbacks();

    std::stop_source chain;
    m_chain = chain;
    const RequestEnd end {m_atExtensionGate, session.isConnecting, m_chain};
    const std::stop_callback forwardStop(stop, [chain]() mutable { chain.request_stop(); });
    const std::stop_token token = chain.get_token();

    m_atExtensionGate = true;
    try {
        co_await m_activator.ensureActivated(token);
    } catch (const Error& error) {
        throwIfStopped(token);
        reportExtensionNotReady(error);
        throw;
    }
    m_atExtensionGate = false;

    session.isConnecting = true;
    session.expectedDisconnect = false;
    m_state.setStatus(VPNStatus::connecting);
    try {
        co_await connectPastGates(token);
    } catch (...) {
        settleStatus();
        throw;
    }
    settleStatus();
}

Task<> Connector::connectPastGates(std::stop_token token)
{
    SessionState::Session& session = m_state.session();
    // The service is there now, but may have come up after the window read its configuration: read it now.
    if (!m_tunnel.hasConfiguration()) {
        co_await m_tunnel.loadOrCreateTunnelManager(token);
        throwIfStopped(token);
    }

    if (!co_await subscriptionAllowsConnect(token)) {
        m_notifications.subscriptionExpired();
        m_state.setStatus(VPNStatus::disconnected);
        co_return;
    }

    session.connectionAttempts = 0;
    resyncSelectedServer();

    if (storedLinkFitsSelection()) {
        // The stored link serves at once; the refresh runs beside the attempt and is serialised by the access
        // configuration itself.
        m_tasks.spawn(u"configuration refresh beside a connect"_s,
            [this](std::stop_token scope) { return refreshBesideAttempt(scope); });
    } else {
        co_await m_access.refreshConfig(token);
        throwIfStopped(token);
    }
    co_await connectToSelectedServer(Flags::ordinary(), token);
}

void Connector::settleStatus()
{
    // A chain that ended without a report, such as one that gave way to a newly picked server, leaves no
    // "connecting" behind a tunnel that is down. A tunnel that is up is published by the status handling, which
    // writes its "Connected" line; a stop or a move under way says the status itself.
    if (m_state.status() != VPNStatus::connecting || m_state.isSwitchingServer()
        || m_tunnel.connectionStatus() == TunnelStatus::connected)
        return;
    m_state.setStatus(VPNStatus::disconnected);
}

void Connector::cancel()
{
    if (m_chain)
        m_chain->request_stop();
}

void Connector::forgetOwnFallbacks()
{
    SessionState::Session& session = m_state.session();
    session.protocolFallbackServerId.reset();
    // Back from the LTE entry that the automatic LTE fallback moved to, to the automatic entry itself.
    const std::optional<Server> remembered = std::exchange(session.autoLTEFallbackFrom, std::nullopt);
    const std::optional<Server> selected = m_state.connectedServer();
    if (remembered && selected && selected->isMobileBypass() && !isAutomaticServer(*selected))
        m_state.setConnectedServer(remembered);
}

void Connector::reportExtensionNotReady(const Error& error)
{
    if (error.is(systemExtensionErrorDomain, qint64(SystemExtensionActivationError::awaitingUserApproval)))
        m_activator.openSystemSettings();
    m_log.log(LogCategory::error, u"System extension not ready: "_s + error.description());
    m_notifications.vpnConnectionFailed(
        rawValue(ConnectionFailureCause::extensionUnavailable), error.description(), error.description());
}

Task<bool> Connector::subscriptionAllowsConnect(std::stop_token stop)
{
    const std::optional<QString> cached = m_state.preferences().string(kCachedSubscriptionStatus);
    if (cached == u"active" || cached == u"trial") {
        m_tasks.spawn(u"profile refresh beside a connect"_s,
            [this](std::stop_token scope) { return refreshProfileQuietly(scope); });
        co_return true;
    }
    try {
        const ProfileResponse profile
            = co_await m_api.request<ProfileResponse>(APIClient::get(u"/user/profile"_s), stop);
        const User& user = profile.user;
        m_subscriptionCache.save(user.subscriptionStatus, user.subscriptionExpiresAt);
        m_state.preferences().set(kCachedSubscriptionStatus,
            user.hasNoSubscription() || !user.subscriptionStatus ? u"none"_s : *user.subscriptionStatus);
        co_return user.subscriptionStatus != u"expired";
    } catch (const APIError& error) {
        throwIfStopped(stop);
        if (error.kind() == APIError::Kind::subscriptionExpired)
            co_return false;
        consoleLine(u"⚠️ Профиль не загружен ("_s + error.errorDescription() + u"), подключаемся по кешу"_s);
    }
    co_return true;
}

Task<> Connector::refreshBesideAttempt(std::stop_token stop)
{
    // From the next turn of the event loop on, so that the attempt has read the stored link it was judged by.
    co_await m_clock.sleep(Duration(0), stop);
    co_await m_access.refreshConfig(stop);
}

Task<> Connector::refreshProfileQuietly(std::stop_token stop)
{
    try {
        const ProfileResponse profile
            = co_await m_api.request<ProfileResponse>(APIClient::get(u"/user/profile"_s), stop);
        m_subscriptionCache.save(profile.user.subscriptionStatus, profile.user.subscriptionExpiresAt);
    } catch (const APIError&) {
        // The cache let this connect through; a profile that did not come changes nothing.
        co_return;
    }
}

bool Connector::storedLinkFitsSelection() const
{
    const QString link = savedConnectionString(m_state.preferences()).value_or(QString());
    const std::optional<Server> selected = m_state.connectedServer();
    // An automatic entry's link stands for a configuration that the tunnel is given whole.
    const bool automatic = transportLabel(link) == u"Auto";
    if (!automatic && !isLinkUsable(link, selected && selected->isMobileBypass()))
        return false;
    if (!linkMatchesServer(link, selected))
        return false;
    const std::optional<QString> selectedId = selected ? std::optional(selected->id) : std::nullopt;
    return m_state.preferences().string(StoredLink::kConnectionStringServerId) == selectedId
        && m_state.bookkeeping().lastConfiguredServerId == selectedId;
}

// ---- The attempt ----

Task<> Connector::connectToSelectedServer(Flags flags, std::stop_token stop)
{
    m_state.setStatus(VPNStatus::connecting);
    m_state.setConnectionHint(std::nullopt);
    const HintHandle hint;
    m_tasks.spawn(u"slow-connect hint"_s,
        [this, attempt = hint.source.get_token()](std::stop_token scope) { return showSlowHint(scope, attempt); });

    std::optional<Error> failure;
    try {
        co_await attempt(flags, stop);
    } catch (const Error& error) {
        failure = error;
    }
    if (failure)
        co_await recover(*failure, flags, stop);
}

Task<> Connector::attempt(Flags flags, std::stop_token stop)
{
    if (!m_state.connectedServer())
        throw noServerSelectedError();
    co_await ensureLinkBelongsToSelection(stop);

    const std::optional<Server> selected = m_state.connectedServer();
    const QString link = savedConnectionString(m_state.preferences()).value_or(QString());
    if (link.isEmpty() || !linkMatchesServer(link, selected))
        throw noLinkForServerError();
    const QString label = transportLabel(link);
    m_state.setActiveTransport(label);
    consoleLine(u"🔗 Сервер: "_s + (selected ? selected->name : u"?"_s) + u", транспорт: "_s + label);

    co_await stopEarlierTunnel(stop);
    // Another server may have been picked while the earlier tunnel went down: its own move connects it, and this
    // link, judged by the selection before, must not start.
    if (!linkMatchesServer(link, m_state.connectedServer()))
        throw Cancelled();
    co_await m_tunnel.startTunnel(link, stop);
    throwIfStopped(stop);
    co_await m_tunnel.waitForStatus(TunnelStatus::connected, connectedTimeout, stop);
    throwIfStopped(stop);
    // The wait also ends without an error when its time runs out on a status that is neither up nor down; only a
    // tunnel that is up counts, or the probe would pass over the open network and report a success.
    if (m_tunnel.connectionStatus() != TunnelStatus::connected)
        throw disconnectedWhileStartingError();

    const std::optional<Server> next
        = flags.allowProtocolFallback ? m_variants.effectiveConnectionServer() : std::nullopt;
    const bool lteFallback = hasSeparateLTEFallback();
    const bool nothingToFallBackTo = !next && !flags.requireWorkingTunnel && !lteFallback;
    // In TCP mode a tunnel that is up is taken as it is, unless a fallback could do better.
    if (m_state.connectionMode() != VPNConnectionMode::tcp || !nothingToFallBackTo)
        co_await checkTrafficFlows(flags, next.has_value(), lteFallback, label, stop);
    succeeded(link);
}

Task<> Connector::ensureLinkBelongsToSelection(std::stop_token stop)
{
    const auto owner = [this] { return m_state.preferences().string(StoredLink::kConnectionStringServerId); };
    if (const std::optional<QString> id = owner(); id && *id != m_state.connectedServer()->id) {
        co_await m_access.refreshConfig(stop);
        throwIfStopped(stop);
    }
    const std::optional<QString> id = owner();
    const std::optional<Server> selected = m_state.connectedServer();
    if (id && (!selected || selected->id != *id)) {
        m_log.log(LogCategory::error, u"The saved link belongs to another server — not connecting with it"_s);
        throw noLinkForServerError();
    }
}

Task<> Connector::checkTrafficFlows(
    Flags flags, bool hasNextProtocol, bool lteFallback, QString label, std::stop_token stop)
{
    const QDateTime since = m_clock.now();
    const std::optional<std::pair<quint64, quint64>> first = co_await m_meter.fetchTunnelStats(stop);
    std::optional<Error> failure;
    try {
        co_await m_probe.probeInternetThroughTunnel(stop);
    } catch (const Error& error) {
        failure = error;
    }
    throwIfStopped(stop);
    if (!failure)
        co_return;

    const std::optional<std::pair<quint64, quint64>> second = co_await m_meter.fetchTunnelStats(stop);
    throwIfStopped(stop);
    const bool stayedActive = m_appStayedActive(since);
    if (first && second && second->second >= first->second && second->second - first->second >= trafficEscape) {
        const quint64 kilobytes = (second->second - first->second) / 1024;
        m_log.log(LogCategory::net,
            u"Post-connect check failed, but "_s + QString::number(kilobytes)
                + u" KB came through the tunnel meanwhile — it works, staying on "_s + label);
        co_return;
    }
    if (!stayedActive) {
        m_log.log(LogCategory::net,
            u"Post-connect check was interrupted: the app went to the background — staying on "_s + label);
        co_return;
    }
    if (flags.requireWorkingTunnel || lteFallback)
        throw *failure;
    if (hasNextProtocol) {
        // The tunnel may already have moved to the next protocol by itself; then it is where a fallback would go.
        if (m_providerSignals.applyTunnelProtocolFallback())
            co_return;
        throw *failure;
    }
    consoleLine(u"⚠️ Проверка связности не прошла, но туннель поднят — остаёмся подключёнными"_s);
    m_log.log(
        LogCategory::net, u"Post-connect check failed for now — the tunnel was kept and the watchdog is monitoring"_s);
    m_tunnel.notifyConnectivityProbeFailed();
}

void Connector::succeeded(const QString& link)
{
    m_reports.sendSmartReport(savedConnectionString(m_state.preferences()).value_or(link));
    if (const std::optional<Server> selected = m_state.connectedServer(); selected && selected->isMobileBypass())
        observeNetwork(*selected, true);
}

// ---- Failure and fallbacks ----

Task<> Connector::recover(Error failure, Flags flags, std::stop_token stop)
{
    throwIfStopped(stop);
    consoleLine(u"❌ Ошибка подключения: "_s + failure.description());
    const std::optional<Server> failed = m_state.connectedServer();
    if (failed && failed->isMobileBypass())
        observeNetwork(*failed, false);
    if (flags.passFailureToCaller)
        throw failure;

    const QString reason = errorDomainCodeText(failure);
    if (failed && failed->id == kAutoLteServerId && co_await autoLTEFallback(reason, stop))
        co_return;
    if (flags.allowProtocolFallback) {
        if (const std::optional<Server> next = m_variants.effectiveConnectionServer()) {
            co_await tryNextProtocol(*next, reason, stop);
            co_return;
        }
    }
    if (!failed || !failed->isMobileBypass()) {
        if (const QList<Server> bypass = m_access.lteBypassServers(); !bypass.isEmpty()) {
            co_await connectThroughLTEBypass(bypass.first(), stop);
            co_return;
        }
    }
    co_await reportFailure(failure, stop);
}

Task<> Connector::reportFailure(Error failure, std::stop_token stop)
{
    co_await m_tunnel.disableOnDemand(stop);
    throwIfStopped(stop);
    ConnectionFailureContext context = connectFailureContext();
    context.lastDisconnectError = co_await m_tunnel.fetchLastDisconnectError(stop);
    throwIfStopped(stop);
    const FailureReport report = tavik::reportFailure(failure, context);
    const std::optional<Error>& lastDisconnect = context.lastDisconnectError;
    m_log.log(LogCategory::error,
        u"Connection failed: "_s + rawValue(report.cause) + u" (error "_s + errorDomainCodeText(failure)
            + u", disconnect "_s + (lastDisconnect ? errorDomainCodeText(*lastDisconnect) : u"none"_s) + u')');
    co_await stopUnfinishedTunnel(stop);
    // The service's own description, where it decided the cause, is the alert's message: it says what to do.
    m_notifications.vpnConnectionFailed(
        rawValue(report.cause), failure.description(), report.detail.value_or(QString()));
    // After the stop, whose own status change has been told by now. The failed tunnel's last change may still be
    // on its way to the status handling: it is the end of this attempt, and must not hide the failure.
    m_state.session().expectedDisconnect = true;
    m_state.setStatus(VPNStatus::error);
    throw failure;
}

Task<> Connector::stopEarlierTunnel(std::stop_token stop)
{
    // A tunnel that is still up runs the configuration from before this attempt: it goes down first, so that the
    // wait for "connected" can only see the tunnel this attempt starts.
    const TunnelStatus now = m_tunnel.connectionStatus();
    if (now == TunnelStatus::disconnected || now == TunnelStatus::invalid)
        co_return;
    co_await m_tunnel.disconnect(u"reconnect"_s, stop, TunnelController::StopKind::withinConnect);
    co_await m_tunnel.waitUntilDisconnected(fallbackDisconnectWait, stop);
    throwIfStopped(stop);
}

Task<> Connector::stopUnfinishedTunnel(std::stop_token stop)
{
    const TunnelStatus now = m_tunnel.connectionStatus();
    if (now == TunnelStatus::disconnected || now == TunnelStatus::invalid)
        co_return;
    co_await m_tunnel.disconnect(u"failed connect"_s, stop, TunnelController::StopKind::withinConnect);
    co_await m_tunnel.waitUntilDisconnected(fallbackDisconnectWait, stop);
    throwIfStopped(stop);
}

Task<> Connector::stopForFallback(QString initiator, std::stop_token stop)
{
    bool stopped = true;
    try {
        co_await m_tunnel.disconnect(initiator, stop, TunnelController::StopKind::withinConnect);
    } catch (const Error&) {
        stopped = false;
    }
    throwIfStopped(stop);
    if (stopped)
        co_await m_tunnel.waitUntilDisconnected(fallbackDisconnectWait, stop);
    co_await m_tunnel.disableOnDemand(stop);
    throwIfStopped(stop);
}

Task<> Connector::attemptAfterSelection(Flags flags, std::stop_token stop)
{
    co_await m_access.refreshConfig(stop);
    throwIfStopped(stop);
    co_await m_tunnel.reloadTunnelManager(stop);
    throwIfStopped(stop);
    co_await connectToSelectedServer(flags, stop);
}

Task<> Connector::tryNextProtocol(Server next, QString reason, std::stop_token stop)
{
    const std::optional<Server> current = m_state.connectedServer();
    const QString from = current ? protocolDisplayName(current->serverProtocol()) : u"?"_s;
    const QString to = protocolDisplayName(next.serverProtocol());
    consoleLine(u"🔀 "_s + from + u" не прошёл ("_s + reason + u") — пробуем "_s + to);
    m_log.log(
        LogCategory::switching, from + u" did not work ("_s + reason + u") → trying "_s + to + u" for "_s + next.name);
    m_state.setConnectionHint(localized("connect.trying_protocol").arg(to));

    co_await stopForFallback(u"protocol fallback "_s + from + u" → "_s + to, stop);
    // Without this mark the re-synchronisation would move the server back to the protocol that just failed.
    m_state.session().protocolFallbackServerId = next.id;
    m_state.setConnectedServer(next);
    m_state.session().pendingConnectInitiator = u"protocol fallback ("_s + from + u" → "_s + to + u')';
    co_await attemptAfterSelection(Flags::ordinary(), stop);
}

void Connector::resyncSelectedServer()
{
    const std::optional<Server> selected = m_state.connectedServer();
    if (!selected)
        return;
    if (isAutomaticServer(*selected)) {
        const QList<Server> automatic = m_state.autoServers();
        const auto entry = std::find_if(
            automatic.begin(), automatic.end(), [&](const Server& each) { return each.id == selected->id; });
        if (entry != automatic.end() && (entry->ipAddress != selected->ipAddress || entry->port != selected->port))
            m_state.setConnectedServer(*entry);
        return;
    }
    if (selected->isMobileBypass() || m_state.session().protocolFallbackServerId == selected->id)
        return;
    const QList<Server>& visible = m_catalogue.servers();
    const auto entry
        = std::find_if(visible.begin(), visible.end(), [&](const Server& each) { return each.id == selected->id; });
    if (entry == visible.end())
        return;
    if (entry->transport != selected->transport || entry->ipAddress != selected->ipAddress
        || entry->port != selected->port) {
        m_log.log(LogCategory::switching,
            u"Selected server now connects via "_s + protocolDisplayName(entry->serverProtocol()));
        m_state.setConnectedServer(*entry);
    }
}

ConnectionFailureContext Connector::connectFailureContext() const
{
    const std::optional<Server> selected = m_state.connectedServer();
    return {
        .lastDisconnectError = std::nullopt,
        .networkAvailable = m_state.session().isNetworkAvailable,
        .refreshFailure = m_state.bookkeeping().lastConfigRefreshFailure,
        .hysteriaTransport = selected && isHysteriaTransport(selected->transport),
    };
}

// ---- LTE ----

QList<Server> Connector::separateLTEEntries() const
{
    std::optional<QString> autoLTEAddress;
    for (const Server& each : m_state.autoServers())
        if (each.id == kAutoLteServerId) {
            autoLTEAddress = each.ipAddress;
            break;
        }

    // The names the proxy-core configurations give the endpoints; an unreadable cache only loses the names.
    QHash<QString, QString> names;
    if (const auto stored = m_state.preferences().data(AccessConfiguration::kXrayConfigsCache)) {
        try {
            for (const XrayServerConfig& config : json::decode<QList<XrayServerConfig>>(*stored)) {
                const QString key = config.host + u':' + QString::number(config.port);
                if (!names.contains(key))
                    names.insert(key, config.serverName);
            }
        } catch (const json::DecodeError&) {
            names.clear();
        }
    }

    QList<Server> candidates;
    for (const Server& each : m_access.lteBypassServers())
        if (!isAutomaticServer(each))
            candidates.append(each);
    return filterServerCandidates(candidates, autoLTEAddress, names).mid(0, maximumSeparateLTEEntries);
}

bool Connector::hasSeparateLTEFallback() const
{
    const std::optional<Server> selected = m_state.connectedServer();
    return selected && selected->id == kAutoLteServerId && !separateLTEEntries().isEmpty();
}

Task<bool> Connector::autoLTEFallback(QString reason, std::stop_token stop)
{
    const std::optional<Server> automatic = m_state.connectedServer();
    if (!automatic || automatic->id != kAutoLteServerId)
        co_return false;
    const QList<Server> entries = separateLTEEntries();
    if (entries.isEmpty())
        co_return false;
    const QString count = QString::number(entries.size());
    m_log.log(LogCategory::switching,
        u"Auto LTE did not work ("_s + reason + u") → trying "_s + count + u" separate LTE entries"_s);
    m_state.session().autoLTEFallbackFrom = automatic;
    m_state.setConnectionHint(localized("connect.trying_lte_entry"));

    for (qsizetype index = 0; index < entries.size(); ++index) {
        const QString position = QString::number(index + 1) + u'/' + count;
        const bool last = index + 1 == entries.size();
        co_await stopForFallback(u"Auto LTE fallback"_s, stop);
        m_state.setConnectedServer(entries.at(index));
        m_state.session().pendingConnectInitiator = u"Auto LTE fallback ("_s + position + u')';
        // Every entry but the last must really carry traffic, and comes straight back here when it does not.
        const Flags flags {.allowProtocolFallback = false, .requireWorkingTunnel = !last, .passFailureToCaller = !last};
        std::optional<Error> failure;
        try {
            co_await attemptAfterSelection(flags, stop);
        } catch (const Error& error) {
            failure = error;
        }
        if (!failure) {
            m_log.log(
                LogCategory::switching, u"Auto LTE: connected through a separate LTE entry ("_s + position + u')');
            co_return true;
        }
        m_log.log(LogCategory::switching,
            u"Auto LTE: separate entry "_s + position + u" did not work ("_s + errorDomainCodeText(*failure) + u')');
        if (last) {
            m_state.session().autoLTEFallbackFrom.reset();
            m_state.setConnectedServer(automatic);
            throw *failure;
        }
    }
    co_return false;
}

Task<> Connector::connectThroughLTEBypass(Server server, std::stop_token stop)
{
    consoleLine(u"🔀 Обычный сервер не сработал — пробуем обход-БС: "_s + server.name);
    m_log.log(LogCategory::switching, u"Regular server is not coping → switching to the LTE server: "_s + server.name);
    if (m_state.isOnCellular())
        m_state.setCellularDegraded(true);
    m_state.setConnectionHint(localized("connect.trying_bypass"));
    const QString initiator = u"fallback to the LTE server"_s;
    co_await stopForFallback(initiator, stop);
    m_state.setConnectedServer(server);
    m_state.session().pendingConnectInitiator = initiator;
    co_await attemptAfterSelection(Flags::ordinary(), stop);
}

// ---- Work beside the attempt ----

Task<> Connector::showSlowHint(std::stop_token scope, std::stop_token attempt)
{
    std::stop_source either;
    const std::stop_callback onScope(scope, [&either] { either.request_stop(); });
    const std::stop_callback onAttempt(attempt, [&either] { either.request_stop(); });
    if (!co_await m_clock.sleepUnlessStopped(slowHintAfter, either.get_token()))
        co_return;
    if (m_state.status() == VPNStatus::connecting)
        m_state.setConnectionHint(localized("connect.slow"));
}

void Connector::observeNetwork(const Server& server, bool ok)
{
    m_tasks.spawn(u"network observation"_s,
        [this, server, ok](std::stop_token stop) { return m_reports.observeNetwork(server, ok, stop); });
}

} // namespace tavik
