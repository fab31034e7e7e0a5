#include "vpn/ProviderSignals.h"

#include "access/StoredLink.h"
#include "vpn/Connector.h"
#include "vpn/TunnelController.h"

namespace tavik {

using namespace Qt::StringLiterals;

ProviderSignals::ProviderSignals(
    SessionState& state, ProtocolVariants& variants, LogStore& log, const Clock& clock, QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_variants(variants)
    , m_log(log)
    , m_clock(clock)
{
}

void ProviderSignals::observe(
    CrossProcessNotifications& notifications, QString udpBlockedName, QString protocolFallbackName)
{
    // The notifications may be told on any thread; the handlers run later on this object's own, the main thread.
    connect(
        &notifications, &CrossProcessNotifications::posted, this,
        [this, udpBlockedName, protocolFallbackName](const QString& name) {
            if (name == udpBlockedName)
                handleUDPBlockedSignal();
            else if (name == protocolFallbackName)
                applyTunnelProtocolFallback();
        },
        Qt::QueuedConnection);
}

std::optional<double> ProviderSignals::freshStamp(const QString& key, double lifetime) const
{
    const KeyValueStore* suite = m_state.appGroup().suite();
    if (suite == nullptr)
        return std::nullopt;
    const double stamp = suite->number(key).value_or(0);
    const double now = m_clock.secondsSince1970();
    if (stamp <= 0 || stamp > now || now - stamp > lifetime)
        return std::nullopt;
    return stamp;
}

void ProviderSignals::handleUDPBlockedSignal()
{
    const std::optional<double> stamp = freshStamp(kUDPBlockedAt, udpStampLifetime);
    if (!stamp || *stamp == m_state.session().lastShownUDPBlockAt)
        return;
    const std::optional<Server> selected = m_state.connectedServer();
    if (!selected || !selected->transport || selected->transport->toLower() != u"hysteria")
        return;
    if (m_state.status() != VPNStatus::connected && m_state.status() != VPNStatus::connecting)
        return;
    // The provider has already left Hysteria2 by itself: nothing to suggest.
    if (applyTunnelProtocolFallback())
        return;
    m_state.session().lastShownUDPBlockAt = *stamp;
    m_log.log(LogCategory::net, u"This network seems to block UDP — suggested switching to an LTE server"_s);
    m_state.setHysteriaUDPBlockedNotice(true);
}

bool ProviderSignals::applyTunnelProtocolFallback()
{
    const std::optional<double> stamp = freshStamp(TunnelController::kProtocolFallbackAt, fallbackStampLifetime);
    if (!stamp)
        return false;
    const KeyValueStore* suite = m_state.appGroup().suite();
    // The provider writes the stamp and the link one after the other, so they are read as two values.
    const QString link = suite ? suite->string(TunnelController::kProtocolFallbackLink).value_or(QString()) : QString();
    if (link.isEmpty())
        return false;
    const std::optional<Server> selected = m_state.connectedServer();
    if (!selected || selected->isMobileBypass())
        return false;
    SessionState::Session& session = m_state.session();
    if (*stamp == session.lastAppliedProtocolFallbackAt)
        return true;

    const ServerProtocol protocol = protocolForLink(link);
    const std::optional<Server> variant = m_variants.variantFor(protocol);
    if (!variant)
        return false;
    session.lastAppliedProtocolFallbackAt = *stamp;
    // Keeps the selection from being moved back to the protocol that the provider has just left.
    session.protocolFallbackServerId = variant->id;
    if (variant->transport != selected->transport)
        m_state.setConnectedServer(variant);
    KeyValueStore& preferences = m_state.preferences();
    preferences.set(StoredLink::kConnectionString, link);
    preferences.set(StoredLink::kConnectionStringServerId, variant->id);
    preferences.remove(StoredLink::kConnectionStringXhttp);
    const QString label = protocolDisplayName(protocol);
    m_state.setActiveTransport(label);
    m_log.log(LogCategory::switching, u"The tunnel switched itself to "_s + label + u" for "_s + variant->name);
    return true;
}

bool ProviderSignals::enableDirectRouting(DirectRoutingRegion region)
{
    if (m_state.domainSplitEnabled() && m_state.directRoutingRegion() == region)
        return false;
    m_state.directRoutingPreferences().save({true, region});
    m_state.setDirectRouting(true, region);
    return true;
}

bool ProviderSignals::disableDirectRouting()
{
    if (!m_state.domainSplitEnabled())
        return false;
    m_state.directRoutingPreferences().disable();
    m_state.setDirectRouting(false, m_state.directRoutingRegion());
    return true;
}

} // namespace tavik
