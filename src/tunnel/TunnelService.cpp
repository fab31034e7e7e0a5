#include "tunnel/TunnelService.h"

#include "BuildSettings.h"
#include "base/Console.h"
#include "models/DirectRoutingPreferences.h"
#include "models/DirectRoutingRegion.h"
#include "models/LogStore.h"
#include "models/ServerProtocol.h"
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

// The members of a provider message that describe the server; a switch replaces all of them. A switch names no
// other link, so the one of the server before it goes.
const QStringList serverKeys
    = {u"connection_string"_s, u"server_ip"_s, u"is_bypass"_s, u"auto_server_ips"_s, u"xray_config"_s, u"transport"_s,
        u"fallback_connection_string"_s, u"fallback_server_ip"_s, u"fallback_xray_config"_s};
const QStringList fallbackKeys = {u"fallback_connection_string"_s, u"fallback_server_ip"_s, u"fallback_xray_config"_s};

// A Hysteria2 core that ends within this long of coming up could not run after all.
constexpr Duration earlyExit = 10s;
// The application reads a memory sample as fresh for ten seconds.
constexpr Duration memorySampleInterval = 5s;

double secondsSince1970(const QDateTime& moment)
{
    return double(moment.toMSecsSinceEpoch()) / 1000.0;
}

bool onHysteria2(const QJsonObject& provider)
{
    return isHysteria2Link(provider.value(u"connection_string"_s).toString().trimmed());
}

// The same server's other link for a Hysteria2 tunnel, as the configuration to run it with; none when the
// application named none, or named a Hysteria2 link again.
std::optional<QJsonObject> fallbackConfiguration(const QJsonObject& provider)
{
    const QString link = provider.value(u"fallback_connection_string"_s).toString().trimmed();
    if (!onHysteria2(provider) || link.isEmpty() || isHysteria2Link(link))
        return std::nullopt;
    QJsonObject fallback = provider;
    fallback.insert(u"connection_string"_s, link);
    fallback.insert(u"transport"_s, u"vless"_s);
    fallback.remove(u"server_ip"_s);
    fallback.remove(u"xray_config"_s);
    if (const QString address = provider.value(u"fallback_server_ip"_s).toString(); !address.isEmpty())
        fallback.insert(u"server_ip"_s, address);
    if (const QString core = provider.value(u"fallback_xray_config"_s).toString(); !core.isEmpty())
        fallback.insert(u"xray_config"_s, core);
    for (const QString& key : fallbackKeys)
        fallback.remove(key);
    return fallback;
}

QJsonObject withoutFallback(QJsonObject provider)
{
    for (const QString& key : fallbackKeys)
        provider.remove(key);
    return provider;
}

} // namespace

TunnelService::TunnelService(KeyValueStore& store, AppGroup& group, ProxyCore& core, Routing& routing, LogStore& log,
    Clock& clock, MemoryGauge memory)
    : m_store(store)
    , m_group(group)
    , m_log(log)
    , m_core(core)
    , m_routing(routing)
    , m_clock(clock)
    , m_memory(std::move(memory))
{
    if (configuration())
        m_status = TunnelStatus::disconnected;
    connect(&m_core, &ProxyCore::ended, this, &TunnelService::coreEnded);
    connect(&m_routing, &Routing::lost, this, [this](const Error& why) {
        if (m_status == TunnelStatus::connected)
            dropped(why);
    });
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
    m_samples.cancelAll();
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
    m_carried = {};
    try {
        CoreSettings settings = m_core.nextSettings();
        settings.directCountry = directRoutingCountry();
        // Nothing is routed yet: a Hysteria2 configuration that cannot run gives way to the server's other link
        // before any traffic is sent to the core. A core whose server carries nothing is not a tunnel: the status
        // never says connected for it, and its error says the server is unreachable.
        QJsonObject running = provider;
        std::optional<Error> hysteriaFailure;
        try {
            co_await startCore(running, settings, stop);
            co_await m_core.reachServer(settings, stop);
        } catch (const Error& error) {
            if (!fallbackConfiguration(provider))
                throw;
            hysteriaFailure = error;
        }
        if (hysteriaFailure) {
            running = *fallbackConfiguration(provider);
            co_await startCore(running, settings, stop);
            co_await m_core.reachServer(settings, stop);
        }
        co_await m_routing.apply(settings, stop);
        m_running = running;
        m_settings = settings;
        m_failedReconnects = 0;
        if (hysteriaFailure)
            recordFallback(running, hysteriaFailure->description());
        setStatus(TunnelStatus::connected);
        m_samples.spawn(u"memory samples"_s, [this](std::stop_token samples) { return sampleMemory(samples); });
    } catch (const Cancelled&) {
        // A stop took over; it reports the status itself.
        co_return;
    } catch (const Error& error) {
        dropped(error);
    }
}

