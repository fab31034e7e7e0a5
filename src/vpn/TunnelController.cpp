#include "vpn/TunnelController.h"

#include "access/ServerDisplayNames.h"
#include "access/StoredLink.h"
#include "base/Console.h"
#include "base/Localization.h"
#include "models/IPv4.h"
#include "models/PendingSessionEnd.h"
#include "models/SubscriptionAutoEntry.h"
#include "vpn/SessionErrors.h"

#include <QJsonArray>
#include <QScopeGuard>
#include <QUrl>

namespace tavik {

using namespace Qt::StringLiterals;

namespace {

bool isDown(TunnelStatus status)
{
    return status == TunnelStatus::disconnected || status == TunnelStatus::invalid;
}

// Links whose XHTTP mode the cached core configuration does not describe get none.
bool takesXrayConfig(const QString& link)
{
    return !link.contains(u"mode=packet-up"_s) && !link.contains(u"mode=stream-one"_s);
}

QJsonObject toJson(const QMap<QString, QString>& map)
{
    QJsonObject object;
    for (auto it = map.begin(); it != map.end(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

} // namespace

TunnelController::TunnelController(Services services)
    : m_state(services.state)
    , m_meter(services.meter)
    , m_tunnel(services.tunnel)
    , m_access(services.access)
    , m_variants(services.variants)
    , m_resolution(services.resolution)
    , m_resolver(services.resolver)
    , m_deviceIdentity(services.deviceIdentity)
    , m_displayNames(services.displayNames)
    , m_log(services.log)
    , m_clock(services.clock)
    , m_providerBundleIdentifier(std::move(services.providerBundleIdentifier))
    , m_apiBaseUrl(std::move(services.apiBaseUrl))
{
}

TunnelStatus TunnelController::connectionStatus() const
{
    return hasConfiguration() ? m_tunnel.status() : TunnelStatus::invalid;
}

bool TunnelController::isOnDemandEnabled() const
{
    return hasConfiguration() && m_state.session().tunnelManager->isOnDemandEnabled;
}

void TunnelController::setOnDemand(TunnelConfiguration& configuration, bool on)
{
    configuration.isOnDemandEnabled = on;
    configuration.onDemandRules = on ? QList {OnDemandRule::connectOnAnyInterface} : QList<OnDemandRule> {};
}

Task<> TunnelController::loadFromPreferences(std::stop_token stop)
{
    const QList<TunnelConfiguration> saved = co_await m_tunnel.loadAll(stop);
    if (!saved.isEmpty())
        m_state.session().tunnelManager = saved.first();
}

Task<> TunnelController::save(TunnelConfiguration configuration, std::stop_token stop)
{
    co_await m_tunnel.save(configuration, stop);
    m_state.session().tunnelManager = std::move(configuration);
}

Task<bool> TunnelController::saveQuietly(TunnelConfiguration configuration, std::stop_token stop, WhenStopped stopped)
{
    try {
        co_await save(std::move(configuration), stop);
    } catch (const Error&) {
        co_return false;
    } catch (const Cancelled&) {
        if (stopped == WhenStopped::thrown)
            throw;
        co_return false;
    }
    co_return true;
}

// ---- Configuration and start ----

Task<> TunnelController::loadOrCreateTunnelManager(std::stop_token stop)
{
    QList<TunnelConfiguration> saved;
    try {
        saved = co_await m_tunnel.loadAll(stop);
    } catch (const Error& error) {
        consoleLine(u"❌ Ошибка загрузки VPN конфигураций: "_s + error.description());
        co_return;
    }
    if (!saved.isEmpty()) {
        // Adopted as it is: nothing is rewritten until the next start.
        m_state.session().tunnelManager = saved.first();
    } else if (!hasConfiguration()) {
        TunnelConfiguration created;
        created.localizedDescription = kDescription;
        created.providerBundleIdentifier = m_providerBundleIdentifier;
        const std::optional<Server> server = m_state.connectedServer();
        created.serverAddress = server && isIPv4Address(server->ipAddress) ? server->ipAddress : u"0.0.0.0"_s;
        created.isEnabled = true;
        m_state.session().tunnelManager = created;
        m_tasks.spawn(u"saving the new tunnel configuration"_s,
            [this, created](std::stop_token saving) { return saveCreated(created, saving); });
    }
    m_meter.restoreConnectionTiming();
    dropStaleOnDemandRule();
}

Task<> TunnelController::saveCreated(TunnelConfiguration created, std::stop_token stop)
{
    try {
        co_await m_tunnel.save(created, stop);
        consoleLine(u"✅ VPN менеджер создан и сохранен"_s);
    } catch (const Error& error) {
        consoleLine(u"❌ Ошибка сохранения менеджера: "_s + error.description());
    }
}

Task<TunnelController::Prepared> TunnelController::prepare(QString link, std::stop_token stop)
{
    const std::optional<Server> selected = m_state.connectedServer();
    const QString address = selected ? selected->ipAddress : u"0.0.0.0"_s;
    const std::optional<std::pair<QString, QString>> fallback = m_variants.fallbackLink(link);

    // The three lookups, one after the other.
    std::optional<QString> fallbackAddress;
    if (fallback)
        fallbackAddress = co_await m_resolution.resolvePublicIPv4(fallback->second, fallback->first, stop);

    const std::optional<SubscriptionAutoEntry::Kind> automatic = automaticLinkKind(link);
    QMap<QString, QString> autoServerIPs;
    if (automatic) {
        if (const auto entry = SubscriptionAutoEntry::autoEntry(*automatic, m_state.preferences()))
            autoServerIPs = co_await m_resolution.resolveAutoServerIPs(entry->hosts, stop);
    }

    // An automatic link names no host of its own; its first host stands in.
    const QString lookupLink = automatic ? u"vless://auto@"_s + address + u":443"_s : link;
    const QString serverIP
        = isIPv4Address(address) ? address : co_await m_resolution.resolvePublicIPv4(address, lookupLink, stop);
    const QUrl api(m_apiBaseUrl);
    const QString apiHost = api.isValid() && !api.host().isEmpty() ? api.host() : m_apiBaseUrl;
    const QString apiServerIP = (co_await resolveIPv4(m_resolver, apiHost, stop)).value_or(QString());

    // The selection is read again now: a change made during the lookups reaches these, not the addresses.
    const std::optional<Server> server = m_state.connectedServer();
    QJsonObject provider {
        {u"connection_string"_s, link},
        {u"transport"_s, isHysteria2Link(link) ? u"hysteria2"_s : u"vless"_s},
        {u"server_ip"_s, serverIP},
        {u"api_server_ip"_s, apiServerIP},
        {u"is_bypass"_s, server && server->isMobileBypass()},
        {u"session_device_id"_s, m_deviceIdentity.currentHWID()},
    };
    if (takesXrayConfig(link)) {
        if (const std::optional<QString> config = m_access.cachedXrayConfig(link))
            provider.insert(u"xray_config"_s, *config);
    }
    if (!autoServerIPs.isEmpty())
        provider.insert(u"auto_server_ips"_s, toJson(autoServerIPs));
    if (fallback && fallbackAddress && isIPv4Address(*fallbackAddress) && !isReservedIPv4(*fallbackAddress)) {
        provider.insert(u"fallback_connection_string"_s, fallback->first);
        provider.insert(u"fallback_server_ip"_s, *fallbackAddress);
        if (const std::optional<QString> config = m_access.cachedXrayConfig(fallback->first))
            provider.insert(u"fallback_xray_config"_s, *config);
    }
    if (server)
        provider.insert(u"session_server_name"_s, m_displayNames.displayName(*server));
    const qint64 keyId = m_state.preferences().integer(StoredLink::kCurrentKeyId).value_or(0);
    if (keyId >= 1)
        provider.insert(u"session_key_id"_s, keyId);
    co_return Prepared {provider, serverIP};
}

Task<> TunnelController::startTunnel(QString link, std::stop_token stop)
{
    if (!hasConfiguration()) {
        consoleLine(u"❌ VPN Manager не инициализирован"_s);
        throw Error(vpnErrorDomain, -1, localized("intent.connect_no_config"));
    }
    co_await loadFromPreferences(stop);

    if (KeyValueStore* suite = m_state.appGroup().suite()) {
        // A stamp of the provider's own fallback then always belongs to the tunnel started now.
        suite->remove(kProtocolFallbackAt);
        suite->remove(kProtocolFallbackLink);
    }
    const Prepared prepared = co_await prepare(link, stop);

    TunnelConfiguration configuration = *m_state.session().tunnelManager;
    configuration.isEnabled = true;
    configuration.localizedDescription = kDescription;
    configuration.providerBundleIdentifier = m_providerBundleIdentifier;
    configuration.serverAddress = prepared.serverAddress;
    configuration.providerConfiguration = prepared.provider;
    const bool alwaysOn = m_state.alwaysOnMode();
    setOnDemand(configuration, alwaysOn);
    bool stale = false;
    try {
        co_await save(configuration, stop);
    } catch (const Error& error) {
        stale = error.domain() == u"NEConfigurationErrorDomain" || error.description().contains(u"stale"_s);
        if (!stale) {
            consoleLine(u"❌ Ошибка сохранения конфигурации: "_s + error.description());
            throw;
        }
        consoleLine(u"⚠️ Конфигурация устарела, перезагружаем и пробуем снова..."_s);
    }
    if (stale) {
        // Only this one retry: the reload and the second save throw their errors as they are.
        co_await loadFromPreferences(stop);
        TunnelConfiguration again = *m_state.session().tunnelManager;
        again.isEnabled = true;
        again.localizedDescription = configuration.localizedDescription;
        again.providerBundleIdentifier = configuration.providerBundleIdentifier;
        again.serverAddress = configuration.serverAddress;
        again.providerConfiguration = configuration.providerConfiguration;
        setOnDemand(again, alwaysOn);
        co_await save(again, stop);
    }

    // A start that was called off while its configuration was saved does not happen.
    if (stop.stop_requested())
        throw Cancelled();
    std::optional<Error> failed;
    try {
        co_await m_tunnel.start(QJsonObject {{u"initiator"_s, m_state.session().pendingConnectInitiator}}, stop);
    } catch (const Error& error) {
        failed = error;
    }
    if (failed) {
        consoleLine(u"❌ Ошибка старта туннеля: "_s + failed->description());
        co_await disableOnDemand(stop);
        throw *failed;
    }
}

Task<std::optional<Error>> TunnelController::fetchLastDisconnectError(std::stop_token stop)
{
    if (!hasConfiguration())
        co_return std::nullopt;
    try {
        co_return co_await m_tunnel.lastDisconnectError(stop);
    } catch (const Error&) {
        co_return std::nullopt;
    }
}

Task<> TunnelController::reloadTunnelManager(std::stop_token stop)
{
    try {
        co_await loadFromPreferences(stop);
    } catch (const Error& error) {
        consoleLine(u"⚠️ Ошибка перезагрузки tunnel manager: "_s + error.description());
    }
}

// ---- Stop and waits ----

Task<> TunnelController::disconnect(QString initiator, std::stop_token stop, StopKind kind)
{
    if (!hasConfiguration())
        co_return;
    const bool withinConnect = kind == StopKind::withinConnect;
    // Told at once: the save and the stop may take a while on a slow service.
    m_state.setStatus(withinConnect ? VPNStatus::connecting : VPNStatus::disconnecting);
    SessionState::Session& session = m_state.session();
    session.expectedDisconnect = true;
    session.autoReconnectAttempts = 0;
    m_meter.stopTrafficRefreshTimer();

    TunnelConfiguration configuration = *session.tunnelManager;
    setOnDemand(configuration, false);
    // The stop goes on whatever became of the save, a cancelled one included.
    co_await saveQuietly(configuration, stop, WhenStopped::refused);
    markVPNStopByApp(m_state.appGroup(), m_clock.secondsSince1970(), initiator);
    m_tunnel.stop();
    m_state.setStatus(withinConnect ? VPNStatus::connecting : VPNStatus::disconnected);
    m_meter.resetSession();
}

Task<> TunnelController::waitForStatus(TunnelStatus target, Duration timeout, std::stop_token stop)
{
    const Duration start = m_clock.steady();
    bool connectingSeen = false;
    while (m_clock.steady() - start < timeout) {
        if (hasConfiguration()) {
            const TunnelStatus status = m_tunnel.status();
            if (status == target)
                co_return;
            // A tunnel that is down before it was ever seen coming up may not have begun yet.
            if (!connectingSeen)
                connectingSeen = status == TunnelStatus::connecting;
            else if (isDown(status))
                throw disconnectedWhileStartingError();
        }
        co_await pollPause(statusPoll, stop);
    }
    if (!hasConfiguration())
        co_return;
    TunnelStatus status = m_tunnel.status();
    if (status == TunnelStatus::connecting || status == TunnelStatus::reasserting) {
        const Duration graceStart = m_clock.steady();
        while (true) {
            if (status == target)
                co_return;
            if (isDown(status))
                throw disconnectedWhileStartingError();
            if (m_clock.steady() - graceStart >= grace)
                co_return;
            co_await pollPause(gracePoll, stop);
            status = m_tunnel.status();
        }
    }
    if (isDown(status))
        throw disconnectedWhileStartingError();
}

Task<> TunnelController::pollPause(Duration interval, std::stop_token stop)
{
    const auto early = std::make_shared<std::stop_source>();
    const std::stop_callback forward(stop, [early] { early->request_stop(); });
    // Queued: the wait goes on after everyone else has heard of the change, never inside its signal.
    const QMetaObject::Connection changed = QObject::connect(
        &m_tunnel, &VPNTunnel::statusDidChange, &m_tunnel, [early] { early->request_stop(); }, Qt::QueuedConnection);
    const auto disconnect = qScopeGuard([&changed] { QObject::disconnect(changed); });
    co_await m_clock.sleepUnlessStopped(interval, early->get_token());
    if (stop.stop_requested())
        throw Cancelled();
}

Task<> TunnelController::waitUntilDisconnected(Duration timeout, std::stop_token stop)
{
    if (!hasConfiguration())
        co_return;
    const Duration start = m_clock.steady();
    // A stop ends the wait: the chain that waited is over.
    while (m_clock.steady() - start < timeout && !isDown(m_tunnel.status())) {
        try {
            co_await pollPause(statusPoll, stop);
        } catch (const Cancelled&) {
            co_return;
        }
    }
}

// ---- The on-demand rule ----

Task<> TunnelController::disableOnDemand(std::stop_token stop)
{
    if (!hasConfiguration())
        co_return;
    TunnelConfiguration configuration = *m_state.session().tunnelManager;
    setOnDemand(configuration, false);
    // Said all the same below: the rule is off as far as this run can tell.
    co_await saveQuietly(configuration, stop, WhenStopped::thrown);
    consoleLine(u"🔕 On-demand отключён (предотвращение зацикливания)"_s);
}

Task<> TunnelController::applyOnDemandPreference(std::stop_token stop)
{
    const bool wanted = m_state.alwaysOnMode();
    for (int attempt = 1;; ++attempt) {
        try {
            co_await loadFromPreferences(stop);
            TunnelConfiguration configuration = *m_state.session().tunnelManager;
            if (configuration.isOnDemandEnabled == wanted)
                co_return;
            setOnDemand(configuration, wanted);
            co_await save(configuration, stop);
            co_return;
        } catch (const Error& error) {
            consoleLine(
                u"⚠️ applyOnDemandPreference (попытка "_s + QString::number(attempt) + u"/3): "_s + error.description());
        }
        co_await m_clock.sleep(std::chrono::milliseconds(300), stop);
        if (attempt == 3)
            co_return;
    }
}

void TunnelController::dropStaleOnDemandRule()
{
    if (m_state.alwaysOnMode() || !hasConfiguration())
        return;
    TunnelConfiguration configuration = *m_state.session().tunnelManager;
    if (!configuration.isOnDemandEnabled || !isDown(m_tunnel.status()))
        return;
    setOnDemand(configuration, false);
    m_tasks.spawn(u"dropping an old on-demand rule"_s,
        [this, configuration](std::stop_token stop) { return saveWithoutStaleRule(configuration, stop); });
}

Task<> TunnelController::saveWithoutStaleRule(TunnelConfiguration configuration, std::stop_token stop)
{
    try {
        co_await save(configuration, stop);
        m_log.log(LogCategory::info, u"On-demand rule from an older build removed (always-on is off)"_s);
    } catch (const Error& error) {
        consoleLine(u"⚠️ dropStaleOnDemandRule: "_s + error.description());
    }
}

Task<> TunnelController::handleStopFromSystemIfNeeded(std::stop_token stop)
{
    KeyValueStore* suite = m_state.appGroup().suite();
    if (suite == nullptr || suite->number(kStopFromSystemAt).value_or(0) <= 0 || !hasConfiguration())
        co_return;
    try {
        co_await loadFromPreferences(stop);
    } catch (const Error& error) {
        // Goes on with the configuration in hand.
        consoleLine(u"⚠️ handleStopFromSystemIfNeeded: "_s + error.description());
    }
    if (isOnDemandEnabled()) {
        TunnelConfiguration configuration = *m_state.session().tunnelManager;
        setOnDemand(configuration, false);
        try {
            co_await save(configuration, stop);
        } catch (const Error& error) {
            // The stamp stays, so the next activation tries again.
            m_log.log(LogCategory::reconnect,
                u"Could not remove the on-demand rule after a stop from Control Center: "_s + error.description());
            co_return;
        }
    }
    suite->remove(kStopFromSystemAt);
    // The provider's notification about the stop would be withdrawn here; this system's provider posts none.
    if (m_tunnel.status() != TunnelStatus::disconnected) {
        markVPNStopByApp(m_state.appGroup(), m_clock.secondsSince1970(), u"app"_s);
        m_tunnel.stop();
    }
    m_state.session().expectedDisconnect = true;
    m_state.setStatus(VPNStatus::disconnected);
}

Task<> TunnelController::forgetAccount(std::stop_token stop)
{
    try {
        if (!hasConfiguration())
            co_await loadFromPreferences(stop);
        if (!hasConfiguration())
            co_return;
        TunnelConfiguration configuration = *m_state.session().tunnelManager;
        configuration.providerConfiguration = {};
        setOnDemand(configuration, false);
        co_await save(configuration, stop);
    } catch (const Error& error) {
        m_log.log(LogCategory::error, u"Could not clear the saved tunnel configuration: "_s + error.description());
    }
}

// ---- Provider messages ----

Task<std::optional<QByteArray>> TunnelController::sendProviderMessage(QByteArray message, std::stop_token stop)
{
    if (!hasConfiguration())
        co_return std::nullopt;
    try {
        co_return co_await m_tunnel.sendProviderMessage(message, stop);
    } catch (const Error&) {
        co_return std::nullopt;
    }
}

void TunnelController::notifyConnectivityProbeFailed()
{
    if (!hasConfiguration())
        return;
    m_tasks.spawn(u"telling the provider that the probe failed"_s, [this](std::stop_token stop) {
        return sendProviderMessageQuietly(QByteArrayLiteral("connectivityProbeFailed"), stop);
    });
}

Task<> TunnelController::sendProviderMessageQuietly(QByteArray message, std::stop_token stop)
{
    co_await sendProviderMessage(std::move(message), stop);
}

} // namespace tavik
