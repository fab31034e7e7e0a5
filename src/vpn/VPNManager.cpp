#include "vpn/VPNManager.h"

#include "base/Console.h"
#include "models/SubscriptionAutoEntry.h"

#include <QTimer>

namespace tavik {

using namespace Qt::StringLiterals;

VPNManager::VPNManager(Platform platform, Stores stores, Settings settings, QObject* parent)
    : QObject(parent)
    , m_platform(platform)
    , m_state(stores.state)
    , m_access(stores.access)
    , m_catalogue(stores.catalogue)
    , m_log(stores.log)
    , m_clock(stores.clock)
    , m_settings(std::move(settings))
    , m_meter({m_state, platform.tunnel, stores.api, stores.keychain, stores.subscriptionCache, stores.clock})
    , m_variants(m_state, stores.catalogue)
    , m_resolution(platform.http, platform.resolver, m_settings.dohPrimaryOrigin, m_settings.dohSecondaryOrigin)
    , m_probe(platform.http, stores.clock, m_settings.probeOrigins, m_settings.apiBaseUrl)
    , m_activator(platform.extension, platform.location, m_settings.providerBundleIdentifier)
    , m_reports({m_state, stores.api, m_state.preferences(), m_state.appGroup(), stores.deviceIdentity, stores.pings,
          stores.bypassPlan, platform.reachability, stores.clock})
    , m_tunnelController({m_state, m_meter, platform.tunnel, stores.access, m_variants, m_resolution, platform.resolver,
          stores.deviceIdentity, stores.displayNames, stores.log, stores.clock, m_settings.providerBundleIdentifier,
          m_settings.apiBaseUrl})
    , m_providerSignals(m_state, m_variants, stores.log, stores.clock)
    , m_connector({m_state, m_tunnelController, m_meter, stores.access, m_variants, m_providerSignals, m_reports,
          m_probe, m_activator, stores.api, stores.subscriptionCache, stores.notifications, stores.catalogue,
          [this](const QDateTime& since) { return appStayedActive(since); }, stores.log, stores.clock})
    , m_statusMonitor({m_state, m_meter, m_tunnelController, platform.tunnel, stores.log, stores.clock,
          [this](QString initiator, std::stop_token stop) { return connect(std::move(initiator), stop); }})
    , m_switcher({m_state, m_tunnelController, stores.access, m_resolution, m_reports, stores.catalogue, stores.pings,
          stores.log, stores.clock,
          [this](QString initiator, std::stop_token stop) { return connect(std::move(initiator), stop); }})
{
    // Always-on is carried into the saved configuration whenever it is assigned, once there is one.
    QObject::connect(&m_state, &SessionState::alwaysOnModeAssigned, this, [this] {
        if (m_tunnelController.hasConfiguration())
            m_tasks.spawn(u"always-on"_s,
                [this](std::stop_token stop) { return m_tunnelController.applyOnDemandPreference(stop); });
    });
    // Another protocol preference changes which variant of each server is shown and selected.
    QObject::connect(&m_state, &SessionState::protocolPreferenceSaved, this, [this] {
        m_catalogue.rebuildServers();
        m_connector.resyncSelectedServer();
    });
    // The catalogue hands on the carrier's order of the bypass servers, which the bypass plan keeps; then the
    // carrier of the network in use is asked for on its own.
    QObject::connect(&stores.catalogue, &ServersCache::bypassPlanArrived, this,
        [this, &plan = stores.bypassPlan](const QStringList& order, const std::optional<QString>& carrier) {
            plan.save(order, carrier);
            m_tasks.spawn(
                u"carrier refresh"_s, [this](std::stop_token stop) { return m_access.refreshBypassPlan(stop); });
        });
    QObject::connect(&stores.notifications, &Notifications::userLoggedOut, this,
        [this] { m_tasks.spawn(u"sign-out"_s, [this](std::stop_token stop) { return signOut(stop); }); });
}

void VPNManager::start()
{
    m_state.restore();

    KeyValueStore* suite = m_state.appGroup().suite();
    const QStringList links = suite
        ? suite->stringList(AccessConfiguration::kWidgetSubscriptionLinks).value_or(QStringList())
        : QStringList();
    if (!links.isEmpty()) {
        m_state.bookkeeping().cachedSubscriptionLinks = links;
        if (m_access.publishEndpointLists(links, false))
            QTimer::singleShot(0, this, [this] { m_catalogue.rebuildServers(); });
    }
    QTimer::singleShot(0, this, [this] {
        QList<Server> automatic;
        for (const SubscriptionAutoEntry::Entry& entry : SubscriptionAutoEntry::loadAutoEntries(m_state.preferences()))
            automatic.append(SubscriptionAutoEntry::server(entry));
        m_state.setAutoServers(automatic);
    });

    m_statusMonitor.observe();
    QObject::connect(
        &m_platform.activity, &ApplicationActivity::didBecomeActive, this, [this] { appDidBecomeActive(); });
    QObject::connect(
        &m_platform.activity, &ApplicationActivity::willResignActive, this, [this] { appWillResignActive(); });

    m_activator.activate();
    // The service may start after the window, or restart: each time it comes, the configuration is read again
    // (and made when there is none), and the status follows from the service itself.
    QObject::connect(&m_platform.tunnel, &VPNTunnel::serviceAvailabilityChanged, this, [this](bool available) {
        if (!available) {
            m_activator.serviceWentAway();
            return;
        }
        m_activator.activate();
        loadTunnelConfiguration();
    });
    loadTunnelConfiguration();
    m_reports.flushPendingSessionEnds();
    m_switcher.startNetworkTypeMonitor(m_platform.pathMonitor);
    m_providerSignals.observe(
        m_platform.crossProcess, m_settings.udpBlockedNotification, m_settings.protocolFallbackNotification);
    QTimer::singleShot(0, this, [this] { m_access.refreshSubscriptionLinksInBackground(); });
}

void VPNManager::loadTunnelConfiguration()
{
    // A load that has not finished asked a service that is gone or has come back since: the new one replaces it.
    m_loads.cancelAll();
    m_loads.spawn(u"loading the tunnel configuration"_s,
        [this](std::stop_token stop) { return m_tunnelController.loadOrCreateTunnelManager(stop); });
}

Task<> VPNManager::connect(QString initiator, std::stop_token stop)
{
    co_await m_connector.connect(std::move(initiator), stop);
}

void VPNManager::endPendingWork(bool moves)
{
    m_connector.cancel();
    m_statusMonitor.cancelPending();
    m_switcher.cancel();
    if (moves)
        m_moves.cancelAll();
}

Task<> VPNManager::disconnect(QString initiator, std::stop_token stop)
{
    // Told before anything ends, so that the connect it ends publishes nothing of its own on the way out.
    const VPNStatus shown = m_state.status();
    if (m_tunnelController.hasConfiguration() && shown != VPNStatus::disconnected && shown != VPNStatus::error)
        m_state.setStatus(VPNStatus::disconnecting);
    // Nothing that was going to bring the tunnel up may do so after this.
    endPendingWork(true);
    co_await m_tunnelController.disconnect(std::move(initiator), stop);
    // Without a tunnel configuration nothing can be up, whatever a cancelled connect had shown.
    if (!m_tunnelController.hasConfiguration())
        m_state.setStatus(VPNStatus::disconnected);
}

Task<> VPNManager::signOut(std::stop_token stop)
{
    // A tunnel that is up or coming up goes down as by the disconnect button; one that is already going down or
    // has failed is left to itself, and only what would bring it up again is ended.
    const VPNStatus status = m_state.status();
    if (status == VPNStatus::connected || status == VPNStatus::connecting)
        co_await disconnect(disconnectButtonInitiator, stop);
    else
        endPendingWork(true);
    co_await m_tunnelController.forgetAccount(stop);
    m_access.forgetAccount();
    // The account's links and token were overwritten or removed; nothing of them may stay in the stores' files.
    m_state.preferences().scrub();
    if (KeyValueStore* suite = m_state.appGroup().suite())
        suite->scrub();
}

Task<> VPNManager::switchServer(Server server, std::stop_token stop)
{
    co_await m_switcher.switchServer(std::move(server), stop);
}

void VPNManager::moveLiveConnection(MoveReason reason)
{
    m_moves.cancelAll();
    const quint64 generation = ++m_moveGeneration;
    m_state.setSwitchingServer(true);
    m_moves.spawn(u"moving the connection"_s,
        [this, reason, generation](std::stop_token stop) { return move(reason, generation, stop); });
}

Task<> VPNManager::move(MoveReason reason, quint64 generation, std::stop_token stop)
{
    const bool forRouting = reason == MoveReason::routingChanged;
    const QString failureLine = reason == MoveReason::serverLink ? u"❌ Ошибка переключения сервера из виджета: "_s
                                                                 : u"❌ Error processing server switch: "_s;
    try {
        endPendingWork(false);
        try {
            co_await m_tunnelController.disconnect(
                disconnectButtonInitiator, stop, TunnelController::StopKind::withinConnect);
        } catch (const Error&) {
            // A failed stop ends a move to another server; the new routing is brought up all the same.
            if (!forRouting)
                throw;
        }
        co_await m_clock.sleep(movePause, stop);
        if (!forRouting)
            co_await m_access.refreshConfig(stop);
        co_await m_tunnelController.reloadTunnelManager(stop);
        co_await m_connector.connect(Connector::userInitiator, stop);
    } catch (const Cancelled&) {
        // A later wish took over: it says when switching is over.
        consoleLine(u"🔀 The connection move ended early"_s);
    } catch (const Error& error) {
        // A connect that failed has been told by the failure notice already.
        if (!forRouting)
            consoleLine(failureLine + error.description());
    }
    // Only the latest move says when switching is over.
    if (generation == m_moveGeneration)
        m_state.setSwitchingServer(false);
}

void VPNManager::acceptLTESwitchSuggestion()
{
    m_switcher.acceptLTESwitchSuggestion();
}

bool VPNManager::enableDirectRouting(DirectRoutingRegion region)
{
    return m_providerSignals.enableDirectRouting(region);
}

bool VPNManager::disableDirectRouting()
{
    return m_providerSignals.disableDirectRouting();
}

Task<> VPNManager::reloadTunnelManager(std::stop_token stop)
{
    co_await m_tunnelController.reloadTunnelManager(stop);
}

QString VPNManager::formattedConnectionTime() const
{
    return m_meter.formattedConnectionTime();
}

QString VPNManager::formattedBytes() const
{
    return m_meter.formattedBytes();
}

QString VPNManager::formattedServerTotalMb() const
{
    return m_meter.formattedServerTotalMb();
}

std::pair<QString, QString> VPNManager::formattedServerUpDownMb() const
{
    return m_meter.formattedServerUpDownMb();
}

void VPNManager::appDidBecomeActive()
{
    m_state.applyWidgetServerSelection();
    m_access.refreshSubscriptionLinksInBackground();
    m_providerSignals.applyTunnelProtocolFallback();
    m_providerSignals.handleUDPBlockedSignal();
    m_tasks.spawn(u"stop from the system"_s,
        [this](std::stop_token stop) { return m_tunnelController.handleStopFromSystemIfNeeded(stop); });
}

void VPNManager::appWillResignActive()
{
    m_state.session().lastResignActiveAt = m_clock.now();
}

bool VPNManager::appStayedActive(const QDateTime& since) const
{
    const std::optional<QDateTime>& resigned = m_state.session().lastResignActiveAt;
    if (resigned && *resigned >= since)
        return false;
    return m_platform.activity.isActive();
}

} // namespace tavik
