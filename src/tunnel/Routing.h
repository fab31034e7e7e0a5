// Sending the machine's traffic into the core's transparent inbound while the tunnel is up.
#pragma once

#include "base/Error.h"
#include "base/Task.h"
#include "tunnel/CoreConfiguration.h"

#include <QObject>

#include <stop_token>

namespace tavik::tunnel {

class Routing : public QObject {
    Q_OBJECT

public:
    // Throws routingFailed when the rules cannot be set; nothing is left set then.
    virtual Task<> apply(CoreSettings settings, std::stop_token stop) = 0;
    // Takes every rule away again; harmless when none is set.
    virtual void remove() = 0;

Q_SIGNALS:
    // The rules went away by themselves while set: traffic no longer goes through the tunnel.
    void lost(const tavik::Error& why);
};

} // namespace tavik::tunnel
