#include "vpn/ServerSwitcher.h"

#include "access/StoredLink.h"
#include "base/Console.h"
#include "base/Error.h"
#include "models/IPv4.h"
#include "models/SubscriptionAutoEntry.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace tavik {

using namespace Qt::StringLiterals;

namespace {

void throwIfStopped(const std::stop_token& stop)
{
    if (stop.stop_requested())
        throw Cancelled();
}

} // namespace

ServerSwitcher::ServerSwitcher(Services services, QObject* parent)
    : QObject(parent)
    , m_state(services.state)
    , m_tunnel(services.tunnel)
    , m_access(services.access)
    , m_resolution(services.resolution)
    , m_reports(services.reports)
    , m_catalogue(services.catalogue)
    , m_pings(services.pings)
    , m_log(services.log)
    , m_clock(services.clock)
    , m_connect(std::move(services.connect))
{
}

void ServerSwitcher::startNetworkTypeMonitor(PathMonitor& monitor)
{
    QObject::connect(&monitor, &PathMonitor::pathUpdated, this, [this](const NetworkPath& path) {
        const bool cellular = path.usesCellular || path.isExpensive;
        m_state.session().isNetworkAvailable = path.satisfied;
        if (m_state.isOnCellular() == cellular)
            return;
        m_state.setOnCellular(cellular);
        handleNetworkTypeChange(cellular);
    });
    monitor.start();
}

void ServerSwitcher::handleNetworkTypeChange(bool cellular)
{
    m_log.log(LogCategory::net, u"Network changed: "_s + (cellular ? u"cellular (LTE/5G)"_s : u"Wi-Fi"_s));
    if (KeyValueStore* suite = m_state.appGroup().suite())
        suite->set(kOnCellular, cellular);
    if (m_state.isSwitchingServer())
        return;
    m_state.setCellularDegraded(false);
    // Nothing moves on the way to cellular: the user's choice stands there.
    if (cellular)
        return;

    SessionState::Session& session = m_state.session();
    const std::optional<Server> selected = m_state.connectedServer();
    std::optional<Server> target;
    if ((selected && selected->id == kAutoLteServerId) || session.autoLTEFallbackFrom) {
        const QList<Server> automatic = m_state.autoServers();
        const auto wifi = std::find_if(
            automatic.begin(), automatic.end(), [](const Server& server) { return server.id == kAutoWifiServerId; });
        if (wifi != automatic.end()) {
            target = *wifi;
            session.autoLTEFallbackFrom.reset();
        }
    }
    if (!selected || !selected->isMobileBypass())
        return;
    if (!target)
        target = pickLTEServer(false);
    if (!target)
        return;

    const VPNStatus status = m_state.status();
    if (status == VPNStatus::connected || status == VPNStatus::connecting) {
        consoleLine(u"🔀 Wi-Fi → возврат на обычный: "_s + target->name);
        startSwitch(*target);
    } else {
        m_state.setConnectedServer(target);
    }
}

std::optional<Server> ServerSwitcher::pickLTEServer(bool bypass) const
{
    const std::optional<Server> selected = m_state.connectedServer();
    const QString country = selected ? selected->countryCode.toUpper() : QString();

    if (bypass) {
        const QList<Server> servers = m_access.lteBypassServers();
        if (servers.isEmpty())
            return std::nullopt;
        if (!country.isEmpty())
            for (const Server& server : servers)
                if (server.countryCode.toUpper() == country)
                    return server;
        return servers.first();
    }

    QList<Server> regular;
    for (const Server& server : m_catalogue.servers())
        if (server.available && !server.isMobileBypass())
            regular.append(server);
    if (regular.isEmpty())
        return std::nullopt;
    if (!country.isEmpty()) {
        QList<Server> sameCountry;
        for (const Server& server : regular)
            if (server.countryCode.toUpper() == country)
                sameCountry.append(server);
        if (std::optional<Server> fastest = m_pings.lowestPingServer(sameCountry))
            return fastest;
    }
    return m_pings.lowestPingServer(regular);
}

void ServerSwitcher::startSwitch(Server server)
{
    m_switches.spawn(
        u"server switch"_s, [this, server](std::stop_token stop) { return switchServer(server, std::move(stop)); });
}

void ServerSwitcher::cancel()
{
    if (m_current)
        m_current->request_stop();
}

Task<> ServerSwitcher::switchServer(Server server, std::stop_token stop)
{
    // The later wish wins: the switch under way ends here, and this one ends with a disconnect, a sign-out or the
    // caller's own stop.
    cancel();
    const auto own = std::make_shared<std::stop_source>();
    m_current = own;
    const std::stop_callback follow(stop, [own] { own->request_stop(); });
    const std::stop_token token = own->get_token();

    m_state.setSwitchingServer(true);
    try {
        co_await moveTo(std::move(server), token);
    } catch (const Cancelled&) {
        finishSwitch(own);
        throw;
    } catch (const std::exception& error) {
        const auto* known = dynamic_cast<const Error*>(&error);
        consoleLine(u"⚠️ Авто-переключение не удалось: "_s
            + (known != nullptr ? known->description() : QString::fromUtf8(error.what())));
    }
    finishSwitch(own);
}