QJsonObject TunnelService::runnableConfiguration(const QJsonObject& provider, const CoreSettings& settings) const
{
    // The region ranges stand for the core's own country lists, in our direct route and in the server's rules alike.
    QJsonObject core = withRegionRanges(assembleCoreConfiguration(provider, settings), m_regions);
    if (!m_core.hasGeoData()) {
        int dropped = 0;
        core = withoutGeoRules(core, &dropped);
        if (dropped > 0)
            m_log.log(LogCategory::net,
                u"%1 routing rules of the server's configuration are off: the proxy core has no geo data, so what "
                "they matched goes through the tunnel"_s.arg(dropped));
    }
    for (const QString& transport : uncommonTransports(core)) {
        if (!m_core.speaks(transport))
            throw tunnelError(unsupportedTransport,
                u"The installed proxy core does not speak %1. Install Xray and restart the tunnel service "
                "(systemctl --user restart tavik-tunnel), or choose a server with another protocol."_s.arg(transport));
    }
    return core;
}

Task<> TunnelService::startCore(QJsonObject provider, CoreSettings settings, std::stop_token stop)
{
    const QJsonObject core = runnableConfiguration(provider, settings);
    co_await m_core.start(core, settings, stop);
    m_coreUpSince = m_clock.steady();
}

Task<> TunnelService::replaceCore(QJsonObject provider, Replacement replacement, std::stop_token stop)
{
    // A configuration that cannot run is refused before the running tunnel is touched.
    const QJsonObject next = runnableConfiguration(provider, m_settings);
    const QJsonObject previous = m_running;
    setStatus(TunnelStatus::reasserting);
    co_await carryCounts(stop);
    // The routing stays: while the new core comes up, traffic waits for it instead of leaving outside the tunnel.
    m_core.stop();
    std::optional<Error> failure;
    try {
        co_await m_core.start(next, m_settings, stop);
        // Through the probes' own inbounds, which the routing leaves alone: the user's traffic meanwhile waits for
        // this core and never reaches the probe hosts.
        if (replacement == Replacement::carries)
            co_await m_core.reachServer(m_settings, stop);
    } catch (const Error& error) {
        failure = error;
    }
    const auto stillSwitching = [this] {
        if (m_status == TunnelStatus::reasserting)
            return;
        m_core.stop();
        throw requestError(notPossibleNow, u"The tunnel was stopped during the switch."_s);
    };
    stillSwitching();
    if (!failure) {
        m_running = provider;
        m_coreUpSince = m_clock.steady();
        setStatus(TunnelStatus::connected);
        co_return;
    }
    std::optional<Error> restoreFailure;
    try {
        co_await startCore(previous, m_settings, stop);
    } catch (const Error& error) {
        restoreFailure = error;
    }
    stillSwitching();
    if (restoreFailure)
        dropped(*restoreFailure);
    else
        setStatus(TunnelStatus::connected);
    throw *failure;
}

Task<> TunnelService::carryCounts(std::stop_token stop)
{
    try {
        const TrafficCounts counts = co_await m_core.counts(stop);
        m_carried.up += counts.up;
        m_carried.down += counts.down;
    } catch (const Error& error) {
        // The bytes since the last reading are lost; the tunnel's counts still never go back.
        consoleLine(u"⚠️ The counts of the replaced core could not be read: "_s + error.debugText());
    }
}

void TunnelService::coreEnded(const Error& why)
{
    if (m_status != TunnelStatus::connected)
        return;
    if (fallbackConfiguration(m_running) && m_clock.steady() - m_coreUpSince < earlyExit) {
        m_tunnel.spawn(u"protocol fallback"_s,
            [this, reason = why.description()](std::stop_token stop) { return moveToFallback(reason, false, stop); });
        return;
    }
    dropped(why);
}

