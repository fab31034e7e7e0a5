// Whether a TLS connection to a host can be made over a physical interface of one kind, never through the tunnel:
// how the application tells a mobile network that lets only some destinations through.
#pragma once

#include "base/Clock.h"
#include "base/Task.h"
#include "platform/ConnectProbe.h"

#include <QString>

#include <stop_token>

namespace tavik {

class TlsReachability {
public:
    virtual ~TlsReachability() = default;

    // True when the handshake with the host on the port completed over an interface of the kind within the time-out.
    // False for an empty host, no such interface, any failure, the time-out, and a stop.
    virtual Task<bool> reachable(QString host, quint16 port, InterfaceKind over, Duration timeout, std::stop_token stop)
        = 0;
};

} // namespace tavik
