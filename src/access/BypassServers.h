// How LTE bypass servers are ordered: by the carrier's plan, else by latency; and how the candidates of the
// automatic LTE fallback are ranked.
#pragma once

#include "BuildSettings.h"
#include "models/Server.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

namespace tavik {

// The latency measured for a server id, when there is one.
using PingLookup = std::function<std::optional<qint64>(const QString& serverId)>;

// Fastest first: the measured latency, else the one the service reported, else last; ties keep their order.
QList<Server> latencyOrder(const QList<Server>& servers, const PingLookup& ping);

// The servers the order names, in its order (a repeated id keeps its first place); every server in latency order
// when the order is empty or names none of them.
QList<Server> orderServers(const QList<Server>& servers, const QStringList& byStoredOrder, const PingLookup& ping);

// The candidates of the automatic LTE fallback: without the excluded address and Crimean entries, the first
// method of a label before the third before the rest, and the automatic entry's own host last. Labels are keyed
// by address ":" port (443 when absent); a server without a label goes by its name. The excluded address is a
// build-time setting.
QList<Server> filterServerCandidates(const QList<Server>& servers, const std::optional<QString>& autoLTEHost,
    const QHash<QString, QString>& labels, const QString& excludedAddress = settings::excludedBypassAddress);

// The label's method rank: 0 for method 1, 1 for method 3, 2 for any other or none.
int methodRank(const QString& label);

} // namespace tavik