Task<> TunnelService::moveToFallback(QString reason, bool udpBlocked, std::stop_token stop)
{
    const std::optional<QJsonObject> fallback = fallbackConfiguration(m_running);
    if (!fallback || m_status != TunnelStatus::connected)
        co_return;
    // One try: should the other link fail too, the tunnel stays on Hysteria2 and is not moved again.
    m_running = withoutFallback(m_running);
    try {
        co_await replaceCore(*fallback, Replacement::listens, stop);
        recordFallback(*fallback, reason);
    } catch (const Error& error) {
        consoleLine(u"⚠️ The tunnel could not move to the server's other link: "_s + error.debugText());
    }
    // Told after the move, so that the application finds the tunnel off Hysteria2 and suggests nothing more.
    if (udpBlocked)
        recordUdpBlocked();
}

void TunnelService::recordFallback(const QJsonObject& fallback, const QString& reason)
{
    // The link is a credential: it goes to the suite, which only the user can read, and to no log.
    m_log.log(LogCategory::switching, u"The tunnel moved from Hysteria2 to the server's other link: "_s + reason);
    if (KeyValueStore* suite = m_group.suite()) {
        suite->set(protocolFallbackAtKey.toString(), secondsSince1970(m_clock.now()));
        suite->set(protocolFallbackLinkKey.toString(), fallback.value(u"connection_string"_s).toString());
    }
    Q_EMIT notificationPosted(settings::protocolFallbackNotification);
}

void TunnelService::recordUdpBlocked()
{
    m_log.log(LogCategory::net, u"Nothing was reachable through Hysteria2: this network seems to block UDP"_s);
    if (KeyValueStore* suite = m_group.suite())
        suite->set(udpBlockedAtKey.toString(), secondsSince1970(m_clock.now()));
    Q_EMIT notificationPosted(settings::udpBlockedNotification);
}

Task<> TunnelService::sampleMemory(std::stop_token stop)
{
    while (true) {
        KeyValueStore* suite = m_group.suite();
        if (const std::optional<double> headroom = m_memory(); headroom && suite != nullptr) {
            suite->set(memoryHeadroomKey.toString(), *headroom);
            suite->set(memorySampledAtKey.toString(), secondsSince1970(m_clock.now()));
        }
        co_await m_clock.sleep(memorySampleInterval, stop);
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
    const QString code = rawValue(*region);
    if (m_regions.has(code)) {
        const QString source = m_regions.replaced.contains(code)
            ? u"the replacement ranges in the user's configuration"_s
            : u"the country address data set "_s + m_regions.version;
        const qsizetype count = m_regions.blocks.value(code).size();
        const QString blocks = count == 1 ? u"1 address block"_s : u"%1 address blocks"_s.arg(count);
        m_log.log(LogCategory::net,
            u"Direct routing for %1: %2 from %3 %4 around the tunnel"_s.arg(
                code, blocks, source, count == 1 ? u"goes"_s : u"go"_s));
        return code.toLower();
    }
    if (m_core.hasGeoData()) {
        m_log.log(LogCategory::net,
            u"Direct routing for "_s + code + u": the proxy core's own geo data tells what goes around the tunnel"_s);
        return code.toLower();
    }
    const QString missing = m_regions.version.isEmpty()
        ? u"this build has no country address data set"_s
        : u"the country address data set %1 has no ranges for it"_s.arg(m_regions.version);
    m_log.log(LogCategory::net,
        u"Direct routing for %1 is off, so everything goes through the tunnel: %2, and the proxy core has no geo "
        "data of its own.%3"_s.arg(code, missing, m_regions.problem.isEmpty() ? QString() : u' ' + m_regions.problem));
    return std::nullopt;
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
        suite->set(stopFromSystemAtKey.toString(), secondsSince1970(m_clock.now()));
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
            const QJsonObject total {
                {u"up"_s, qint64(m_carried.up + counts.up)}, {u"down"_s, qint64(m_carried.down + counts.down)}};
            co_return QString::fromUtf8(QJsonDocument(total).toJson(QJsonDocument::Compact));
        }
        if (text == u"connectivityProbeFailed") {
            consoleLine(u"⚠️ The application could not reach the internet through the tunnel."_s);
            // Hysteria2 runs over UDP, so a tunnel that came up yet reaches nothing points to a network that
            // blocks UDP; the server's other link may get through.
            if (m_status == TunnelStatus::connected && onHysteria2(m_running)) {
                if (fallbackConfiguration(m_running))
                    m_tunnel.spawn(u"protocol fallback"_s,
                        [this](std::stop_token move) { return moveToFallback(u"UDP seems blocked"_s, true, move); });
                else
                    recordUdpBlocked();
            }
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
    // A server that refuses or is blocked would otherwise be reported as switched to while nothing passes.
    co_await replaceCore(provider, Replacement::carries, stop);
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
