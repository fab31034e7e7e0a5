#include "tunnel/TunnelService.h"

#include "base/Console.h"
#include "models/DirectRoutingPreferences.h"
#include "models/DirectRoutingRegion.h"
#include "models/LogStore.h"
#include "tunnel/TunnelErrors.h"

#include <QJsonDocument>

#include <algorithm>

namespace tavik::tunnel {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString configurationKey = u"tunnel_configuration"_s;

// The first retry comes after two seconds; each failure doubles the wait, up to a minute.
Duration reconnectDelay(int failedAttempts)
{
    const int doublings = std::min(failedAttempts, 5);
    return std::min<Duration>(2s * (1 << doublings), 60s);
}

// The members of a provider message that describe the server; a switch replaces all of them.
const QStringList serverKeys
    = {u"connection_string"_s, u"server_ip"_s, u"is_bypass"_s, u"auto_server_ips"_s, u"xray_config"_s};

} // namespace

TunnelService::TunnelService(
    KeyValueStore& store, AppGroup& group, ProxyCore& core, Routing& routing, LogStore& log, Clock& clock)
    : m_store(store)
    , m_group(group)
    , m_log(log)
    , m_core(core)
    , m_routing(routing)
    , m_clock(clock)
{
    if (configuration())
        m_status = TunnelStatus::disconnected;
    const auto droppedWhileUp = [this](const Error& why) {
        if (m_status == TunnelStatus::connected)
            dropped(why);
    };
    connect(&m_core, &ProxyCore::ended, this, droppedWhileUp);
    connect(&m_routing, &Routing::lost, this, droppedWhileUp);
}

TunnelService::~TunnelService()
{
    m_reconnect.cancelAll();
    m_tunnel.cancelAll();
    takeDown();
}

// The routing goes first, so that no packet is sent to a core that is no longer there.
void TunnelService::takeDown()
{
    m_routing.remove();
    m_core.stop();
}

std::optional<QJsonObject> TunnelService::configuration() const
{
    const std::optional<QString> text = m_store.string(configurationKey);
    if (!text)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8());
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

void TunnelService::save(const QJsonObject& configuration)
{
    if (configuration.contains(u"providerConfiguration"_s)
        && !configuration.value(u"providerConfiguration"_s).isObject())
        throw requestError(malformedRequest, u"providerConfiguration must be an object."_s);
    if (configuration.contains(u"isOnDemandEnabled"_s) && !configuration.value(u"isOnDemandEnabled"_s).isBool())
        throw requestError(malformedRequest, u"isOnDemandEnabled must be a Boolean."_s);
    const QString text = QString::fromUtf8(QJsonDocument(configuration).toJson(QJsonDocument::Compact));
    if (!m_store.setValue(configurationKey, text))
        throw requestError(notPossibleNow, u"The configuration could not be stored."_s);
    if (!onDemandEnabled()) {
        m_reconnect.cancelAll();
        m_failedReconnects = 0;
    }
    if (m_status == TunnelStatus::invalid)
        setStatus(TunnelStatus::disconnected);
}

void TunnelService::start(const QString& initiator)
{
    const std::optional<QJsonObject> saved = configuration();
    if (!saved)
        throw requestError(notPossibleNow, u"No configuration is saved."_s);
    if (m_status != TunnelStatus::disconnected)
        return;
    consoleLine(u"Starting the tunnel for: "_s + initiator);
    m_reconnect.cancelAll();
    m_lastDisconnectError.reset();
    m_tunnel.spawn(u"tunnel start"_s,
        [this, provider = saved->value(u"providerConfiguration"_s).toObject()](
            std::stop_token stop) { return run(provider, stop); });
}

Task<> TunnelService::run(QJsonObject provider, std::stop_token stop)
{
    setStatus(TunnelStatus::connecting);
    try {
        CoreSettings settings = m_core.nextSettings();
        settings.directCountry = directRoutingCountry();
        const QJsonObject core = assembleCoreConfiguration(provider, settings);
        co_await m_core.start(core, settings, stop);
        co_await m_routing.apply(settings, stop);
        m_running = provider;
        m_settings = settings;
        m_failedReconnects = 0;
        setStatus(TunnelStatus::connected);
    } catch (const Cancelled&) {
        // A stop took over; it reports the status itself.
        co_return;
    } catch (const Error& error) {
        dropped(error);
    }
}

