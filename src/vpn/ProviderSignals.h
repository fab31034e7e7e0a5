// What the tunnel provider does on its own and tells through the application group: it found UDP blocked, which
// the Hysteria2 transport needs, or it moved itself to another protocol. Each stamp is acted on once, only while
// fresh and only for the selected server. Also here: switching direct routing on and off.
#pragma once

#include "models/DirectRoutingRegion.h"
#include "models/LogStore.h"
#include "platform/CrossProcessNotifications.h"
#include "vpn/ProtocolVariants.h"
#include "vpn/SessionState.h"

#include <QObject>

namespace tavik {

class ProviderSignals : public QObject {
    Q_OBJECT

public:
    // App-group keys the provider writes.
    static inline const QString kUDPBlockedAt = QStringLiteral("vpn_hy2_udp_blocked_at");
    static constexpr double udpStampLifetime = 180;
    static constexpr double fallbackStampLifetime = 120;

    ProviderSignals(
        SessionState& state, ProtocolVariants& variants, LogStore& log, const Clock& clock, QObject* parent = nullptr);

    // Listens for the provider's two notifications; each is handled on the main thread.
    void observe(CrossProcessNotifications& notifications, QString udpBlockedName, QString protocolFallbackName);

    // Shows the suggestion to move to an LTE server when a fresh stamp says UDP is blocked on a Hysteria server.
    void handleUDPBlockedSignal();
    // True when a provider switch for the selected server is in force, adopted now or earlier.
    bool applyTunnelProtocolFallback();

    // True when the setting changed; neither touches a running tunnel.
    bool enableDirectRouting(DirectRoutingRegion region);
    bool disableDirectRouting();

private:
    // The stamp under the key when it lies within the lifetime before now, else none.
    std::optional<double> freshStamp(const QString& key, double lifetime) const;

    SessionState& m_state;
    ProtocolVariants& m_variants;
    LogStore& m_log;
    const Clock& m_clock;
};

} // namespace tavik
