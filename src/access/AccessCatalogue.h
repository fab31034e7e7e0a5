// What the access configuration needs of the server catalogue and its latency pings, so that it depends on
// neither: the wiring hands in the catalogue's own object behind this interface.
#pragma once

#include "models/Server.h"

#include <QList>
#include <QString>

#include <optional>

namespace tavik {

class AccessCatalogue {
public:
    virtual ~AccessCatalogue() = default;

    // The published server list.
    virtual QList<Server> servers() const = 0;
    // Rebuilds the list after the subscription's endpoint lists changed.
    virtual void rebuildServers() = 0;
    // The latency last measured for a server, in milliseconds.
    virtual std::optional<qint64> pingResult(const QString& serverId) const = 0;
};

} // namespace tavik