std::optional<QString> TunnelService::directRoutingCountry()
{
    const KeyValueStore* suite = m_group.suite();
    if (suite == nullptr || suite->boolean(DirectRoutingPreferences::enabledKey.toString()) != true)
        return std::nullopt;
    const auto region = directRoutingRegion(suite->string(DirectRoutingPreferences::regionKey.toString()));
    if (!region)
        return std::nullopt;
    if (!m_core.hasGeoData()) {
        m_log.log(LogCategory::net,
            u"Direct routing for "_s + rawValue(*region)
                + u" is off: the proxy core has no geo data, so everything goes through the tunnel"_s);
        return std::nullopt;
    }
    return rawValue(*region).toLower();
}

void TunnelService::stop()
{
    m_reconnect.cancelAll();
    m_failedReconnects = 0;
    if (m_status == TunnelStatus::disconnected || m_status == TunnelStatus::invalid)
        return;
    setStatus(TunnelStatus::disconnecting);
    m_tunnel.cancelAll();
    takeDown();
    m_running = {};
    setStatus(TunnelStatus::disconnected);
}

void TunnelService::stopFromSystem()
{
    const bool running = m_status != TunnelStatus::disconnected && m_status != TunnelStatus::invalid;
    if (KeyValueStore* suite = m_group.suite(); running && suite != nullptr)
        suite->set(u"vpn_stop_from_system_at"_s, double(m_clock.now().toMSecsSinceEpoch()) / 1000.0);
    stop();
}

void TunnelService::dropped(const Error& why)
{
    consoleLine(u"⚠️ The tunnel went down: "_s + why.debugText());
    takeDown();
    m_lastDisconnectError = why;
    m_running = {};
    setStatus(TunnelStatus::disconnected);
    if (!onDemandEnabled())
        return;
    const Duration delay = reconnectDelay(m_failedReconnects++);
    m_reconnect.spawn(
        u"on-demand reconnection"_s, [this, delay](std::stop_token stop) { return reconnectLater(delay, stop); });
}

Task<> TunnelService::reconnectLater(Duration delay, std::stop_token stop)
{
    co_await m_clock.sleep(delay, stop);
    if (m_status == TunnelStatus::disconnected && onDemandEnabled())
        start(u"on-demand"_s);
}

void TunnelService::startOnDemandIfEnabled()
{
    if (onDemandEnabled() && m_status == TunnelStatus::disconnected)
        start(u"on-demand"_s);
}

bool TunnelService::onDemandEnabled() const
{
    const std::optional<QJsonObject> saved = configuration();
    return saved && saved->value(u"isOnDemandEnabled"_s).toBool(false);
}

Task<QString> TunnelService::message(QJsonValue data, std::stop_token stop)
{
    if (data.isString()) {
        const QString text = data.toString();
        if (text == u"getStats") {
            if (!isUp())
                throw requestError(notPossibleNow, u"No tunnel is running."_s);
            const TrafficCounts counts = co_await m_core.counts(stop);
            co_return QString::fromUtf8(
                QJsonDocument(QJsonObject {{u"up"_s, qint64(counts.up)}, {u"down"_s, qint64(counts.down)}})
                    .toJson(QJsonDocument::Compact));
        }
        if (text == u"connectivityProbeFailed") {
            consoleLine(u"⚠️ The application could not reach the internet through the tunnel."_s);
            co_return QString();
        }
        data = QJsonDocument::fromJson(text.toUtf8()).object();
    }
    const QJsonObject request = data.toObject();
    if (request.value(u"action"_s).toString() != u"switchServer")
        throw requestError(unknownOperation, u"The message is not one the service knows."_s);
    co_return co_await switchServer(request, stop);
}

Task<QString> TunnelService::switchServer(QJsonObject request, std::stop_token stop)
{
    if (m_status != TunnelStatus::connected)
        throw requestError(notPossibleNow, u"No tunnel is running."_s);
    QJsonObject provider = m_running;
    for (const QString& key : serverKeys) {
        if (request.contains(key))
            provider.insert(key, request.value(key));
        else
            provider.remove(key);
    }
    // A configuration that cannot be assembled is refused before the running tunnel is touched.
    const QJsonObject core = assembleCoreConfiguration(provider, m_settings);
    setStatus(TunnelStatus::reasserting);
    // The routing stays: while the new core comes up, traffic waits for it instead of leaving outside the tunnel.
    m_core.stop();
    try {
        co_await m_core.start(core, m_settings, stop);
    } catch (const Error& error) {
        if (m_status != TunnelStatus::reasserting)
            throw requestError(notPossibleNow, u"The tunnel was stopped during the switch."_s);
        dropped(error);
        throw;
    }
    m_running = provider;
    setStatus(TunnelStatus::connected);
    co_return u"ok"_s;
}

void TunnelService::setStatus(TunnelStatus status)
{
    if (status == m_status)
        return;
    m_status = status;
    Q_EMIT statusChanged(status);
}

} // namespace tavik::tunnel