void ServerSwitcher::finishSwitch(const std::shared_ptr<std::stop_source>& own)
{
    // A later switch has the flag now, and clears it when it ends.
    if (m_current != own)
        return;
    m_current.reset();
    m_state.setSwitchingServer(false);
}

Task<> ServerSwitcher::moveTo(Server server, std::stop_token stop)
{
    m_state.setConnectedServer(server);
    const VPNStatus status = m_state.status();
    const bool seamless = status == VPNStatus::connected || status == VPNStatus::connecting;

    // So that the stored link belongs to the new server; when it fails the seamless way finds out.
    co_await m_access.refreshConfig(stop);
    throwIfStopped(stop);

    if (seamless) {
        if (co_await sendSeamlessSwitch(stop)) {
            consoleLine(u"🔀 Бесшовное переключение → "_s + server.name);
            if (const std::optional<QString> link = savedConnectionString(m_state.preferences()))
                m_reports.sendSmartReport(*link);
            co_return;
        }
        throwIfStopped(stop);
        consoleLine(u"⚠️ Бесшовный свап не удался — полный реконнект"_s);
        co_await m_tunnel.disconnect(u"server switch"_s, stop, TunnelController::StopKind::withinConnect);
        co_await m_clock.sleep(reconnectPause, stop);
    }
    co_await m_tunnel.reloadTunnelManager(stop);
    throwIfStopped(stop);
    co_await m_connect(fallbackInitiator, stop);
}

Task<bool> ServerSwitcher::sendSeamlessSwitch(std::stop_token stop)
{
    const TunnelStatus status = m_tunnel.connectionStatus();
    if (!m_tunnel.hasConfiguration() || (status != TunnelStatus::connected && status != TunnelStatus::reasserting))
        co_return false;

    const std::optional<QString> stored = savedConnectionString(m_state.preferences());
    if (!stored || stored->isEmpty())
        co_return false;
    const QString& link = *stored;
    const std::optional<Server> selected = m_state.connectedServer();
    // After a failed refresh the stored link may still be the previous server's: the provider would then be sent
    // that server's link with the new server's address.
    if (selected && (!hasStoredLinkFor(m_state.preferences(), selected->id) || !linkMatchesServer(link, selected)))
        co_return false;

    const QString host = selected ? selected->ipAddress : u"0.0.0.0"_s;
    const std::optional<SubscriptionAutoEntry::Kind> kind = automaticLinkKind(link);
    const QString resolutionLink = kind ? u"vless://auto@"_s + host + u":443"_s : link;
    QStringList automaticHosts;
    if (kind)
        if (const auto entry = SubscriptionAutoEntry::autoEntry(*kind, m_state.preferences()))
            automaticHosts = entry->hosts;

    const QString address = co_await m_resolution.resolvePublicIPv4(host, resolutionLink, stop);
    const QMap<QString, QString> automaticAddresses = co_await m_resolution.resolveAutoServerIPs(automaticHosts, stop);
    throwIfStopped(stop);
    if (!isIPv4Address(address) || isReservedIPv4(address))
        co_return false;

    QJsonObject message {
        {u"action"_s, u"switchServer"_s},
        {u"connection_string"_s, link},
        {u"server_ip"_s, address},
        {u"is_bypass"_s, selected && selected->isMobileBypass()},
    };
    if (!automaticAddresses.isEmpty()) {
        QJsonObject addresses;
        for (auto it = automaticAddresses.begin(); it != automaticAddresses.end(); ++it)
            addresses.insert(it.key(), it.value());
        message.insert(u"auto_server_ips"_s, addresses);
    }
    // The provider builds these two modes' configuration from the link itself.
    if (!link.contains(u"mode=packet-up"_s) && !link.contains(u"mode=stream-one"_s))
        if (const std::optional<QString> config = m_access.cachedXrayConfig(link))
            message.insert(u"xray_config"_s, *config);

    // A provider that stays silent must not hold the switch, and its busy flag, for ever.
    const auto bounded = std::make_shared<std::stop_source>();
    const std::stop_callback follow(stop, [bounded] { std::shared_ptr<std::stop_source>(bounded)->request_stop(); });
    const std::shared_ptr<void> deadline = m_clock.schedule(
        switchReplyTimeout, [bounded] { std::shared_ptr<std::stop_source>(bounded)->request_stop(); });
    std::optional<QByteArray> reply;
    try {
        reply = co_await m_tunnel.sendProviderMessage(
            QJsonDocument(message).toJson(QJsonDocument::Compact), bounded->get_token());
    } catch (const Cancelled&) {
        throwIfStopped(stop);
    } catch (const Error&) {
        co_return false;
    }
    co_return reply && *reply == "ok";
}

void ServerSwitcher::acceptLTESwitchSuggestion()
{
    m_state.setHysteriaUDPBlockedNotice(false);
    const std::optional<Server> server = pickLTEServer(true);
    if (!server)
        return;
    m_log.log(LogCategory::switching,
        u"UDP is blocked → switching to the LTE server at the user's request: "_s + server->name);
    startSwitch(*server);
}

} // namespace tavik
