// The system's VPN service as the application sees it: the one saved tunnel configuration of this application, and
// the connection it describes, whose status changes are told as they happen. On this system the product's own
// tunnel service stands for it.
#pragma once

#include "base/Enumeration.h"
#include "base/Error.h"
#include "base/Task.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>
#include <stop_token>

namespace tavik {

// The connection's status as the system reports it.
enum class TunnelStatus { invalid, disconnected, connecting, connected, reasserting, disconnecting };

template <> struct EnumerationCases<TunnelStatus> {
    using S = TunnelStatus;
    static constexpr std::array<std::pair<S, std::string_view>, 6> cases {{
        {S::invalid, "invalid"},
        {S::disconnected, "disconnected"},
        {S::connecting, "connecting"},
        {S::connected, "connected"},
        {S::reasserting, "reasserting"},
        {S::disconnecting, "disconnecting"},
    }};
};

// The only on-demand rule the product uses: connect on any kind of network.
enum class OnDemandRule { connectOnAnyInterface };

struct TunnelConfiguration {
    QString localizedDescription;
    bool isEnabled = false;
    // The protocol: which provider runs the tunnel, the server it is for, and what the provider reads.
    QString providerBundleIdentifier;
    QString serverAddress;
    QJsonObject providerConfiguration;
    QList<OnDemandRule> onDemandRules;
    bool isOnDemandEnabled = false;

    friend bool operator==(const TunnelConfiguration&, const TunnelConfiguration&) = default;
};

class VPNTunnel : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The saved configurations of this application, in the system's order: none, or one here. Throws an Error when
    // the system cannot be asked.
    virtual Task<QList<TunnelConfiguration>> loadAll(std::stop_token stop) = 0;
    // Writes the configuration over the saved one. Throws an Error when it cannot be saved.
    virtual Task<> save(TunnelConfiguration configuration, std::stop_token stop) = 0;

    // The status of the configuration's connection now.
    virtual TunnelStatus status() const = 0;
    // Starts the saved tunnel with its start options ("initiator"). Throws an Error when it cannot be started; its
    // progress is told by the status.
    virtual Task<> start(QJsonObject options, std::stop_token stop) = 0;
    // Asks the tunnel to stop, without waiting for it to be down.
    virtual void stop() = 0;
    // The error the system recorded for the last disconnection, when it has one.
    virtual Task<std::optional<Error>> lastDisconnectError(std::stop_token stop) = 0;
    // Sends a message to the running provider and gives its reply: none when no reply came. Throws an Error when the
    // message is refused at once.
    virtual Task<std::optional<QByteArray>> sendProviderMessage(QByteArray message, std::stop_token stop) = 0;

Q_SIGNALS:
    // The status may have changed; read status() to know how it stands.
    void statusDidChange();
    // The service that runs the tunnels came up, came back or went away. What was read from it before it came
    // back, its configuration included, may be out of date; while it is away nothing can be asked of it.
    void serviceAvailabilityChanged(bool available);
};

} // namespace tavik
