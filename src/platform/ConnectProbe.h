// Timing of one TCP connect, made over a physical network interface of a chosen kind and never through the tunnel:
// how the latency to a server is measured. No data is exchanged; the connection is closed as soon as it stands.
#pragma once

#include "base/Clock.h"
#include "base/Task.h"

#include <QHostAddress>
#include <QString>

#include <stop_token>

namespace tavik {

// Cellular is a WWAN or metered link; Wi-Fi stands for every other physical link, a wired one included.
enum class InterfaceKind { wifi, cellular };

inline const QString pingTimeoutDomain = QStringLiteral("PingTimeout");
inline const QString posixErrorDomain = QStringLiteral("NSPOSIXErrorDomain");

class ConnectProbe {
public:
    virtual ~ConnectProbe() = default;

    // How long the handshake with the address took, counted from the start of the connect. Throws an Error of the
    // domain "PingTimeout" (code -1) when the time-out passed first, an Error of the POSIX domain (the errno) when
    // the connection failed or no interface of the kind is up, and Cancelled on a stop.
    virtual Task<Duration> connectTime(
        QHostAddress address, quint16 port, InterfaceKind over, Duration timeout, std::stop_token stop)
        = 0;
};

} // namespace tavik
