// The proxy core, as the tunnel service sees it: started with a configuration, counted, stopped. The service runs
// one at a time.
#pragma once

#include "base/Error.h"
#include "base/Task.h"
#include "tunnel/CoreConfiguration.h"

#include <QJsonObject>
#include <QObject>

#include <stop_token>

namespace tavik::tunnel {

// Bytes through the tunnel since its core started.
struct TrafficCounts {
    quint64 up = 0;
    quint64 down = 0;
};

class ProxyCore : public QObject {
    Q_OBJECT

public:
    // The ports and mark for the next start: the ports are free at the moment of asking.
    virtual CoreSettings nextSettings() = 0;
    // Whether the core has the geo data that routing by country needs.
    virtual bool hasGeoData() const = 0;
    // Whether the core speaks a transport that not every core does, as uncommonTransports names them.
    virtual bool speaks(const QString& transport) const = 0;
    // Returns once the core listens on the settings' inbound port. Throws an Error of the tunnel domain when it
    // does not come up; throws Cancelled on a stop, and then no core is left running.
    virtual Task<> start(QJsonObject configuration, CoreSettings settings, std::stop_token stop) = 0;
    // Returns once one of the settings' probes got an answer from its host through the running core, which only a
    // server that carries traffic gives; at once when the settings have no probes. Throws an Error of the tunnel
    // domain, serverUnreachable, when none did in time; throws Cancelled on a stop.
    virtual Task<> reachServer(CoreSettings settings, std::stop_token stop) = 0;
    // Ends the running core, if any. It reports no stop of its own afterwards.
    virtual void stop() = 0;
    // The counts of the running core. Throws an Error when they cannot be read.
    virtual Task<TrafficCounts> counts(std::stop_token stop) = 0;

Q_SIGNALS:
    // The core ended by itself after it had come up.
    void ended(const tavik::Error& why);
};

} // namespace tavik::tunnel
